/*
 * Registers two commands that put native GTK dialogs in front of the calling window and answer the
 * page once the user responds. Neither handler blocks: each moves its completion onto the heap,
 * shows the dialog and returns, and the response signal later calls and deletes that completion. A
 * path chosen for saving is also recorded in the shared permits before the page hears of it.
 */
#include "dialogs.h"

#include <filesystem>
#include <optional>
#include <string>

#include "../../commands/shell_commands.h"

namespace velmoria::shell::gtk {
namespace {

// A value of the wrong type counts as absent: a title of 5 gives an empty string, just as no title
// does.
std::string optionalText(const nlohmann::json& args, const char* key) {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// Malformed parts are skipped one by one, so a bad entry or extension doesn't lose the others.
void addFilters(GtkFileChooser* chooser, const nlohmann::json& args) {
  auto filters = args.find("filters");
  if (filters == args.end() || !filters->is_array()) return;
  for (const auto& entry : *filters) {
    if (!entry.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, optionalText(entry, "name").c_str());
    auto extensions = entry.find("extensions");
    // Extensions come without a dot: "pdf" becomes the pattern "*.pdf".
    if (extensions != entry.end() && extensions->is_array())
      for (const auto& extension : *extensions)
        if (extension.is_string())
          gtk_file_filter_add_pattern(filter, ("*." + extension.get<std::string>()).c_str());
    // The chooser takes over the new filter's floating reference, so there is nothing to release
    // here.
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// A bare file name is saved where the user keeps documents, else downloads,
// never in the folder the process happened to start in.
std::string startingFolder() {
  for (GUserDirectory kind : {G_USER_DIRECTORY_DOCUMENTS, G_USER_DIRECTORY_DOWNLOAD}) {
    const char* folder = g_get_user_special_dir(kind);
    std::error_code error;
    if (folder && std::filesystem::is_directory(folder, error)) return folder;
  }
  return g_get_home_dir();
}

}  // namespace

// The save handler keeps `permits` by reference, so it must outlive the registry and any dialog
// still open.
void registerDialogFacility(CommandRegistry& registry,
                            std::function<GtkWindow*(std::string_view)> parentOf,
                            SavePermits& permits) {
  registry.addFacility("dialog", "save", {}, [parentOf, &permits](const CommandCall& call,
                                                                  Completion done) {
    // Titled by the page, in the page's language.
    std::string title = optionalText(call.args, "title");
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        title.empty() ? "保存文件" : title.c_str(), parentOf(call.caller.windowLabel),
        GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
    std::filesystem::path suggested = optionalText(call.args, "defaultPath");
    // "/tmp/a.pdf" opens /tmp with a.pdf filled in, while "a.pdf" has no parent and opens the
    // starting folder. With no default path the name stays unset too.
    gtk_file_chooser_set_current_folder(
        GTK_FILE_CHOOSER(chooser),
        suggested.has_parent_path() ? suggested.parent_path().c_str() : startingFolder().c_str());
    if (suggested.has_filename())
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), suggested.filename().c_str());
    addFilters(GTK_FILE_CHOOSER(chooser), call.args);
    // The permit is granted before `done` runs, so the page can't ask to save ahead of it. A
    // cancel carries null, not a string, and grants nothing.
    auto* pending = new Completion([done = std::move(done), &permits](CommandResult result) {
      if (result.ok && result.value.is_string()) permits.grant(result.value.get<std::string>());
      done(std::move(result));
    });
    g_signal_connect(
        chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
          auto* finish = static_cast<Completion*>(data);
          nlohmann::json chosen = nullptr;
          std::optional<std::string> usable;
          bool unusable = false;
          if (response == GTK_RESPONSE_ACCEPT) {
            char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
            if (path) {
              // No value here means the name can't be given to the page as text. That becomes a
              // failure, whereas a cancel leaves `chosen` null and succeeds.
              usable = pathForPage(path);
              unusable = !usable;
              if (usable) chosen = *usable;
            }
            g_free(path);
          }
          (*finish)(unusable ? CommandResult::failure("the chosen file name is not valid UTF-8; "
                                                      "please choose another name")
                             : CommandResult::success(chosen));
          delete finish;
          // A native chooser belongs to its creator, not to GTK, so the reference from its
          // creation is dropped here.
          g_object_unref(dialog);
        }),
        pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  });

  registry.addFacility(
      "dialog", "message", {{"message", ArgKind::Text}},
      [parentOf](const CommandCall& call, Completion done) {
        std::string kind = optionalText(call.args, "kind");
        // An absent or unknown kind falls back to info.
        GtkMessageType type = kind == "error"     ? GTK_MESSAGE_ERROR
                              : kind == "warning" ? GTK_MESSAGE_WARNING
                                                  : GTK_MESSAGE_INFO;
        // The text goes through "%s" so that a percent sign in it is shown, not read as a format.
        GtkWidget* dialog = gtk_message_dialog_new(
            parentOf(call.caller.windowLabel), GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s",
            call.args.at("message").get<std::string>().c_str());
        std::string title = optionalText(call.args, "title");
        if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
        auto* pending = new Completion(std::move(done));
        // Closing the window also emits a response, so the page gets its answer without the OK
        // button.
        g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint, gpointer data) {
                           auto* finish = static_cast<Completion*>(data);
                           (*finish)(CommandResult::success());
                           delete finish;
                           gtk_widget_destroy(GTK_WIDGET(self));
                         }),
                         pending);
        gtk_widget_show(dialog);
      });
}

}  // namespace velmoria::shell::gtk
