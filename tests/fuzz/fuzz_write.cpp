// The write on folders built from fuzzed bytes, after a scan and edits taken from the input.
// Checked: a refused or failed write changes nothing; a completed one changes no byte outside
// the positions it documents (found here from the files, independently of the write), no
// other file and no file's length, and leaves no journal behind.

#include <cstdlib>

#include "catalog/conversions.h"
#include "editing/editor.h"
#include "editing/write.h"
#include "fuzz_disc.h"
#include "ifo/io_error.h"
#include "ifo/layout.h"

namespace {

const char* const kCountTexts[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "", "x", "12"};

std::uint64_t bigEndian(const fixtures::Bytes& bytes, std::uint64_t at, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes.at(at + i);
    return value;
}

// Where the title set's attribute record begins, read the way a careful reader would.
std::uint64_t attributeRecord(const fixtures::Bytes& vmg, int titleSet) {
    const std::uint64_t table = bigEndian(vmg, ifo::kVmgAttributeTableSector, 4) * ifo::kSectorSize;
    return table + bigEndian(vmg, ifo::attributeSearchPointer(table, titleSet), 4);
}

using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// Where a write may touch the title set file: the counts, the attribute tables and the stream
// control entries of every program chain.
Ranges titleSetRanges(const fixtures::Bytes& vts) {
    Ranges ranges = {{ifo::kVtsAudioCount, ifo::kVtsAudioTableEnd},
                     {ifo::kVtsSubpictureCount, ifo::kVtsSubpictureTableEnd}};
    try {
        const std::uint64_t table =
            bigEndian(vts, ifo::kVtsProgramChainTableSector, 4) * ifo::kSectorSize;
        const std::uint64_t chains = bigEndian(vts, table, 2);
        for (std::uint64_t i = 0; i < chains; ++i) {
            const std::uint64_t chain =
                table + bigEndian(vts, ifo::chainOffsetPointer(table, i), 4);
            ranges.emplace_back(ifo::chainAudioControl(chain, 1),
                                chain + ifo::kChainSubpictureControlEnd);
        }
    } catch (const std::out_of_range&) {
        // A table outside the file: the write may touch no chain.
    }
    return ranges;
}

bool inside(const Ranges& ranges, std::uint64_t position) {
    for (const auto& [from, to] : ranges) {
        if (position >= from && position < to) return true;
    }
    return false;
}

// Every byte that differs lies inside `ranges`, and the length is the same.
bool changedOnlyInside(const fixtures::Bytes& before, const fixtures::Bytes& after,
                       const Ranges& ranges) {
    if (before.size() != after.size()) return false;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i] && !inside(ranges, i)) return false;
    }
    return true;
}

const char* const kCodes[] = {"", "ru", "en", "ja"};

void edit(editing::EditorState& state, const std::uint8_t* ops, std::size_t size) {
    if (size > 0) state.setCountText(kCountTexts[ops[0] % std::size(kCountTexts)]);
    for (int k = 1; k <= 8 && static_cast<std::size_t>(k) < size; ++k)
        state.selectCode(k, kCodes[ops[k] % std::size(kCodes)]);
    if (size > 9 && (ops[9] & 0x80)) {
        for (int k = 1; k <= 8; ++k) state.setListEnabled(k, ops[9] >> (k - 1) & 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::Workspace workspace;
    const fuzzing::DecodedDisc disc = fuzzing::decode(data, size);
    workspace.fill(disc.files);

    editing::Editor editor([](const std::string&) {});
    fuzzing::scan(editor, workspace.path());
    edit(editor.state(), disc.rest, disc.restSize);

    const fuzzing::Files before = workspace.read();
    try {
        editing::writeChanges(editor.state());
    } catch (const ifo::Error&) {
        if (!workspace.holds(before)) std::abort();  // refused or failed, yet written
        return 0;
    }

    const fuzzing::Files after = workspace.read();
    if (after.size() != before.size()) std::abort();  // a journal or another file left behind
    const editing::ScannedDisc& scanned = *editor.state().disc();
    const int number = editor.state().titleSet();
    const std::string vts = scanned.titleSet(number)->ifo.name;
    const std::string vtsBackup = scanned.source.find(ifo::backupName(vts)).name;
    const std::string vmg = scanned.vmg.name;
    const std::string vmgBackup = scanned.source.find(ifo::kVmgBup).name;
    const Ranges titleSet = titleSetRanges(before.at(vts));
    const std::uint64_t record = attributeRecord(before.at(vmg), number);
    const Ranges manager = {{ifo::recordMirror(record, ifo::kVtsAudioCount),
                             ifo::recordMirror(record, ifo::kVtsSubpictureTableEnd)}};
    for (const auto& [name, bytes] : before) {
        const Ranges* allowed = name == vts || name == vtsBackup   ? &titleSet
                                : name == vmg || name == vmgBackup ? &manager
                                                                   : nullptr;
        if (!allowed ? after.at(name) != bytes
                     : !changedOnlyInside(bytes, after.at(name), *allowed))
            std::abort();
    }
    return 0;
}
