/*
 * Plans the byte patches that move stream entries into their new order after the audio and
 * subpicture streams are renumbered. For each title set file and its backup that the input holds,
 * it reorders the audio, multichannel and subpicture attribute tables and, in each program chain
 * that ifo::programChains yields, the chain's audio and subpicture control entries. For the Video
 * Manager and its backup it reorders the copy of those attributes kept in the title set's
 * attribute record, never past that record's end. One helper, permute, serves every table by
 * taking the offset of entry k from a callable. Every patch copies bytes from the file as it is
 * now, never from another patch.
 */
#include "plan/stream_tables.h"

#include "ifo/checked_bytes.h"
#include "ifo/layout.h"
#include "ifo/tables.h"

namespace plan {

namespace {

using editing::WriteFile;

// Puts the entries of a table in their new order: entry i gets the bytes entry from[i] had.
template <typename At>
void permute(std::vector<txn::Patch>& patches, std::size_t which, const ifo::CheckedBytes& file,
             const std::vector<int>& from, At at, std::uint64_t size, std::uint64_t limit) {
    // `from` holds 1-based source entries while i is 0-based. With from = {2, 1}, entry 1 gets
    // entry 2's bytes and entry 2 gets entry 1's. Both patches read the unchanged file, so the
    // swap needs no temporary.
    for (std::size_t i = 0; i < from.size(); ++i) {
        const int k = static_cast<int>(i + 1);
        // An entry that keeps its place needs no patch.
        if (from[i] == k) continue;
        const std::uint64_t to = at(k), source = at(from[i]);
        // An entry that would run past `limit` is left out rather than refused. Only the Video
        // Manager passes a real limit, the end of its attribute record.
        if (to + size > limit || source + size > limit) continue;
        // Both ranges are checked against the file before the source bytes are sliced out below.
        file.checkInside(to, size);
        file.checkInside(source, size);
        const auto begin = file.bytes().begin() + static_cast<long>(source);
        // The patch carries a copy of the source entry's current bytes, addressed to file `which`
        // at the target entry's offset.
        patches.push_back({which, to, ifo::Bytes(begin, begin + static_cast<long>(size))});
    }
}

// All bits are set, so the limit test passes for any entry whose end does not wrap around.
constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};

}  // namespace

std::vector<txn::Patch> planStreamTables(const editing::StreamOrder& order,
                                         const editing::WriteInput& input, int titleSet) {
    using editing::kTitleSet;
    using editing::kTitleSetBackup;
    using editing::kVmg;
    using editing::kVmgBackup;
    std::vector<txn::Patch> patches;
    // Builds a checked view of one file's contents under its path. It is called only after that
    // file's contents were found present.
    const auto file = [&](WriteFile which) {
        return ifo::CheckedBytes(*input.contents[which], input.paths[which]);
    };
    // The title set file and its backup are each patched from their own bytes.
    for (const WriteFile which : {kTitleSet, kTitleSetBackup}) {
        if (!input.contents[which]) continue;
        const ifo::CheckedBytes bytes = file(which);
        permute(
            patches, which, bytes, order.audioFrom, [](int k) { return ifo::vtsAudioEntry(k); },
            ifo::kAudioEntrySize, kNoLimit);
        // The same audio order also reorders the multichannel entries, so they stay in step with
        // the audio attributes.
        permute(
            patches, which, bytes, order.audioFrom,
            [](int k) { return ifo::vtsMultichannelEntry(k); }, ifo::kVtsMultichannelEntrySize,
            kNoLimit);
        permute(
            patches, which, bytes, order.subpictureFrom,
            [](int k) { return ifo::vtsSubpictureEntry(k); }, ifo::kSubpictureEntrySize, kNoLimit);
        // Only the title chains: a menu chain's entries map the menu's own streams. Each file
        // by its own chains' table.
        for (const ifo::ProgramChain& chain : ifo::programChains(bytes)) {
            // Each chain's control entries are found from that chain's own position, with 2-byte
            // audio entries and 4-byte subpicture entries.
            permute(
                patches, which, bytes, order.audioFrom,
                [&](int k) { return ifo::chainAudioControl(chain.position, k); }, 2, kNoLimit);
            permute(
                patches, which, bytes, order.subpictureFrom,
                [&](int k) { return ifo::chainSubpictureControl(chain.position, k); }, 4, kNoLimit);
        }
    }

    for (const WriteFile which : {kVmg, kVmgBackup}) {
        if (!input.contents[which]) continue;
        const ifo::CheckedBytes vmg = file(which);
        // Finds where the Video Manager keeps the attribute record of the title set being written.
        const std::uint64_t record = ifo::attributeRecord(vmg, titleSet);
        // The record stores its last byte's offset relative to `record`, and +1 makes the end
        // exclusive. With record 0x100 and a stored value of 0x2F, end is 0x130.
        const std::uint64_t end = record + std::uint64_t{vmg.u32(ifo::recordLastByte(record))} + 1;
        permute(
            patches, which, vmg, order.audioFrom,
            [&](int k) { return ifo::recordMirror(record, ifo::vtsAudioEntry(k)); },
            ifo::kAudioEntrySize, end);
        permute(
            patches, which, vmg, order.subpictureFrom,
            [&](int k) { return ifo::recordMirror(record, ifo::vtsSubpictureEntry(k)); },
            ifo::kSubpictureEntrySize, end);
    }

    return patches;
}

}  // namespace plan
