#include "editing/write.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "catalog/conversions.h"
#include "editing/count_rule.h"
#include "editing/disc_files.h"
#include "editing/disc_place.h"
#include "editing/ordered_write.h"
#include "editing/refusal_codes.h"
#include "editing/write_summary.h"
#include "ifo/checked_bytes.h"
#include "ifo/layout.h"
#include "ifo/tables.h"
#include "txn/transaction.h"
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
void clearRemovedControls(Recorder& out, WriteFile which,
                          const std::vector<ifo::ProgramChain>& chains, std::optional<int> audio,
                          std::optional<int> subtitles) {
    for (const ifo::ProgramChain& chain : chains) {
        if (audio) {
            out.zero(which, ifo::chainAudioControl(chain.position, *audio + 1),
                     chain.position + ifo::kChainAudioControlEnd);
        }
        if (subtitles) {
            out.zero(which, ifo::chainSubpictureControl(chain.position, *subtitles + 1),
                     chain.position + ifo::kChainSubpictureControlEnd);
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
        throw txn::WriteRefused(code::kSubtitleCount, kRefuseSubtitleCount);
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
        throw txn::WriteRefused(code::kNoMovie, kRefuseNoMovie);
    }
    const int count = catalog::StrToInt(state.countText());
    // A title set without audio (extras, menus) keeps none; its subtitles can still be written.
    const bool silent = count == 0 && titleSetWithoutAudio(state);
    if ((count < 1 && !silent) || count > EditorState::kLists)
        throw txn::WriteRefused(code::kCount, kRefuseCount);
    for (int k = 1; k <= EditorState::kLists; ++k) {
        if (state.list(k).enabled != (k <= count)) {
            throw txn::WriteRefused(code::kLists, kRefuseLists + std::to_string(count));
        }
    }
    const ScannedTitleSet& set = *state.disc()->titleSet(state.titleSet());
    const int available = availableStreams(state.lists());
    if (count > set.declaredAudio && count > available) {
        throw txn::WriteRefused(
            code::kBeyondPlayed,
            kRefuseBeyondPlayed + std::to_string(std::max(set.declaredAudio, available)),
            state.disc()->source.displayPath(set.ifo.name));
    }
    return count;
}

std::vector<txn::Patch> planWrite(const EditorState& state, const WriteInput& input) {
    const int checked = checkedStreamCount(state);
    // A title set without audio has no audio bytes to state: its count, entries and chains'
    // audio controls stay exactly as they are, whatever they hold.
    const std::optional<int> count = checked == 0 ? std::nullopt : std::optional<int>(checked);
    Recorder out(input);
    const std::optional<int> subtitles =
        subtitleCount(state, out.file(kTitleSet).u16(ifo::kVtsSubpictureCount),
                      availableStreams(state.subtitles()));
    const auto inTitleSet = [](std::uint64_t p) { return p; };
    // Each file from its own tables: a backup may lay its chains out otherwise.
    for (const WriteFile which : {kTitleSet, kTitleSetBackup}) {
        if (!input.contents[which]) continue;
        const ifo::CheckedBytes vts = out.file(which);
        ifo::checkIdentifier(vts, ifo::kVtsIdentifier);
        const std::vector<ifo::ProgramChain> chains = ifo::programChains(vts);
        if (count) putStreams(out, which, kAudio, state.lists(), *count, inTitleSet, kNoLimit);
        if (subtitles)
            putStreams(out, which, kSubpictures, state.subtitles(), *subtitles, inTitleSet,
                       kNoLimit);
        clearRemovedControls(out, which, chains, count, subtitles);
    }
    for (const WriteFile which : {kVmg, kVmgBackup}) {
        if (!input.contents[which]) continue;
        const ifo::CheckedBytes vmg = out.file(which);
        ifo::checkIdentifier(vmg, ifo::kVmgIdentifier);
        const std::uint64_t record = ifo::attributeRecord(vmg, state.titleSet());
        // A short record holds fewer subpicture entries; the bytes past it are the next record's.
        const std::uint64_t recordEnd =
            record + std::uint64_t{vmg.u32(ifo::recordLastByte(record))} + 1;
        const auto inRecord = [record](std::uint64_t p) { return ifo::recordMirror(record, p); };
        if (count) putStreams(out, which, kAudio, state.lists(), *count, inRecord, recordEnd);
        if (subtitles)
            putStreams(out, which, kSubpictures, state.subtitles(), *subtitles, inRecord,
                       recordEnd);
    }
    return out.take();
}

namespace {

// Refuses a file the scan could not read, or whose backup it found unsound.
void checkReadable(const std::string& damage, const ScannedBackup& backup,
                   const std::string& path) {
    if (!damage.empty()) {
        throw txn::WriteRefused(
            code::kDamaged, kRefuseDamaged + backup.path.substr(backup.path.find_last_of('/') + 1),
            path);
    }
    if (!backup.fault.empty())
        throw txn::WriteRefused(code::kBackup, kRefuseBackup + backup.fault, backup.path);
}

ifo::Bytes slice(const ifo::Bytes& bytes, std::uint64_t position, std::size_t count) {
    const auto from = bytes.begin() + static_cast<long>(position);
    return ifo::Bytes(from, from + static_cast<long>(count));
}

}  // namespace

bool writeChanges(EditorState& state) {
    checkedStreamCount(state);
    // Read before the write: it leaves the state as the disc then is.
    const WriteSummary summary = summarizeWrite(state);
    const ScannedDisc& scanned = *state.disc();
    const ScannedTitleSet& set = *scanned.titleSet(state.titleSet());
    const ifo::DiscSource source = openDisc(state.storage(), scanned.source.path());
    checkReadable(set.damage, set.backup, source.displayPath(set.ifo.name));
    checkReadable(scanned.vmgDamage, scanned.vmgBackup, source.displayPath(scanned.vmg.name));

    // A new order of the streams reads the VOBs' navigation packs through the session, once,
    // and patches button commands in some of them.
    const StreamOrder order = streamOrderOf(state);
    const std::vector<std::string> vobs = orderedWriteVobs(state.storage(), order, set, source);

    txn::UndoStore store(state.storage(), state.undoRoot());
    txn::Session session = openWritable(state.storage(), placeOf(source), &store);
    if (session.recovered()) state.appendLog(txn::kInterruptedWriteUndone);
    for (const std::string& warning : session.recoveryWarnings()) state.appendWarning(warning);

    // The files the scan read, and what it read of each; a backup the disc lacks is not made.
    const std::array<const ScannedFile*, kWriteFiles> read = {
        &set.ifo, set.backup.file ? &*set.backup.file : nullptr, &scanned.vmg,
        scanned.vmgBackup.file ? &*scanned.vmgBackup.file : nullptr};
    std::vector<txn::Member> members;
    std::array<std::size_t, kWriteFiles> memberOfFile{};
    std::array<ifo::Bytes, kWriteFiles> contents;
    WriteInput input;
    for (std::size_t f = 0; f < kWriteFiles; ++f) {
        if (!read[f]) continue;
        const txn::Member member = memberOf(source, read[f]->name);
        contents[f] = session.read(member);
        // Every file must hold exactly what the scan read.
        if (contents[f] != read[f]->bytes) {
            throw txn::WriteRefused(txn::code::kStale, txn::kRefuseStale,
                                    source.displayPath(member.name));
        }
        memberOfFile[f] = members.size();
        members.push_back(member);
        input.contents[f] = &contents[f];
        input.paths[f] = source.displayPath(member.name);
    }
    // The VOBs are read only where the plan reads them; those it patches become members.
    std::vector<txn::Member> vobMembers;
    for (const std::string& vob : vobs) vobMembers.push_back(memberOf(source, vob));
    const auto readVob = [&](const std::string& name, std::uint64_t position, std::size_t count) {
        const auto vob = std::find(vobs.begin(), vobs.end(), name);
        return session.read(vobMembers[static_cast<std::size_t>(vob - vobs.begin())], position,
                            count);
    };

    std::vector<txn::Patch> patches = planOrderedWrite(state, order, input, vobs, readVob);
    std::vector<std::optional<std::size_t>> memberOfVob(vobs.size());
    for (txn::Patch& patch : patches) {
        if (patch.member < kWriteFiles) {
            patch.member = memberOfFile[patch.member];
            continue;
        }
        std::optional<std::size_t>& member = memberOfVob[patch.member - kWriteFiles];
        if (!member) {
            member = members.size();
            members.push_back(vobMembers[patch.member - kWriteFiles]);
        }
        patch.member = *member;
    }
    std::vector<std::optional<std::size_t>> fileOfMember(members.size());
    for (std::size_t f = 0; f < kWriteFiles; ++f) {
        if (read[f]) fileOfMember[memberOfFile[f]] = f;
    }
    const std::vector<txn::Change> changes =
        txn::changesOf(patches, [&](std::size_t member, std::uint64_t position, std::size_t count) {
            if (!fileOfMember[member]) return session.read(members[member], position, count);
            return slice(contents[*fileOfMember[member]], position, count);
        });
    if (changes.empty()) {
        state.appendLog(kNothingWritten);
        return false;
    }
    const txn::Committed committed =
        session.commit(members, changes, &store, txn::UndoStore::canonicalDisc(source.path()));

    // The disc as written, so that a second write in the same window is not taken for a stale one.
    auto written = std::make_shared<ScannedDisc>(scanned);
    for (const txn::Change& change : changes) {
        if (!fileOfMember[change.member]) continue;
        ifo::Bytes& bytes = contents[*fileOfMember[change.member]];
        std::copy(change.after.begin(), change.after.end(),
                  bytes.begin() + static_cast<long>(change.position));
    }
    for (ScannedTitleSet& s : written->titleSets) {
        if (!s.present || s.number != set.number) continue;
        s.ifo.bytes = contents[kTitleSet];
        if (s.backup.file) s.backup.file->bytes = contents[kTitleSetBackup];
    }
    written->vmg.bytes = contents[kVmg];
    if (written->vmgBackup.file) written->vmgBackup.file->bytes = contents[kVmgBackup];
    state.setDisc(std::move(written));
    state.appendLog(writtenText(summary));
    for (const std::string& warning : committed.warnings) state.appendWarning(warning);
    if (order.any()) state.orderWritten();
    return true;
}

}  // namespace editing
