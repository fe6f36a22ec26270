// Paths the user chose in the native save dialog, each good for one save_file.
// A page can write only where the user has just said it may: a script that
// names any other path is refused, whatever it was tricked into sending.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace velmoria::shell {

inline constexpr std::string_view kPathNotChosen =
    "save_file refused: the path was not chosen in the save dialog";

class SavePermits {
 public:
  void grant(std::string path) {
    std::lock_guard lock(mutex_);
    paths_.insert(std::move(path));
  }
  // True, and the permit used up, when `path` was granted.
  bool consume(const std::string& path) {
    std::lock_guard lock(mutex_);
    return paths_.erase(path) > 0;
  }

 private:
  std::mutex mutex_;  // dialogs answer on the UI thread, but the set is the whole app's
  std::set<std::string> paths_;
};

}  // namespace velmoria::shell
