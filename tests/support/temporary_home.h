#pragma once

#include <string>

#include "support/temp_folder.h"

namespace fixtures {

// A home folder of the test program's own, as a Russian desktop lays it out: the user folders
// "Рабочий стол" and "Видео" named in ~/.config/user-dirs.dirs. It takes effect through the
// environment (HOME, XDG_*), so it must exist before Qt first looks for the user's folders.
class TemporaryHome {
  public:
    TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::string& path() const { return home_; }
    std::string desktop() const { return home_ + "/Рабочий стол"; }
    std::string videos() const { return home_ + "/Видео"; }

  private:
    TempFolder folder_;
    std::string home_;
};

}  // namespace fixtures
