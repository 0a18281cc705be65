#include "editing/write.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <stdexcept>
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

namespace {

// One title set's share of a write.
struct Part {
    EditorState* state;
    const ScannedTitleSet* set;
    WriteSummary summary;  // read before the write, which leaves the state as the disc then is
    StreamOrder order;
    std::vector<std::string> vobs;  // the VOBs its plan reads, as the disc spells them
    std::array<std::optional<std::size_t>, kWriteFiles> memberOfFile{};
};

// The members of one write, each once: the information files read whole through the session
// (and checked against what the scan read), the VOBs only where a plan reads them.
class Members {
  public:
    Members(txn::Session& session, const ifo::DiscSource& source)
        : session_(session), source_(source) {}

    std::size_t file(const ScannedFile& read) {
        if (const auto known = find(read.name)) return *known;
        const txn::Member member = memberOf(source_, read.name);
        ifo::Bytes bytes = session_.read(member);
        // Every file must hold exactly what the scan read.
        if (bytes != read.bytes) {
            throw txn::WriteRefused(txn::code::kStale, txn::kRefuseStale,
                                    source_.displayPath(member.name));
        }
        return add(read.name, member, std::move(bytes));
    }
    // A VOB a plan patches becomes a member; one it only reads does not.
    std::size_t vob(const std::string& name) {
        if (const auto known = find(name)) return *known;
        return add(name, located(name), std::nullopt);
    }
    ifo::Bytes readVob(const std::string& name, std::uint64_t position, std::size_t count) {
        return session_.read(located(name), position, count);
    }

    // A file's bytes as the write found them, and as the plans so far leave them; none for
    // a VOB.
    const std::optional<ifo::Bytes>& before(std::size_t m) const { return before_[m]; }
    std::optional<ifo::Bytes>& planned(std::size_t m) { return planned_[m]; }
    const std::vector<txn::Member>& all() const { return members_; }

  private:
    std::optional<std::size_t> find(const std::string& name) const {
        for (std::size_t m = 0; m < names_.size(); ++m) {
            if (names_[m] == name) return m;
        }
        return std::nullopt;
    }
    const txn::Member& located(const std::string& name) {
        auto vob = vobs_.find(name);
        if (vob == vobs_.end()) vob = vobs_.emplace(name, memberOf(source_, name)).first;
        return vob->second;
    }
    std::size_t add(const std::string& name, const txn::Member& member,
                    std::optional<ifo::Bytes> bytes) {
        names_.push_back(name);
        members_.push_back(member);
        before_.push_back(bytes);
        planned_.push_back(std::move(bytes));
        return members_.size() - 1;
    }

    txn::Session& session_;
    const ifo::DiscSource& source_;
    std::vector<std::string> names_;  // as the scan or the plan names them
    std::vector<txn::Member> members_;
    std::map<std::string, txn::Member> vobs_;
    // Deques: a plan's input points into them while later members are added.
    std::deque<std::optional<ifo::Bytes>> before_, planned_;
};

// The part's patches on the write's members, planned on the files as the parts before it
// leave them, which then hold its patches too.
std::vector<txn::Patch> planPart(Part& part, Members& members, const ifo::DiscSource& source) {
    const ScannedDisc& scanned = *part.state->disc();
    const std::array<const ScannedFile*, kWriteFiles> read = {
        &part.set->ifo, part.set->backup.file ? &*part.set->backup.file : nullptr, &scanned.vmg,
        scanned.vmgBackup.file ? &*scanned.vmgBackup.file : nullptr};
    WriteInput input;
    for (std::size_t f = 0; f < kWriteFiles; ++f) {
        if (!read[f]) continue;
        const std::size_t m = members.file(*read[f]);
        part.memberOfFile[f] = m;
        input.contents[f] = &*members.planned(m);
        input.paths[f] = source.displayPath(read[f]->name);
    }
    // A plan reads the VOBs as the disc holds them: no earlier part patches one a later one
    // reads, as the Video Manager's buttons, the one VOB title sets share, are never remapped
    // on a disc of several.
    const auto readVob = [&](const std::string& name, std::uint64_t position, std::size_t count) {
        return members.readVob(name, position, count);
    };
    std::vector<txn::Patch> patches =
        planOrderedWrite(*part.state, part.order, input, part.vobs, readVob);
    for (txn::Patch& patch : patches) {
        patch.member = patch.member < kWriteFiles
                           ? *part.memberOfFile[patch.member]
                           : members.vob(part.vobs[patch.member - kWriteFiles]);
        if (std::optional<ifo::Bytes>& bytes = members.planned(patch.member)) {
            std::copy(patch.bytes.begin(), patch.bytes.end(),
                      bytes->begin() + static_cast<long>(patch.position));
        }
    }
    return patches;
}

}  // namespace

