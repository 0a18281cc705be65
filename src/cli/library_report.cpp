/*
 * Renders a run's disc lines in two forms: one JSON object per line plus a closing summary object,
 * or a table with aligned columns followed by the counts. Both forms take their status word from
 * statusName. The summary and the table's last line both read the same LibraryTally, indexed by
 * status. Column widths count UTF-8 characters rather than bytes, so non-ASCII paths and changes
 * still line up.
 */
#include "cli/library_report.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace cli {

namespace {

using json = nlohmann::ordered_json;

// Characters, not bytes: the paths and changes are UTF-8.
std::size_t width(const std::string& text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx); for example, "ру" is
    // four bytes but counts as two characters.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string padded(const std::string& text, std::size_t to) {
    // Text already as wide as `to` or wider is returned as it is, with no padding, rather than
    // letting the unsigned subtraction wrap around.
    return text + std::string(to > width(text) ? to - width(text) : 0, ' ');
}

std::string joined(const std::vector<std::string>& items, const std::string& between) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : between) + item;
    return text;
}

std::string shownPath(const std::string& path, const std::string& root) {
    // lexically_relative does not touch the file system, so the root is made absolute first to
    // match the line's path.
    const std::filesystem::path relative =
        std::filesystem::path(path).lexically_relative(std::filesystem::absolute(root));
    const std::string text = relative.string();
    // An empty result means the two paths could not be related, and a leading ".." means the path
    // lies outside the root; both fall back to the full path.
    return text.empty() || text.rfind("..", 0) == 0 ? path : text;
}

std::string statusCell(const DiscLine& line) {
    std::string cell = statusName(line.status);
    if (line.status == DiscLine::kSkipped || line.status == DiscLine::kRefused ||
        line.status == DiscLine::kFailed) {
        cell += " (" + line.code + "): ";
        // Only the part after the last '/' is shown; with no '/', npos + 1 wraps to 0 and the
        // whole name is kept.
        if (!line.file.empty()) cell += line.file.substr(line.file.find_last_of('/') + 1) + ": ";
        cell += line.message;
    }
    if (!line.notes.empty()) cell += " [" + joined(line.notes, "; ") + "]";
    return cell;
}

// Sets the order of the summary's counts and their JSON keys, which are camelCase ("wouldChange")
// unlike statusName's "would-change".
const std::vector<std::pair<DiscLine::Status, const char*>> kCounted = {
    {DiscLine::kChanged, "changed"},     {DiscLine::kWouldChange, "wouldChange"},
    {DiscLine::kUnchanged, "unchanged"}, {DiscLine::kUndone, "undone"},
    {DiscLine::kSkipped, "skipped"},     {DiscLine::kRefused, "refused"},
    {DiscLine::kFailed, "failed"}};

}  // namespace

std::string statusName(DiscLine::Status status) {
    switch (status) {
        case DiscLine::kChanged:
            return "changed";
        case DiscLine::kUnchanged:
            return "unchanged";
        case DiscLine::kWouldChange:
            return "would-change";
        case DiscLine::kSkipped:
            return "skipped";
        case DiscLine::kRefused:
            return "refused";
        case DiscLine::kFailed:
            return "failed";
        case DiscLine::kUndone:
            return "undone";
    }
    // Reached only for a value outside the enumeration, which gives an empty string.
    return {};
}

std::string jsonLine(const DiscLine& line, const std::optional<std::string>& batch) {
    // A title set of 0 and an unscanned "before" become null, so a reader can tell "not known"
    // apart from empty stream lists.
    json object = {{"path", line.path},
                   {"titleSet", line.titleSet ? json(line.titleSet) : json(nullptr)},
                   {"before", line.scanned ? json({{"audio", line.before.audio},
                                                   {"subtitles", line.before.subtitles}})
                                           : json(nullptr)},
                   {"plan", line.plan},
                   {"notes", line.notes},
                   {"status", statusName(line.status)}};
    // A skipped line carries its cause under "reason", a refused or failed one under "code"; the
    // other statuses leave out both, even when code is set.
    if (line.status == DiscLine::kSkipped) object["reason"] = line.code;
    if (line.status == DiscLine::kRefused || line.status == DiscLine::kFailed) {
        object["code"] = line.code;
    }
    if (!line.message.empty()) object["message"] = line.message;
    if (!line.file.empty()) object["file"] = line.file;
    if (batch) object["batch"] = *batch;
    return object.dump();
}

std::string jsonSummary(const LibraryTally& tally, const std::optional<std::string>& batch,
                        bool dryRun) {
    json counts = {{"discs", tally.discs}};
    // The tally's byStatus is sized for every status up to kUndone, so each status in kCounted
    // indexes it within range.
    for (const auto& [status, name] : kCounted) counts[name] = tally[status];
    return json({{"summary", counts},
                 {"batch", batch ? json(*batch) : json(nullptr)},
                 {"dryRun", dryRun}})
        .dump();
}

void printTable(std::ostream& out, const std::vector<DiscLine>& lines, const std::string& root,
                const LibraryTally& tally) {
    // The header row goes into the same rows as the data, so each column is at least as wide as
    // its heading.
    std::vector<std::array<std::string, 4>> rows = {{"Диск", "VTS", "Изменения", "Состояние"}};
    for (const DiscLine& line : lines) {
        rows.push_back({shownPath(line.path, root),
                        line.titleSet ? std::to_string(line.titleSet) : "-",
                        line.plan.empty() ? "-" : joined(line.plan, "; "), statusCell(line)});
    }
    // Only the first three columns are padded; the status column comes last and is printed as it
    // is, so a long message never widens the others.
    std::array<std::size_t, 3> widths{};
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < widths.size(); ++c)
            widths[c] = std::max(widths[c], width(row[c]));
    }
    for (const auto& row : rows) {
        out << padded(row[0], widths[0]) << "  " << padded(row[1], widths[1]) << "  "
            << padded(row[2], widths[2]) << "  " << row[3] << '\n';
    }
    out << "Дисков: " << tally.discs;
    const std::vector<std::pair<DiscLine::Status, const char*>> shown = {
        {DiscLine::kChanged, "изменено"},
        {DiscLine::kWouldChange, "будет изменено"},
        {DiscLine::kUnchanged, "без изменений"},
        {DiscLine::kUndone, "отменено"},
        {DiscLine::kSkipped, "пропущено"},
        {DiscLine::kRefused, "отказ"},
        {DiscLine::kFailed, "сбой"}};
    // Statuses with a count of zero are left out: 5 discs, 3 changed and 2 unchanged print
    // "Дисков: 5; изменено: 3; без изменений: 2".
    for (const auto& [status, name] : shown) {
        if (tally[status]) out << "; " << name << ": " << tally[status];
    }
    out << '\n';
}

}  // namespace cli
