// The write on folders built from fuzzed bytes, after a scan and edits taken from the input.
// Checked: a refused or failed write changes nothing; a completed one changes no byte outside
// the positions it documents (found here from the files, independently of the write) and no
// file's length, and leaves exactly the planned bytes.

#include <cstdlib>

#include "editing/conversions.h"
#include "editing/editor.h"
#include "editing/write.h"
#include "fuzz_disc.h"
#include "ifo/io_error.h"
#include "ifo/layout.h"

namespace {

const char* const kCountTexts[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "", "x", "12"};

std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// R, read the way a careful reader would; the write must agree.
std::uint64_t attributeRecord(const fixtures::Bytes& vmg, int titleSet) {
    const std::uint64_t sector = vmg.at(ifo::kVmgAttributeTableSector);
    const std::uint64_t pointer = ifo::attributeSearchPointer(sector, titleSet);
    std::uint64_t offset = 0;
    for (int i = 0; i < 4; ++i) offset = offset << 8 | vmg.at(pointer + i);
    return sector * ifo::kSectorSize + offset;
}

std::uint64_t bigEndian(const fixtures::Bytes& bytes, std::uint64_t at, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes.at(at + i);
    return value;
}

using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// Where a write may touch the title set file: the count, the attribute table and the audio
// stream control entries of every program chain.
Ranges titleSetRanges(const fixtures::Bytes& vts) {
    Ranges ranges = {{ifo::kVtsAudioCount, ifo::kVtsAudioTableEnd}};
    try {
        const std::uint64_t table =
            bigEndian(vts, ifo::kVtsProgramChainTableSector, 4) * ifo::kSectorSize;
        const std::uint64_t chains = bigEndian(vts, table, 2);
        for (std::uint64_t i = 0; i < chains; ++i) {
            const std::uint64_t chain =
                table + bigEndian(vts, ifo::chainOffsetPointer(table, i), 4);
            ranges.emplace_back(ifo::chainAudioControl(chain, 1),
                                chain + ifo::kChainAudioControlEnd);
        }
    } catch (const std::out_of_range&) {
        // A table outside the file: the write may touch no chain.
    }
    return ranges;
}

bool inside(const Ranges& ranges, std::uint64_t position, std::size_t count) {
    for (const auto& [from, to] : ranges) {
        if (position >= from && position + count <= to) return true;
    }
    return false;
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
    std::optional<editing::PlannedWrite> plan;
    try {
        plan.emplace(editing::PlannedWrite::prepare(editor.state()));
    } catch (const editing::WriteRefused&) {
    } catch (const ifo::IoError&) {
    } catch (const editing::ConversionError&) {
    }
    if (!plan) {
        if (!workspace.holds(before)) std::abort();  // refused, yet written
        return 0;
    }

    std::string names[editing::kWriteFiles];
    for (int f = 0; f < editing::kWriteFiles; ++f) {
        names[f] = baseName(plan->file(static_cast<editing::WriteFile>(f)).path());
    }
    const std::uint64_t record = attributeRecord(
        before.at(names[editing::kVmg]), ifo::titleSetNumber(editor.state().movieIfoFile()));
    const Ranges titleSet = titleSetRanges(before.at(names[editing::kTitleSet]));
    const Ranges manager = {{ifo::recordAudioCount(record), ifo::recordAudioEntry(record, 9)}};
    fuzzing::Files expected = before;
    for (const editing::Patch& patch : plan->patches()) {
        const bool toTitleSet =
            patch.file == editing::kTitleSet || patch.file == editing::kTitleSetBackup;
        if (!inside(toTitleSet ? titleSet : manager, patch.position, patch.bytes.size()))
            std::abort();
        fixtures::Bytes& file = expected.at(names[patch.file]);
        if (patch.position + patch.bytes.size() > file.size()) std::abort();  // would grow it
        std::copy(patch.bytes.begin(), patch.bytes.end(),
                  file.begin() + static_cast<long>(patch.position));
    }
    plan->apply();
    if (!workspace.holds(expected)) std::abort();
    return 0;
}
