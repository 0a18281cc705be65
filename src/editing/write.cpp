#include "editing/write.h"

#include <utility>

#include "editing/conversions.h"
#include "ifo/layout.h"

namespace editing {

namespace {

std::array<ifo::ByteFile, kWriteFiles> openFiles(const EditorState& state) {
    const std::string& folder = state.currentFolder();
    const std::string& movie = state.movieIfoFile();
    ifo::ByteFile titleSet = ifo::ByteFile::open(folder, movie);
    ifo::ByteFile titleSetBackup = ifo::ByteFile::open(folder, ifo::backupName(movie));
    ifo::ByteFile vmg = ifo::ByteFile::open(folder, ifo::kVmgIfo);
    ifo::ByteFile vmgBackup = ifo::ByteFile::open(folder, ifo::kVmgBup);
    return {std::move(titleSet), std::move(titleSetBackup), std::move(vmg), std::move(vmgBackup)};
}

// Checks the state before anything is opened; returns the stream count N.
int checkedStreamCount(const EditorState& state) {
    if (state.movieIfoFile().empty() || !state.scanComplete()) throw WriteRefused(kRefuseNoMovie);
    const int count = StrToInt(state.countText());
    if (count < 1 || count > EditorState::kLists) throw WriteRefused(kRefuseCount);
    for (int k = 1; k <= EditorState::kLists; ++k) {
        if (state.list(k).enabled != (k <= count)) {
            throw WriteRefused(kRefuseLists + std::to_string(count));
        }
    }
    return count;
}

// Records patches against open files; answers for a byte as it will be once the patches
// recorded so far are applied.
class Recorder {
  public:
    Recorder(std::array<ifo::ByteFile, kWriteFiles>& files, std::vector<Patch>& patches)
        : files_(files), patches_(patches) {
        for (int f = 0; f < kWriteFiles; ++f) sizes_[f] = files_[f].size();
    }

    void put(WriteFile file, std::uint64_t position, std::vector<std::uint8_t> bytes,
             const std::string& refusal = kRefuseDamaged) {
        checkInside(file, position, bytes.size(), refusal);
        patches_.push_back({file, position, std::move(bytes)});
    }

    void putByte(WriteFile file, std::uint64_t position, std::uint8_t byte) {
        put(file, position, {byte});
    }

    std::uint8_t byteAt(WriteFile file, std::uint64_t position,
                        const std::string& refusal = kRefuseDamaged) {
        checkInside(file, position, 1, refusal);
        for (auto patch = patches_.rbegin(); patch != patches_.rend(); ++patch) {
            if (patch->file == file && position >= patch->position &&
                position < patch->position + patch->bytes.size()) {
                return patch->bytes[position - patch->position];
            }
        }
        return files_[file].readByte(position);
    }

    // The language code of an entry, and its language-type bits set to "specified" where
    // they said "not specified": players ignore a code without them.
    void putLanguage(WriteFile file, std::uint64_t entry, std::uint64_t code,
                     const std::string& letters) {
        const std::uint8_t first = byteAt(file, entry);
        if ((first & ifo::kLanguageTypeMask) == 0) {
            putByte(file, entry, static_cast<std::uint8_t>(first | ifo::kLanguageTypeCode));
        }
        putByte(file, code, static_cast<std::uint8_t>(letters[0]));
        putByte(file, code + 1, static_cast<std::uint8_t>(letters[1]));
    }

    // A big-endian number of `bytes` bytes as the file holds it before the write, whatever the
    // patches recorded so far: a damaged table whose chains overlap its own pointers must
    // still be read as the disc describes it.
    std::uint64_t storedNumberAt(WriteFile file, std::uint64_t position, int bytes,
                                 const std::string& refusal) {
        checkInside(file, position, static_cast<std::uint64_t>(bytes), refusal);
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value = value << 8 | files_[file].readByte(position + i);
        return value;
    }

  private:
    void checkInside(WriteFile file, std::uint64_t position, std::uint64_t count,
                     const std::string& refusal) const {
        const std::uint64_t end = position + count;
        if (end < position || end > sizes_[file] || end > ifo::ByteFile::kPositionLimit) {
            throw WriteRefused(refusal + files_[file].path());
        }
    }

