/*
 * Builds a fresh home under a temporary folder, with config, desktop, videos and runtime folders.
 * It writes a user-dirs file naming the two user folders relative to $HOME, then points HOME and
 * the XDG variables at it for the rest of the process.
 */
#include "support/temporary_home.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fixtures {

TemporaryHome::TemporaryHome() : home_(folder_.path() + "/home") {
    namespace fs = std::filesystem;
    const std::string runtime = folder_.path() + "/run";
    fs::create_directories(home_ + "/.config");
    fs::create_directories(desktop());
    fs::create_directories(videos());
    fs::create_directories(runtime);
    // owner_all replaces the default mode with 0700, the mode an XDG runtime folder must have to
    // be accepted as the user's own.
    fs::permissions(runtime, fs::perms::owner_all);
    std::ofstream(home_ + "/.config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n"
                                                        "XDG_VIDEOS_DIR=\"$HOME/Видео\"\n";

    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home_ + "/.local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home_ + "/.cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

}  // namespace fixtures
