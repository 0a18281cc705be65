/*
 * Restores damaged information files from their sound backups in one journaled commit.
 * restorableFiles picks the files: the Video Manager's first, then each title set the disc
 * returns. restoredText joins their names for the message. restoreFromBackups refuses before
 * opening anything when there is no scan, nothing to restore, or a length change inside an image.
 * It then reopens the disc and checks that both files still hold the scanned bytes. Finally it
 * turns each backup into a patch and, when the lengths differ, a resize, and commits them with an
 * undo record.
 */
#include "editing/restore_backup.h"

#include <algorithm>

#include "editing/disc_files.h"
#include "editing/disc_place.h"
#include "editing/refusal_codes.h"
#include "editing/write.h"
#include "txn/changes.h"
#include "txn/refusal.h"
#include "txn/transaction.h"
#include "txn/undo_store.h"

namespace editing {

namespace {

void addRestorable(std::vector<Restorable>& files, const ifo::DiscSource& source,
                   const ScannedFile& file, const std::string& damage,
                   const ScannedBackup& backup) {
    // Skipped when the file is undamaged, has no backup, or its backup failed its own check.
    if (damage.empty() || !backup.file || !backup.fault.empty()) return;
    // The pointers point into the scanned disc, so a Restorable is valid only while that
    // ScannedDisc lives.
    files.push_back({&file, &*backup.file, source.displayPath(file.name), backup.path});
}

}  // namespace

std::vector<Restorable> restorableFiles(const EditorState& state) {
    std::vector<Restorable> files;
    const ScannedDisc* disc = state.disc().get();
    if (!disc) return files;
    addRestorable(files, disc->source, disc->vmg, disc->vmgDamage, disc->vmgBackup);
    for (const ScannedTitleSet& set : disc->titleSets) {
        // Title sets that disc->titleSet does not return are left out.
        if (disc->titleSet(set.number))
            addRestorable(files, disc->source, set.ifo, set.damage, set.backup);
    }
    return files;
}

std::string restoredText(const std::vector<Restorable>& files) {
    std::string text;
    for (const Restorable& r : files) {
        if (!text.empty()) text += ", ";
        text += ifo::entryName(r.path) + " (из " + ifo::entryName(r.backupPath) + ")";
    }
    return text;
}

std::vector<std::string> restoreFromBackups(const EditorState& state) {
    if (!state.disc()) throw txn::WriteRefused(code::kNoMovie, kRefuseNoMovie);
    const std::vector<Restorable> files = restorableFiles(state);
    if (files.empty())
        throw txn::WriteRefused(code::kNothingToRestore, kNothingToRestore,
                                state.disc()->source.path());
    // A file inside an image cannot change its length: its extent is the image's.
    for (const Restorable& r : files) {
        // A folder's file may change length. Inside an image a restore goes ahead only when both
        // lengths are equal, and any difference refuses the whole restore.
        if (r.sameSize() || !state.disc()->source.isImage()) continue;
        throw txn::WriteRefused(
            code::kRestoreSize,
            ifo::entryName(r.path) + kRestoreSizeDiffers + ifo::entryName(r.backupPath) +
                " (байт: " + std::to_string(r.file->bytes.size()) + " и " +
                std::to_string(r.backup->bytes.size()) + ")" + kRestoreSizeDiffersEnd,
            r.path);
    }

    // Reopens the disc from its path, and the members below are resolved against this fresh
    // source.
    const ifo::DiscSource source = openDisc(state.storage(), state.disc()->source.path());
    txn::UndoStore store(state.storage(), state.undoRoot());
    txn::Session session = openWritable(state.storage(), placeOf(source), &store);
    // Warnings from a recovery the session performed come first in the result.
    std::vector<std::string> warnings = session.recoveryWarnings();

    std::vector<txn::Member> members;
    std::vector<ifo::Bytes> contents;
    std::vector<txn::Patch> patches;
    std::vector<txn::Resize> resizes;
    for (const Restorable& r : files) {
        // Both must hold exactly what the scan read: the backup as the scan found it sound,
        // the file as the undo record will put it back.
        const txn::Member file = memberOf(source, r.file->name);
        const txn::Member backup = memberOf(source, r.backup->name);
        ifo::Bytes now = session.read(file);
        // The refusal names the file when the file itself changed, otherwise the backup.
        if (now != r.file->bytes || session.read(backup) != r.backup->bytes) {
            throw txn::WriteRefused(txn::code::kStale, txn::kRefuseStale,
                                    now != r.file->bytes ? r.path : r.backupPath);
        }
        // The backup's bytes over the file's, up to the shorter; beyond it, the backup's rest
        // or the damaged file's, which the undo record keeps.
        const ifo::Bytes& backupBytes = r.backup->bytes;
        // With a 10240-byte file and an 8192-byte backup, the patch writes the backup's 8192 bytes
        // at 0. The resize then sets the length to 8192 and carries the file's last 2048 bytes.
        // With a 12288-byte backup, the patch writes the first 10240 bytes and the resize carries
        // the backup's last 2048.
        const std::size_t shorter = std::min(now.size(), backupBytes.size());
        // The member index is members.size() before the push below, so patch, resize, member and
        // contents all share one index.
        patches.push_back(
            {members.size(), 0,
             ifo::Bytes(backupBytes.begin(), backupBytes.begin() + static_cast<long>(shorter))});
        if (!r.sameSize()) {
            const ifo::Bytes& longer = now.size() > shorter ? now : backupBytes;
            resizes.push_back(
                {static_cast<std::uint32_t>(members.size()), backupBytes.size(),
                 ifo::Bytes(longer.begin() + static_cast<long>(shorter), longer.end())});
        }
        members.push_back(file);
        // The bytes read in the session, which the change reader uses as the bytes each patch
        // replaces.
        contents.push_back(std::move(now));
    }
    const std::vector<txn::Change> changes =
        txn::changesOf(patches, [&](std::size_t member, std::uint64_t position, std::size_t count) {
            const auto from = contents[member].begin() + static_cast<long>(position);
            return ifo::Bytes(from, from + static_cast<long>(count));
        });
    // One commit for all files, with the undo record stored under the disc's canonical name and
    // the resizes applied.
    const txn::Committed committed = session.commit(
        members, changes, &store, txn::UndoStore::canonicalDisc(source.path()), resizes);
    // The commit's warnings follow the recovery's.
    warnings.insert(warnings.end(), committed.warnings.begin(), committed.warnings.end());
    return warnings;
}

}  // namespace editing
