/*
 * Runs the VOB probe for the editor's chosen title set and turns its result into report output: a
 * JSON "probe" object, per-list inVob values, or plain lines. probeChosenTitleSet needs a loaded
 * disc whose chosen title set can be found; otherwise it throws ifo::Error before reading
 * anything. Progress in megabytes is redrawn on one line with carriage returns, and only when
 * stderr is a terminal, so a pipe or file gets no progress text.
 */
#include "cli/probe_report.h"

#include <unistd.h>

#include "ifo/error.h"
#include "media/probe_text.h"

namespace cli {

namespace {

using nlohmann::json;

template <typename Value>
json orNull(const std::optional<Value>& value) {
    // An empty optional becomes JSON null rather than a missing key.
    return value ? json(*value) : json(nullptr);
}

// The control entry's fields that show a subtitle's VOB stream: "4:3", or on 16:9 video
// "wide", "letterbox" and "panScan".
json fieldsJson(const std::vector<ifo::SubpictureField>& fields) {
    json names = json::array();
    // The names follow the order of the probe's fields, one entry each, so duplicates would appear
    // twice.
    for (const ifo::SubpictureField field : fields) {
        switch (field) {
            case ifo::SubpictureField::kNarrow:
                names.push_back("4:3");
                break;
            case ifo::SubpictureField::kWide:
                names.push_back("wide");
                break;
            case ifo::SubpictureField::kLetterbox:
                names.push_back("letterbox");
                break;
            case ifo::SubpictureField::kPanScan:
                names.push_back("panScan");
                break;
        }
    }
    return names;
}

}  // namespace

media::ProbeResult probeChosenTitleSet(const editing::EditorState& state, std::ostream& err) {
    const editing::ScannedTitleSet* set =
        state.disc() ? state.disc()->titleSet(state.titleSet()) : nullptr;
    if (!set) throw ifo::Error("Нет VTS сета для проверки VOB");
    const ifo::DiscSource& source = state.disc()->source;
    // The probe gets the IFO bytes together with the name the source displays for that file.
    const ifo::CheckedBytes vts(set->ifo.bytes, source.displayPath(set->ifo.name));
    const bool terminal = isatty(STDERR_FILENO) == 1;
    const auto result = media::probeTitleSet(
        source.path(), set->number, vts, [&](std::uint64_t read, std::uint64_t total) {
            if (terminal) {
                err << "\rПроверка VOB: " << read / (1024 * 1024) << " из " << total / (1024 * 1024)
                    << " МБ" << std::flush;
            }
            return true;
        });
    // Ends the progress line drawn with '\r' so the next output starts on a fresh line; nothing is
    // written when no progress was shown.
    if (terminal) err << '\n';
    return *result;
}

json probeJson(const media::ProbeResult& result) {
    json audio = json::array();
    for (const media::ProbedAudio& a : result.audio) {
        // Missing values become null rather than absent, so every audio object has the same keys;
        // the coding is given by name through codingName.
        audio.push_back({{"vobStream", a.vobStream},
                         {"declaredAs", orNull(a.declaredAs)},
                         {"packets", a.packets},
                         {"bytes", a.bytes},
                         {"coding", a.coding ? json(media::codingName(*a.coding)) : json(nullptr)},
                         {"channels", a.format ? json(a.format->channels) : json(nullptr)},
                         {"sampleRate", a.format ? json(a.format->sampleRate) : json(nullptr)},
                         {"matchesAttributes", orNull(a.matchesAttributes)}});
    }
    json subtitles = json::array();
    for (const media::ProbedSubtitle& s : result.subtitles) {
        // Each subtitle object reports all of its pictures beside the forced ones, the figures the
        // forced-from-VOB rule compares.
        subtitles.push_back({{"vobStream", s.vobStream},
                             {"declaredAs", orNull(s.declaredAs)},
                             {"fields", fieldsJson(s.fields)},
                             {"packets", s.packets},
                             {"pictures", s.pictures},
                             {"forcedPictures", s.forcedPictures}});
    }
    return {{"audio", audio},
            {"subtitles", subtitles},
            {"suggestedCount", result.suggestedCount},
            {"suggestedSubtitleCount", result.suggestedSubtitleCount},
            {"bytesRead", result.bytesRead},
            {"damagedPacks", result.damagedPacks}};
}

json audioInVob(const std::optional<media::ProbeResult>& result, int k) {
    if (!result) return nullptr;
    // k counts from 1; at() throws std::out_of_range for a k beyond the probe's lists.
    return result->audioLists.at(static_cast<std::size_t>(k - 1)).inVob;
}

json subtitleInVob(const std::optional<media::ProbeResult>& result, int k) {
    if (!result) return nullptr;
    return result->subtitleLists.at(static_cast<std::size_t>(k - 1)).inVob;
}

void printProbePlain(std::ostream& out, const media::ProbeResult& result) {
    out << "Проверка VOB: прочитано " << result.bytesRead << " байт";
    // The number of damaged packs is printed only when there are any.
    if (result.damagedPacks) out << ", повреждённых пакетов: " << result.damagedPacks;
    out << '\n';
    for (const media::ProbedAudio& a : result.audio) {
        // Streams the IFO declares are listed under their declared number; the ones it does not
        // declare get a text of their own.
        if (a.declaredAs) {
            out << "Аудио дорожка № " << *a.declaredAs << ": " << media::audioFindingText(a)
                << '\n';
        } else {
            out << media::undeclaredAudioText(a) << '\n';
        }
    }
    for (const media::ProbedSubtitle& s : result.subtitles) {
        if (s.declaredAs) {
            out << "Субтитры № " << *s.declaredAs << ": " << media::subtitleEntryText(s) << '\n';
        } else {
            out << media::undeclaredSubtitleText(s) << '\n';
        }
    }
    out << "Найдено звуковых дорожек: " << result.suggestedCount
        << ", дорожек субтитров: " << result.suggestedSubtitleCount << '\n';
}

}  // namespace cli
