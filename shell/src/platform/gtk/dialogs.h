// The native dialogs facility: save dialog and message dialog.
//
//   dialog:save    {defaultPath?: string, filters?: [{name, extensions: [string]}]}
//                  -> the chosen path, or null when the user cancels
//   dialog:message {message: string, title?: string, kind?: "info"|"warning"|"error"}
//                  -> null once the user has closed it
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string_view>

#include "../../command_registry.h"
#include "../../save_permits.h"

namespace velmoria::shell::gtk {

// `parentOf` finds the calling window by label, to keep dialogs above it; a
// path chosen in the save dialog becomes a permit for one save_file.
void registerDialogFacility(CommandRegistry& registry,
                            std::function<GtkWindow*(std::string_view)> parentOf,
                            SavePermits& permits);

}  // namespace velmoria::shell::gtk