bool writeChanges(EditorState& state) { return writeChanges(std::vector<EditorState*>{&state}); }

bool writeChanges(const std::vector<EditorState*>& states) {
    std::vector<Part> parts;
    for (EditorState* state : states) {
        checkedStreamCount(*state);
        if (state->disc() != states.front()->disc())
            throw std::logic_error("the title sets of one write come from one scan");
        parts.push_back({state,
                         state->disc()->titleSet(state->titleSet()),
                         summarizeWrite(*state),
                         streamOrderOf(*state),
                         {},
                         {}});
    }
    EditorState& first = *states.front();
    const ScannedDisc& scanned = *first.disc();
    const ifo::DiscSource source = openDisc(first.storage(), scanned.source.path());
    for (Part& part : parts) {
        checkReadable(part.set->damage, part.set->backup, source.displayPath(part.set->ifo.name));
        // A new order of the streams reads the VOBs' navigation packs through the session,
        // once, and patches button commands in some of them.
        part.vobs = orderedWriteVobs(part.state->storage(), part.order, *part.set, source);
    }
    checkReadable(scanned.vmgDamage, scanned.vmgBackup, source.displayPath(scanned.vmg.name));

    txn::UndoStore store(first.storage(), first.undoRoot());
    txn::Session session = openWritable(first.storage(), placeOf(source), &store);
    if (session.recovered()) first.appendLog(txn::kInterruptedWriteUndone);
    for (const std::string& warning : session.recoveryWarnings()) first.appendWarning(warning);

    Members members(session, source);
    std::vector<txn::Patch> patches;
    for (Part& part : parts) {
        const std::vector<txn::Patch> own = planPart(part, members, source);
        patches.insert(patches.end(), own.begin(), own.end());
    }
    const std::vector<txn::Change> changes =
        txn::changesOf(patches, [&](std::size_t member, std::uint64_t position, std::size_t count) {
            const std::optional<ifo::Bytes>& before = members.before(member);
            if (!before) return session.read(members.all()[member], position, count);
            return slice(*before, position, count);
        });
    if (changes.empty()) {
        for (const Part& part : parts) part.state->appendLog(kNothingWritten);
        return false;
    }
    const txn::Committed committed = session.commit(members.all(), changes, &store,
                                                    txn::UndoStore::canonicalDisc(source.path()));

    // The disc as written, so that a second write in the same window is not taken for a stale one.
    auto written = std::make_shared<ScannedDisc>(scanned);
    const auto bytesOf = [&](const std::optional<std::size_t>& member) -> const ifo::Bytes& {
        return *members.planned(*member);
    };
    for (const Part& part : parts) {
        for (ScannedTitleSet& s : written->titleSets) {
            if (!s.present || s.number != part.set->number) continue;
            s.ifo.bytes = bytesOf(part.memberOfFile[kTitleSet]);
            if (s.backup.file) s.backup.file->bytes = bytesOf(part.memberOfFile[kTitleSetBackup]);
        }
    }
    const Part& any = parts.front();
    written->vmg.bytes = bytesOf(any.memberOfFile[kVmg]);
    if (written->vmgBackup.file)
        written->vmgBackup.file->bytes = bytesOf(any.memberOfFile[kVmgBackup]);
    for (const Part& part : parts) {
        part.state->setDisc(written);
        part.state->appendLog(writtenText(part.summary));
        if (part.order.any()) part.state->orderWritten();
    }
    for (const std::string& warning : committed.warnings) first.appendWarning(warning);
    return true;
}

}  // namespace editing
