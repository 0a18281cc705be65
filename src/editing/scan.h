#pragma once

#include <functional>
#include <optional>
#include <string>

#include "editing/editor_state.h"

namespace editing {

// Asks the user for the DVD folder or image file: its path, or nothing when the user cancelled.
using FolderAsker = std::function<std::optional<std::string>()>;

inline const std::string kNoMovieFound = "VTS сет с фильмом не найден";
inline const std::string kTieNote = "Несколько VTS сетов одинаковой длительности, выбран первый";
inline const std::string kCopyReadOnlyDisc =
    "Файлы диска можно прочитать, но нельзя изменить здесь: сначала скопируйте папку VIDEO_TS в "
    "папку, доступную для записи, и укажите копию";
inline const std::string kCopyReadOnlyImage =
    "Образ диска можно прочитать, но нельзя изменить здесь: сначала скопируйте образ в папку, "
    "доступную для записи, и укажите копию";
// Followed by the image's files that the scan read.
inline const std::string kImageFilesRead = "Образ диска: прочитаны ";
// Followed by the backup's name.
inline const std::string kBackupAbsent =
    "Резервной копии нет, запись изменит только основной файл: ";
// Between the damaged file's name and its backup's.
inline const std::string kReadFromBackup = " повреждён; прочитана его резервная копия ";
inline const std::string kNoSuchTitleSet = "На диске нет VTS сета с номером ";

// Finds the movie title set of the folder or image that `askFolder` chooses and loads its streams
// into `state`. A failing step throws (ifo::Error and its kinds, catalog::ConversionError) and
// leaves `state` as far as the scan got.
void scanDisc(EditorState& state, const FolderAsker& askFolder);

// Loads title set `number` of the scanned disc into the lists, as the scan loads the movie:
// its streams, and its count through the count rule.
void loadTitleSet(EditorState& state, int number);

}  // namespace editing
