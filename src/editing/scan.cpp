#include "editing/scan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "editing/conversions.h"
#include "ifo/byte_file.h"
#include "ifo/layout.h"

namespace editing {

namespace {

void resetLists(EditorState& state) {
    for (int k = 1; k <= EditorState::kLists; ++k) {
        state.setListEnabled(k, false);
        state.selectItem(k, kNotSet);
        state.setReadCode(k, "");
    }
}

std::uint8_t readTitleSetCount(const std::string& folder) {
    ifo::ByteFile vmg = ifo::ByteFile::open(folder, ifo::kVmgIfo);
    const std::uint8_t count = vmg.readByte(ifo::kVmgTitleSetCount);
    vmg.close();
    return count;
}

// Logs title set n's playback time and returns it as the number hhmm.
std::uint16_t readDuration(EditorState& state, int n) {
    ifo::ByteFile vts = ifo::ByteFile::open(state.currentFolder(), ifo::titleSetIfoName(n));
    const std::uint8_t chains = vts.readByte(ifo::kVtsProgramChainCount);
    const std::uint8_t hours = vts.readByte(ifo::vtsPlaybackHours(chains));
    const std::uint8_t minutes = vts.readByte(ifo::vtsPlaybackMinutes(chains));
    vts.close();

    char number[3];
    std::snprintf(number, sizeof number, "%02d", n);
    const std::string h = byteToHex(hours);
    const std::string m = byteToHex(minutes);
    state.appendLog("Длительность VTS set " + std::string(number) + " = " + h + " ч, " + m + " м");
    return static_cast<std::uint16_t>(StrToInt(h + m));
}

void loadAudioStreams(EditorState& state) {
    ifo::ByteFile vts = ifo::ByteFile::open(state.currentFolder(), state.movieIfoFile());
    const std::uint8_t streams = vts.readByte(ifo::kVtsAudioCount);
    for (int k = 1; k <= EditorState::kLists && k <= streams; ++k) {
        const std::uint8_t c1 = vts.readByte(ifo::vtsLanguage(k));
        const std::uint8_t c2 = vts.readByte(ifo::vtsLanguage(k) + 1);
        if (c1 == 0 && c2 == 0) continue;
        state.setReadCode(k, std::string{static_cast<char>(c1), static_cast<char>(c2)});
        state.setListEnabled(k, true);
        if (c1 == 'r' && c2 == 'u') state.selectItem(k, kRussian);
        if (c1 == 'e' && c2 == 'n') state.selectItem(k, kEnglish);
    }
    state.setCountText(std::to_string(streams));
    vts.close();
}

}  // namespace

void scanDisc(EditorState& state, const FolderAsker& askFolder) {
    resetLists(state);
    const std::optional<std::string> folder = askFolder();
    if (!folder) return;

    state.setScanComplete(false);
    state.clearLog();
    state.appendLog("Стартую...");
    state.appendLog("Полный путь к выбранной папке:");
    state.appendLog(*folder);

    ifo::checkFolder(*folder);
    state.setCurrentFolder(*folder);

    const std::uint8_t titleSets = readTitleSetCount(*folder);
    state.appendLog("Найдено " + std::to_string(titleSets) + " VTS сетов в этом DVD");
    state.setMovieIfoFile("");

    std::array<std::uint16_t, ifo::kMaxTitleSets> durations{};
    for (int n = 1; n <= ifo::kMaxTitleSets && n <= titleSets; ++n) {
        durations[n - 1] = readDuration(state, n);
    }

    const auto longest = std::max_element(durations.begin(), durations.end());
    state.appendLog("");
    if (*longest == 0) {
        state.appendLog(kNoMovieFound);
        return;
    }
    if (std::count(durations.begin(), durations.end(), *longest) > 1) state.appendLog(kTieNote);
    const std::string movie =
        ifo::titleSetIfoName(static_cast<int>(longest - durations.begin()) + 1);
    state.setMovieIfoFile(movie);
    state.appendLog("VTS сет с фильмом: " + movie.substr(4, 2));

    loadAudioStreams(state);
    state.setScanComplete(true);
}

}  // namespace editing
