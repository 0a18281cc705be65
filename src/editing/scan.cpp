#include "editing/scan.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "catalog/conversions.h"
#include "editing/disc_files.h"
#include "editing/disc_place.h"
#include "editing/held_folders.h"
#include "ifo/checked_bytes.h"
#include "ifo/error.h"
#include "ifo/image_source.h"
#include "ifo/io_error.h"
#include "ifo/layout.h"
#include "ifo/subpicture_fields.h"
#include "ifo/tables.h"
#include "txn/transaction.h"

namespace editing {

namespace {

ScannedFile scannedFile(txn::Storage& disc, const ifo::DiscSource& source,
                        const std::string& name) {
    return {source.find(name).name, readWhole(disc, source, name)};
}

// The chosen image or folder, or the folder's VIDEO_TS subfolder when the user chose the
// disc's own folder.
ifo::DiscSource discSource(txn::Storage& storage, const std::string& chosen) {
    ifo::DiscSource source = openDisc(storage, chosen);
    if (!source.isImage() && source.spellings(ifo::kVmgIfo).empty()) {
        for (const ifo::DiscSource::Entry* inner : source.spellings(ifo::kVideoTsFolder)) {
            if (isSubfolder(storage, source, inner->name))
                return openDisc(storage, inner->container);
        }
    }
    return source;
}

// "Образ диска: прочитаны VIDEO_TS/VIDEO_TS.IFO, VIDEO_TS/VTS_01_0.IFO, …".
std::string imageFilesRead(const ScannedDisc& disc) {
    std::string line = kImageFilesRead + ifo::imageMemberPath(disc.vmg.name);
    for (const ScannedTitleSet& set : disc.titleSets) {
        if (set.present) line += ", " + ifo::imageMemberPath(set.ifo.name);
    }
    return line;
}

// Puts back what an interrupted write replaced, before anything is read. A journal it will
// not use fails the scan, naming it: the disc may be half-written, and is not shown as if whole.
void recoverBeforeScan(EditorState& state, txn::Storage& disc, const ifo::DiscSource& source) {
    txn::UndoStore store(state.storage(), state.undoRoot());
    state.setInterruptedWriteUndone(false);
    const txn::Recovery recovery = txn::recoverInterruptedWrite(disc, placeOf(source), &store);
    state.setInterruptedWriteUndone(recovery.restored);
    if (recovery.restored) state.appendLog(txn::kInterruptedWriteUndone);
    for (const std::string& warning : recovery.warnings) state.appendWarning(warning);
}

// What the scan and the write rely on in a title set's information file: its identifier and
// its chains' table.
void checkTitleSet(const ifo::CheckedBytes& vts) {
    ifo::checkIdentifier(vts, ifo::kVtsIdentifier);
    ifo::programChains(vts);
}

void checkVmg(const ifo::CheckedBytes& vmg) {
    ifo::checkIdentifier(vmg, ifo::kVmgIdentifier);
    vmg.u16(ifo::kVmgTitleSetCount);
}

// The backup of `name`, read whole and checked as `check` checks the file itself; its
// absence is logged once the file is known to be readable (logBackupAbsent).
template <typename Check>
ScannedBackup readBackup(txn::Storage& disc, const ifo::DiscSource& source, const std::string& name,
                         Check check) {
    ScannedBackup backup;
    const std::string backupName = ifo::backupName(name);
    backup.path =
        source.displayPath(source.spellings(backupName).empty() ? ifo::upperCaseName(backupName)
                                                                : source.find(backupName).name);
    if (source.spellings(backupName).empty()) return backup;
    try {
        backup.file = scannedFile(disc, source, backupName);
        check(ifo::CheckedBytes(backup.file->bytes, backup.path));
    } catch (const catalog::ConversionError&) {
        throw;
    } catch (const ifo::Error& e) {
        backup.fault = e.what();
    }
    return backup;
}

// Reads the file's tables from its backup when the file itself is damaged, as players do;
// the damage is kept so that the write refuses.
template <typename Check>
std::string damageOf(EditorState& state, const ScannedFile& file, const ScannedBackup& backup,
                     const std::string& path, Check check) {
    try {
        check(ifo::CheckedBytes(file.bytes, path));
        return {};
    } catch (const catalog::ConversionError&) {
        throw;
    } catch (const ifo::Error& e) {
        if (!backup.file || !backup.fault.empty()) throw;
        state.appendLog(ifo::entryName(path) + kReadFromBackup + ifo::entryName(backup.path));
        return e.what();
    }
}

void logBackupAbsent(EditorState& state, const ScannedBackup& backup) {
    if (!backup.file) state.appendLog(kBackupAbsent + ifo::entryName(backup.path));
}

std::string twoDigits(int number) {
    char text[3];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

std::string shownIfoName(int number) { return "VTS_" + twoDigits(number) + "_0.IFO"; }

// "VTS_01_0.IFO, VTS_02_0.IFO", or "VTS_01_0.IFO … VTS_99_0.IFO" for many.
std::string ifoNamesLookedFor(int titleSets) {
    if (titleSets > 3) return shownIfoName(1) + " … " + shownIfoName(titleSets);
    std::string names;
    for (int n = 1; n <= titleSets; ++n) names += (n > 1 ? ", " : "") + shownIfoName(n);
    return names;
}

// The title set's longest title, logged as "Длительность VTS set NN = HH ч, MM м".
void timeTitleSet(EditorState& state, ScannedTitleSet& set, const std::string& path) {
    const ifo::CheckedBytes vts(set.readBytes(), path);
    checkTitleSet(vts);
    set.declaredAudio = vts.u16(ifo::kVtsAudioCount);
    if (const std::optional<std::size_t> title = ifo::longestTitle(vts)) {
        set.longest = ifo::playbackTime(vts, ifo::programChains(vts)[*title]);
    }
    const std::string number = twoDigits(set.number);
    const std::string hours = catalog::byteToHex(set.longest.hours);
    const std::string minutes = catalog::byteToHex(set.longest.minutes);
    state.appendLog("Длительность VTS set " + number + " = " + hours + " ч, " + minutes + " м");
    // Deliberate: the time's bytes are BCD, whose hexadecimal digits are the decimal ones
    // (0x45 shows as "45" and ranks as 45). Reading the shown text back as a decimal number,
    // rather than decoding the bytes, makes a byte that is no BCD (0x1A) appear in the log as
    // stored and stop the scan with the conversion's message ("'1A05' is not a valid integer
    // value") instead of ranking the title set by a made-up time.
    set.longestRank = static_cast<std::uint32_t>(
        catalog::StrToInt(hours + minutes, path) * 100 +
        catalog::StrToInt(catalog::byteToHex(set.longest.seconds), path));
}

StreamList readStream(const ifo::CheckedBytes& vts, std::uint64_t entry, int size, bool available) {
    StreamList read;
    read.available = available;
    read.attributes.assign(vts.bytes().begin() + static_cast<long>(entry),
                           vts.bytes().begin() + static_cast<long>(entry + size));
    const std::uint8_t c1 = read.attributes[ifo::kEntryLanguage];
    const std::uint8_t c2 = read.attributes[ifo::kEntryLanguage + 1];
    read.readPurpose = read.purpose = read.attributes[ifo::kEntryCodeExtension];
    if (c1 == 0 && c2 == 0) return read;
    read.enabled = true;
    read.readCode = std::string{static_cast<char>(c1), static_cast<char>(c2)};
    // A code that is not two lower-case letters ("RU") shows as "Не задан".
    if (isLanguageCodeShape(read.readCode)) read.code = read.readCode;
    return read;
}

// A stream beyond the stored count: nothing of it is read but whether a chain may play it.
StreamList unreadStream(bool available) {
    StreamList list;
    list.available = available;
    return list;
}

}  // namespace

std::string absentTitleSetLine(int number) {
    return "VTS set " + twoDigits(number) + ": файлов нет, пропущен";
}

std::string unreadableTitleSetLine(const ScannedTitleSet& set) {
    const std::string file = ifo::entryName(set.ifo.name);
    const std::string backup = ifo::entryName(set.backup.path);
    const std::string what =
        set.backup.file ? "файл " + file + " и его резервная копия " + backup + " повреждены"
                        : "файл " + file + " повреждён, резервной копии нет";
    return "VTS set " + twoDigits(set.number) + ": " + what +
           ", пропущен. Причина: " + set.unreadable;
}

void loadTitleSet(EditorState& state, int number) {
    const std::shared_ptr<const ScannedDisc> disc = state.disc();
    const ScannedTitleSet* set = disc ? disc->titleSet(number) : nullptr;
    if (!set && disc && number >= 1 && number <= static_cast<int>(disc->titleSets.size()) &&
        !disc->titleSets[static_cast<std::size_t>(number - 1)].unreadable.empty()) {
        const ScannedTitleSet& skipped = disc->titleSets[static_cast<std::size_t>(number - 1)];
        throw ifo::Error("VTS сет " + twoDigits(number) + kTitleSetUnreadable + skipped.unreadable,
                         disc->source.displayPath(skipped.ifo.name));
    }
    if (!set && disc && number >= 1 && number <= static_cast<int>(disc->titleSets.size())) {
        throw ifo::Error(kTitleSetAbsent + twoDigits(number),
                         disc->source.displayPath(shownIfoName(number)));
    }
    if (!set) throw ifo::Error(kNoSuchTitleSet + std::to_string(number));
    const ifo::CheckedBytes vts(set->readBytes(), disc->source.displayPath(set->ifo.name));

    state.resetLists();
    state.setMovieIfoFile(ifo::titleSetIfoName(number));
    state.setTitleSet(number);

    const int streams = vts.u16(ifo::kVtsAudioCount);
    vts.checkInside(ifo::vtsAudioEntry(1), ifo::kVtsAudioTableEnd - ifo::vtsAudioEntry(1));
    // The stream of the VOBs that the first chain offering a stream plays for it.
    const std::vector<std::optional<std::uint32_t>> audio =
        ifo::availableControls(vts, ifo::StreamControl::kAudio, EditorState::kLists);
    for (int k = 1; k <= EditorState::kLists; ++k) {
        const std::optional<std::uint32_t>& control = audio[static_cast<std::size_t>(k - 1)];
        StreamList read =
            readStream(vts, ifo::vtsAudioEntry(k), ifo::kAudioEntrySize, control.has_value());
        // Streams beyond the stored count are not read; their lists stay disabled.
        if (k > streams) read = unreadStream(read.available);
        read.from = k;
        if (control) read.vobStream = ifo::audioVobStream(*control);
        state.loadList(k, read);
    }

    const int subtitles = vts.u16(ifo::kVtsSubpictureCount);
    vts.checkInside(ifo::vtsSubpictureEntry(1),
                    ifo::kVtsSubpictureTableEnd - ifo::vtsSubpictureEntry(1));
    const bool wide = ifo::wideVideo(vts);
    const std::vector<std::optional<std::uint32_t>> shown =
        ifo::availableControls(vts, ifo::StreamControl::kSubpicture, EditorState::kSubtitleLists);
    for (int k = 1; k <= EditorState::kSubtitleLists; ++k) {
        const std::optional<std::uint32_t>& control = shown[static_cast<std::size_t>(k - 1)];
        StreamList read = readStream(vts, ifo::vtsSubpictureEntry(k), ifo::kSubpictureEntrySize,
                                     control.has_value());
        read.enabled = k <= subtitles;
        if (k > subtitles) read = unreadStream(read.available);
        read.from = k;
        // The stream a player shows: on 16:9 video the entry's wide field.
        if (control) read.vobStream = ifo::subpictureFields(*control, wide).front().vobStream;
        state.loadSubtitle(k, read);
    }
    state.setSubtitleCountText(std::to_string(subtitles));
    state.loadCountText(std::to_string(streams));
}

void scanDisc(EditorState& state, const FolderAsker& askFolder) {
    state.resetLists();
    const std::optional<std::string> chosen = askFolder();
    if (!chosen) return;

    state.setScanComplete(false);
    state.setDisc(nullptr);
    state.setTitleSet(0);
    state.clearLog();
    state.clearWarnings();
    state.appendLog("Стартую...");
    state.appendLog("Полный путь к выбранной папке:");

    auto disc = std::make_shared<ScannedDisc>();
    HeldFolders folders(state.storage());
    try {
        disc->source = discSource(folders, *chosen);
    } catch (...) {
        state.appendLog(*chosen);
        throw;
    }
    state.appendLog(disc->source.path());
    state.setCurrentFolder(disc->source.path());
    recoverBeforeScan(state, folders, disc->source);

    disc->vmg = scannedFile(folders, disc->source, ifo::kVmgIfo);
    const std::string vmgPath = disc->source.displayPath(disc->vmg.name);
    disc->vmgBackup = readBackup(folders, disc->source, ifo::kVmgIfo, checkVmg);
    disc->vmgDamage = damageOf(state, disc->vmg, disc->vmgBackup, vmgPath, checkVmg);
    logBackupAbsent(state, disc->vmgBackup);
    const ifo::CheckedBytes vmg(disc->vmgBytes(), vmgPath);
    const int titleSets = vmg.u16(ifo::kVmgTitleSetCount);
    // The wording as designed: "сетов" whatever the number.
    state.appendLog("Найдено " + std::to_string(titleSets) + " VTS сетов в этом DVD");
    state.setMovieIfoFile("");

    bool anyPresent = false;
    bool anyReadable = false;
    std::string unreadable;  // the unreadable title sets' file names
    std::string unreadableFile, firstReason;
    for (int n = 1; n <= ifo::kMaxTitleSets && n <= titleSets; ++n) {
        ScannedTitleSet set;
        set.number = n;
        // A copy of part of a disc lacks some title sets; players skip them, and so does the scan.
        set.present = !disc->source.spellings(ifo::titleSetIfoName(n)).empty();
        if (set.present) {
            set.ifo = scannedFile(folders, disc->source, ifo::titleSetIfoName(n));
            const std::string path = disc->source.displayPath(set.ifo.name);
            set.backup = readBackup(folders, disc->source, ifo::titleSetIfoName(n), checkTitleSet);
            try {
                set.damage = damageOf(state, set.ifo, set.backup, path, checkTitleSet);
                logBackupAbsent(state, set.backup);
                timeTitleSet(state, set, path);
                anyReadable = true;
            } catch (const catalog::ConversionError&) {
                throw;
            } catch (const ifo::Error& e) {
                // Players skip a title set they cannot read; the movie may well be elsewhere.
                set.unreadable = e.what();
                set.longest = {};
                set.longestRank = 0;
                set.declaredAudio = 0;
                state.appendWarning(unreadableTitleSetLine(set));
                unreadable += (unreadable.empty() ? "" : ", ") + ifo::entryName(set.ifo.name);
                if (unreadableFile.empty()) {
                    unreadableFile = path;
                    firstReason = set.unreadable;
                }
            }
            anyPresent = true;
        } else {
            state.appendWarning(absentTitleSetLine(n));
        }
        disc->titleSets.push_back(std::move(set));
    }
    if (titleSets > 0 && !anyPresent) {
        throw ifo::Error(
            kNoTitleSetFiles + ifoNamesLookedFor(std::min(titleSets, ifo::kMaxTitleSets)),
            disc->source.path());
    }
    if (titleSets > 0 && !anyReadable)
        throw ifo::Error(kNoReadableTitleSet + unreadable + kUnreadableReason + firstReason,
                         unreadableFile);
    if (disc->source.isImage()) state.appendLog(imageFilesRead(*disc));

    // An absent or unreadable title set ranks 0, below any movie.
    const auto longest = std::max_element(
        disc->titleSets.begin(), disc->titleSets.end(),
        [](const auto& a, const auto& b) { return a.longestRank < b.longestRank; });
    state.appendLog("");
    if (longest == disc->titleSets.end() || longest->longestRank == 0) {
        state.appendLog(kNoMovieFound);
        state.setDisc(std::move(disc));
        return;
    }
    const auto ties =
        std::count_if(disc->titleSets.begin(), disc->titleSets.end(),
                      [&](const auto& s) { return s.longestRank == longest->longestRank; });
    if (ties > 1) state.appendLog(kTieNote);
    disc->movie = longest->number;
    const std::string movie = ifo::titleSetIfoName(disc->movie);
    state.appendLog("VTS сет с фильмом: " + movie.substr(4, 2));

    const int number = disc->movie;
    state.setDisc(std::move(disc));
    loadTitleSet(state, number);
    state.setScanComplete(true);
}

}  // namespace editing