    std::array<ifo::ByteFile, kWriteFiles>& files_;
    std::vector<Patch>& patches_;
    std::array<std::uint64_t, kWriteFiles> sizes_{};
};

// Players take the streams that a program chain may play from its audio stream control
// table, not from the count alone: the entries of removed streams are cleared in every
// chain of the title set, following the format's pointers.
void clearRemovedStreamControls(Recorder& out, int count) {
    if (count >= EditorState::kLists) return;
    const std::string& refusal = kRefuseDamagedChains;
    const std::uint64_t table =
        out.storedNumberAt(kTitleSet, ifo::kVtsProgramChainTableSector, 4, refusal) *
        ifo::kSectorSize;
    const std::uint64_t chains = out.storedNumberAt(kTitleSet, table, 2, refusal);
    for (std::uint64_t i = 0; i < chains; ++i) {
        const std::uint64_t chain =
            table + out.storedNumberAt(kTitleSet, ifo::chainOffsetPointer(table, i), 4, refusal);
        const std::uint64_t from = ifo::chainAudioControl(chain, count + 1);
        const std::vector<std::uint8_t> zeros(chain + ifo::kChainAudioControlEnd - from, 0);
        out.put(kTitleSet, from, zeros, refusal);
        out.put(kTitleSetBackup, from, zeros, refusal);
    }
}

// R: where the title set's attribute record begins in video_ts.ifo.
std::uint64_t attributeRecord(ifo::ByteFile& vmg, int titleSet) {
    const std::uint64_t sector = vmg.readByte(ifo::kVmgAttributeTableSector);
    const std::uint64_t pointer = ifo::attributeSearchPointer(sector, titleSet);
    std::string hex;
    for (int i = 0; i < 4; ++i) hex += byteToHex(vmg.readByte(pointer + i));
    const std::uint64_t offset = static_cast<std::uint64_t>(HexToInt(hex)) & 0xFFFFFFFFULL;
    return sector * ifo::kSectorSize + offset;
}

}  // namespace

PlannedWrite::PlannedWrite(std::array<ifo::ByteFile, kWriteFiles> files)
    : files_(std::move(files)) {}

PlannedWrite PlannedWrite::prepare(const EditorState& state) {
    const int count = checkedStreamCount(state);
    PlannedWrite plan(openFiles(state));
    const std::uint64_t record =
        attributeRecord(plan.files_[kVmg], ifo::titleSetNumber(state.movieIfoFile()));

    Recorder out(plan.files_, plan.patches_);
    for (int k = 1; k <= EditorState::kLists; ++k) {
        const LanguageList& list = state.list(k);
        if (!list.enabled) {
            const std::vector<std::uint8_t> zeros(8 * (9 - k), 0);
            out.put(kVmg, ifo::recordAudioEntry(record, k), zeros);
            out.put(kVmgBackup, ifo::recordAudioEntry(record, k), zeros);
            continue;
        }
        out.putByte(kVmg, ifo::recordAudioCount(record), static_cast<std::uint8_t>(k));
        out.putByte(kVmgBackup, ifo::recordAudioCount(record), static_cast<std::uint8_t>(k));
        const std::string letters = codeToWrite(list);
        if (letters.empty()) continue;
        out.putLanguage(kTitleSet, ifo::vtsAudioEntry(k), ifo::vtsLanguage(k), letters);
        out.putLanguage(kTitleSetBackup, ifo::vtsAudioEntry(k), ifo::vtsLanguage(k), letters);
        out.putLanguage(kVmg, ifo::recordAudioEntry(record, k), ifo::recordLanguage(record, k),
                        letters);
        out.putLanguage(kVmgBackup, ifo::recordAudioEntry(record, k),
                        ifo::recordLanguage(record, k), letters);
    }

    out.putByte(kTitleSet, ifo::kVtsAudioCount, static_cast<std::uint8_t>(count));
    out.putByte(kTitleSetBackup, ifo::kVtsAudioCount, static_cast<std::uint8_t>(count));
    for (std::uint64_t p = ifo::vtsAudioEntry(count + 1); p < ifo::kVtsAudioTableEnd; ++p) {
        out.putByte(kTitleSet, p, 0);
        out.putByte(kTitleSetBackup, p, 0);
    }
    clearRemovedStreamControls(out, count);
    return plan;
}

void PlannedWrite::apply() {
    for (const Patch& patch : patches_) {
        files_[patch.file].write(patch.position, patch.bytes.data(), patch.bytes.size());
    }
    for (ifo::ByteFile& file : files_) file.flush();
    for (ifo::ByteFile& file : files_) file.close();
}

void writeChanges(const EditorState& state) { PlannedWrite::prepare(state).apply(); }

}  // namespace editing
