#include "editing/write.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "catalog/conversions.h"
#include "editing/ordered_write.h"
#include "ifo/checked_bytes.h"
#include "ifo/layout.h"
#include "ifo/tables.h"
#include "txn/recovery.h"
#include "txn/undo_store.h"

namespace editing {

namespace {

// Records patches and checks each against its file; reads bytes as the disc holds them.
class Recorder {
  public:
    explicit Recorder(const WriteInput& input) : input_(input) {}

    ifo::CheckedBytes file(WriteFile which) const {
        return ifo::CheckedBytes(*input_.contents[which], input_.paths[which]);
    }

    void put(WriteFile which, std::uint64_t position, ifo::Bytes bytes) {
        file(which).checkInside(position, bytes.size());
        patches_.push_back({which, position, std::move(bytes)});
    }
    void put16(WriteFile which, std::uint64_t position, int value) {
        put(which, position,
            {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
    }
    void zero(WriteFile which, std::uint64_t from, std::uint64_t to) {
        if (to > from) put(which, from, ifo::Bytes(to - from, 0));
    }

    // The language code of the entry at `entry`, its language-type bits set to "specified"
    // where they said "not specified": players ignore a code without them.
    void putLanguage(WriteFile which, std::uint64_t entry, std::uint8_t typeMask,
                     std::uint8_t typeCode, const std::string& letters) {
        const std::uint8_t first = file(which).u8(entry);
        if ((first & typeMask) == 0) {
            put(which, entry, {static_cast<std::uint8_t>(first | typeCode)});
        }
        put(which, entry + ifo::kEntryLanguage,
            {static_cast<std::uint8_t>(letters[0]), static_cast<std::uint8_t>(letters[1])});
    }

    std::vector<txn::Patch> take() { return std::move(patches_); }

  private:
    const WriteInput& input_;
    std::vector<txn::Patch> patches_;
};

// One stream table as the write changes it: where its entries and count lie in a file.
struct StreamTable {
    std::uint64_t count;
    std::uint64_t (*entry)(int k);
    std::uint64_t entrySize;
    std::uint64_t end;
    std::uint8_t typeMask;
    std::uint8_t typeCode;
};

const StreamTable kAudio{ifo::kVtsAudioCount,         ifo::vtsAudioEntry,
                         ifo::kAudioEntrySize,        ifo::kVtsAudioTableEnd,
                         ifo::kAudioLanguageTypeMask, ifo::kAudioLanguageTypeCode};
const StreamTable kSubpictures{ifo::kVtsSubpictureCount,         ifo::vtsSubpictureEntry,
                               ifo::kSubpictureEntrySize,        ifo::kVtsSubpictureTableEnd,
                               ifo::kSubpictureLanguageTypeMask, ifo::kSubpictureLanguageTypeCode};

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

// Stores `count` and the lists' codes and purposes in a file whose byte p of the title set
// file lies at `at(p)`, and clears the entries beyond the count; nothing at or past `limit`.
template <typename Lists, typename At>
void putStreams(Recorder& out, WriteFile which, const StreamTable& table, const Lists& lists,
                int count, At at, std::uint64_t limit) {
    if (at(table.count) + 2 <= limit) out.put16(which, at(table.count), count);
    for (int k = 1; k <= count; ++k) {
        const StreamList& list = lists[static_cast<std::size_t>(k - 1)];
        const std::uint64_t entry = at(table.entry(k));
        if (entry + table.entrySize > limit) break;
        if (!list.code.empty()) {
            out.putLanguage(which, entry, table.typeMask, table.typeCode, list.code);
        }
        if (list.purpose != list.readPurpose) {
            out.put(which, entry + ifo::kEntryCodeExtension,
                    {static_cast<std::uint8_t>(list.purpose)});
        }
    }
    out.zero(which, at(table.entry(count + 1)), std::min(at(table.end), limit));
}

// Players take the streams that a program chain may play from its stream control tables,
// not from the counts alone: the entries of removed streams are cleared in every chain.
void clearRemovedControls(Recorder& out, const std::vector<ifo::ProgramChain>& chains, int audio,
                          std::optional<int> subtitles) {
    for (const ifo::ProgramChain& chain : chains) {
        for (const WriteFile which : {kTitleSet, kTitleSetBackup}) {
            out.zero(which, ifo::chainAudioControl(chain.position, audio + 1),
                     chain.position + ifo::kChainAudioControlEnd);
            if (subtitles) {
                out.zero(which, ifo::chainSubpictureControl(chain.position, *subtitles + 1),
                         chain.position + ifo::kChainSubpictureControlEnd);
            }
        }
    }
}

// The stated number of subtitle streams, when the user changed anything of the subtitles;
// nothing when the write leaves them as they are.
std::optional<int> subtitleCount(const EditorState& state, int declared, int available) {
    bool edited = state.subtitleCountText() != std::to_string(declared);
    for (const StreamList& list : state.subtitles()) {
        edited |= list.code != list.readCode && !list.code.empty();
        edited |= list.purpose != list.readPurpose;
    }
    if (!edited) return std::nullopt;
    const int count = catalog::StrToInt(state.subtitleCountText());
    if (count < 0 || count > EditorState::kSubtitleLists ||
        (count > declared && count > available)) {
        throw txn::WriteRefused(kRefuseSubtitleCount);
    }
    return count;
}

// How many of the streams some program chain of the title set may play.
template <typename Lists>
int availableStreams(const Lists& lists) {
    int available = 0;
    for (const StreamList& list : lists) available += list.available;
    return available;
}

}  // namespace

int checkedStreamCount(const EditorState& state) {
    if (state.movieIfoFile().empty() || !state.scanComplete() || !state.disc() ||
        !state.disc()->titleSet(state.titleSet())) {
        throw txn::WriteRefused(kRefuseNoMovie);
    }
    const int count = catalog::StrToInt(state.countText());
    if (count < 1 || count > EditorState::kLists) throw txn::WriteRefused(kRefuseCount);
    for (int k = 1; k <= EditorState::kLists; ++k) {
        if (state.list(k).enabled != (k <= count)) {
            throw txn::WriteRefused(kRefuseLists + std::to_string(count));
        }
    }
    const ScannedTitleSet& set = *state.disc()->titleSet(state.titleSet());
    const int available = availableStreams(state.lists());
    if (count > set.declaredAudio && count > available) {
        throw txn::WriteRefused(
            kRefuseBeyondPlayed + std::to_string(std::max(set.declaredAudio, available)),
            state.disc()->source.displayPath(set.ifo.name));
    }
    return count;
}

std::vector<txn::Patch> planWrite(const EditorState& state, const WriteInput& input) {
    const int count = checkedStreamCount(state);
    Recorder out(input);
    const ifo::CheckedBytes vts = out.file(kTitleSet);
    const std::vector<ifo::ProgramChain> chains = ifo::programChains(vts);
    const std::optional<int> subtitles = subtitleCount(state, vts.u16(ifo::kVtsSubpictureCount),
                                                       availableStreams(state.subtitles()));
    const std::uint64_t record = ifo::attributeRecord(out.file(kVmg), state.titleSet());
    // A short record holds fewer subpicture entries; the bytes past it are the next record's.
    const std::uint64_t recordEnd =
        record + std::uint64_t{out.file(kVmg).u32(ifo::recordLastByte(record))} + 1;

    const auto inTitleSet = [](std::uint64_t p) { return p; };
    const auto inRecord = [record](std::uint64_t p) { return ifo::recordMirror(record, p); };
    for (const WriteFile which : {kTitleSet, kTitleSetBackup}) {
        putStreams(out, which, kAudio, state.lists(), count, inTitleSet, kNoLimit);
        if (subtitles)
            putStreams(out, which, kSubpictures, state.subtitles(), *subtitles, inTitleSet,
                       kNoLimit);
    }
    clearRemovedControls(out, chains, count, subtitles);
    for (const WriteFile which : {kVmg, kVmgBackup}) {
        putStreams(out, which, kAudio, state.lists(), count, inRecord, recordEnd);
        if (subtitles)
            putStreams(out, which, kSubpictures, state.subtitles(), *subtitles, inRecord,
                       recordEnd);
    }
    return out.take();
}

namespace {

// A write into an image changes the image's time, and with it the identity of every file in
// it; the other title sets' files are still as the scan read them (the session found the
// image unchanged before writing).
void followImageWrite(ifo::FileIdentity& identity, const ifo::FileIdentity& written) {
    if (!identity.sameFile(written)) return;
    identity.size = written.size;
    identity.modifiedNs = written.modifiedNs;
}

}  // namespace

void writeChanges(EditorState& state) {
    checkedStreamCount(state);
    const ScannedDisc& scanned = *state.disc();
    const ScannedTitleSet& set = *scanned.titleSet(state.titleSet());
    const ifo::DiscSource source = ifo::DiscSource::open(scanned.source.path());

    const txn::DiscLock lock = txn::DiscLock::take(source);
    txn::recoverInterruptedWrite(source, &lock);
    std::vector<std::string> names = {set.ifo.name,
                                      ifo::backupName(ifo::titleSetIfoName(set.number)),
                                      scanned.vmg.name, ifo::kVmgBup};
    // A new order of the streams patches button commands in VOBs: those files join the
    // session after the four information files, found before it opens (nothing is written
    // when a selection cannot be remapped).
    const StreamOrder order = streamOrderOf(state);
    const std::vector<std::string> vobNames = orderedWriteVobs(order, scanned, set, source);
    names.insert(names.end(), vobNames.begin(), vobNames.end());
    txn::WriteSession session = txn::WriteSession::open(source, names, lock);

    // The files must be the ones the scan read, as it read them.
    const std::array<std::optional<ifo::FileIdentity>, kWriteFiles> scannedIdentities = {
        set.ifo.identity, set.backup, scanned.vmg.identity, scanned.vmgBackup};
    for (std::size_t f = 0; f < kWriteFiles; ++f) {
        if (scannedIdentities[f] != session.file(f).identity()) {
            throw txn::WriteRefused(kRefuseStale, session.file(f).path());
        }
    }
    if (session.contents(kTitleSet) != set.ifo.bytes) {
        throw txn::WriteRefused(kRefuseStale, session.file(kTitleSet).path());
    }
    if (session.contents(kVmg) != scanned.vmg.bytes) {
        throw txn::WriteRefused(kRefuseStale, session.file(kVmg).path());
    }

    WriteInput input;
    for (std::size_t f = 0; f < kWriteFiles; ++f) {
        input.contents[f] = &session.contents(f);
        input.paths[f] = session.file(f).path();
    }
    const std::vector<txn::Patch> patches = planOrderedWrite(state, order, input, session);
    const std::vector<txn::Journal::Patch> replaced = session.apply(patches, source.journalPath());

    // The disc as written, so that a second write in the same window is not taken for a stale one.
    auto written = std::make_shared<ScannedDisc>(scanned);
    const ifo::FileIdentity image = session.file(kTitleSet).identity();
    for (ScannedTitleSet& s : written->titleSets) {
        if (s.number != set.number) {
            followImageWrite(s.ifo.identity, image);
            if (s.backup) followImageWrite(*s.backup, image);
            continue;
        }
        s.ifo.identity = image;
        s.ifo.bytes = session.contents(kTitleSet);
        s.backup = session.file(kTitleSetBackup).identity();
    }
    written->vmg.identity = session.file(kVmg).identity();
    written->vmg.bytes = session.contents(kVmg);
    written->vmgBackup = session.file(kVmgBackup).identity();
    state.setDisc(std::move(written));

    try {
        txn::UndoStore().save(txn::undoRecordOf(source, session, patches, replaced));
    } catch (const std::exception& e) {
        state.appendLog(txn::kUndoNotKept + e.what());
    }
    if (order.any()) state.orderWritten();
}

}  // namespace editing
