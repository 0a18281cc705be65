#pragma once

#include <string>
#include <vector>

#include "editing/editor_state.h"

namespace editing {

inline const std::string kNothingToRestore =
    "На диске нет повреждённых информационных файлов с целой резервной копией: восстанавливать "
    "нечего";
// Between the file's name and its backup's, followed by the two sizes.
inline const std::string kRestoreSizeDiffers = " и его резервная копия ";
inline const std::string kRestoreSizeDiffersEnd =
    " разной длины, а длину файла внутри образа запись изменить не может. Скопируйте "
    "файлы образа в папку и укажите её: там файл будет восстановлен из резервной копии";
// Followed by "VTS_01_0.IFO (из VTS_01_0.BUP)", one for each file.
inline const std::string kRestored = "Восстановлено из резервной копии: ";

// A damaged information file whose backup the scan found sound: what a restore copies over it.
struct Restorable {
    const ScannedFile* file;
    const ScannedFile* backup;
    std::string path;        // the damaged file, as messages name it
    std::string backupPath;  // its backup, as messages name it
    bool sameSize() const { return file->bytes.size() == backup->bytes.size(); }
};

// The scanned disc's damaged information files that have a sound backup, the Video Manager's
// first; none when nothing is scanned.
std::vector<Restorable> restorableFiles(const EditorState& state);

// "VTS_01_0.IFO (из VTS_01_0.BUP), VIDEO_TS.IFO (из VIDEO_TS.BUP)".
std::string restoredText(const std::vector<Restorable>& files);

// Copies each restorable file's backup over it, byte for byte, as one write: through the
// journal, with an undo record that the ordinary undo puts back, the file's length made the
// backup's. Refused, writing nothing, when there is nothing to restore, when a file inside an
// image and its backup differ in length, or when either no longer holds what the scan read. The
// state's scan is stale afterwards. Returns the warnings of the commit (and of a recovery it
// found).
std::vector<std::string> restoreFromBackups(const EditorState& state);

}  // namespace editing
