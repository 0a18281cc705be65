#include "plan/player_start.h"

#include <dvdnav/dvdnav.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "ifo/layout.h"

namespace plan {

namespace {

namespace fs = std::filesystem;

// Enough blocks to pass a few menus and reach a title's first VOBU; a disc that loops in its
// menus is not followed for ever.
constexpr int kMaxBlocks = 20000;
constexpr int kMaxPresses = 16;

void quiet(void*, dvdnav_logger_level_t, const char*, va_list) {}

// libdvdread's navigation-pack checks print to standard output whatever the logger says, and
// standard output is the report's: it is sent to /dev/null while the disc plays.
class StdoutSilenced {
  public:
    StdoutSilenced() {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDOUT_FILENO);
        if (null >= 0) ::close(null);
    }
    ~StdoutSilenced() {
        std::fflush(stdout);
        if (saved_ < 0) return;
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    StdoutSilenced(const StdoutSilenced&) = delete;
    StdoutSilenced& operator=(const StdoutSilenced&) = delete;

  private:
    int saved_ = -1;
};

// The title set a title (1 …) of the disc belongs to, as the title table states; 0 if none.
int titleSetOf(const ifo::CheckedBytes& vmg, int title) {
    try {
        const std::uint64_t table =
            std::uint64_t{vmg.u32(ifo::kVmgTitleTableSector)} * ifo::kSectorSize;
        if (table == 0 || title < 1 || title > vmg.u16(ifo::titleTableCount(table))) return 0;
        return vmg.u8(ifo::titleEntrySet(table, title));
    } catch (const std::exception&) {
        return 0;
    }
}

// The number in the title's table (1 …) of the VOBs' stream `physical`. libdvdnav's
// "logical stream" calls map a table number to the VOBs' stream, whatever their names say.
int numberOf(dvdnav_t* nav, int physical, int8_t (*streamOf)(dvdnav_t*, uint8_t)) {
    for (int k = 0; k < 32; ++k) {
        if (streamOf(nav, static_cast<uint8_t>(k)) == physical) return k + 1;
    }
    return 0;
}

std::optional<StartStreams> play(const std::string& path, const ifo::CheckedBytes& vmg,
                                 int titleSet) {
    const StdoutSilenced silenced;
    dvdnav_t* nav = nullptr;
    const dvdnav_logger_cb logger = {quiet};
    if (dvdnav_open2(&nav, nullptr, &logger, path.c_str()) != DVDNAV_STATUS_OK) {
        return std::nullopt;
    }
    std::optional<StartStreams> found;
    static thread_local uint8_t block[DVD_VIDEO_LB_LEN];
    int presses = 0;
    for (int blocks = 0; blocks < kMaxBlocks; ++blocks) {
        int32_t event = 0, length = 0;
        if (dvdnav_get_next_block(nav, block, &event, &length) != DVDNAV_STATUS_OK) break;
        if (event == DVDNAV_STOP) break;
        int32_t title = 0, part = 0;
        const bool inTitle = dvdnav_is_domain_vts(nav) &&
                             dvdnav_current_title_info(nav, &title, &part) == DVDNAV_STATUS_OK &&
                             title > 0;
        if (inTitle && (event == DVDNAV_BLOCK_OK || event == DVDNAV_NAV_PACKET)) {
            if (titleSetOf(vmg, title) != titleSet) break;
            const int8_t audio = dvdnav_get_active_audio_stream(nav);
            const int8_t spu = dvdnav_get_active_spu_stream(nav);
            if (audio < 0) break;
            StartStreams start;
            start.audio = numberOf(nav, audio, dvdnav_get_audio_logical_stream);
            // The hidden flag: only forced pictures would show.
            if (spu >= 0 && !(static_cast<uint8_t>(spu) & 0x80)) {
                start.subtitle = numberOf(nav, spu & 0x1F, dvdnav_get_spu_logical_stream);
            }
            if (start.audio > 0) found = start;
            break;
        }
        if (event == DVDNAV_NAV_PACKET && !inTitle) {
            pci_t* pci = dvdnav_get_current_nav_pci(nav);
            if (pci && pci->hli.hl_gi.btn_ns > 0 && presses < kMaxPresses) {
                ++presses;
                if (dvdnav_button_activate(nav, pci) != DVDNAV_STATUS_OK) break;
            }
        }
        if (event == DVDNAV_STILL_FRAME) dvdnav_still_skip(nav);
        if (event == DVDNAV_WAIT) dvdnav_wait_skip(nav);
    }
    dvdnav_close(nav);
    return found;
}

// A folder of links to the disc's files, with the patched ones as copies; removed with it.
class OverlaidFolder {
  public:
    OverlaidFolder(const ifo::DiscSource& source,
                   const std::map<std::string, ifo::Bytes>& patched) {
        std::string pattern = (fs::temp_directory_path() / "trovik-start-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path_ = pattern;
        for (const ifo::DiscSource::Entry& entry : source.entries()) {
            const fs::path to = fs::path(path_) / entry.name;
            const auto bytes = patched.find(entry.name);
            if (bytes == patched.end()) {
                fs::create_symlink(fs::absolute(entry.container), to);
                continue;
            }
            std::ofstream out(to, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes->second.data()),
                      static_cast<std::streamsize>(bytes->second.size()));
        }
    }
    ~OverlaidFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    OverlaidFolder(const OverlaidFolder&) = delete;
    OverlaidFolder& operator=(const OverlaidFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace

std::optional<StartStreams> playerStart(const ifo::DiscSource& source, const ifo::CheckedBytes& vmg,
                                        int titleSet) {
    return play(source.path(), vmg, titleSet);
}

std::optional<StartStreams> playerStart(const ifo::DiscSource& source, const ifo::CheckedBytes& vmg,
                                        int titleSet,
                                        const std::map<std::string, ifo::Bytes>& patched) {
    if (source.isImage()) return std::nullopt;
    try {
        const OverlaidFolder folder(source, patched);
        return play(folder.path(), vmg, titleSet);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string startText(const StartStreams& start) {
    return "звуковая дорожка " + std::to_string(start.audio) +
           (start.subtitle ? ", субтитры " + std::to_string(*start.subtitle) : ", без субтитров");
}

}  // namespace plan
