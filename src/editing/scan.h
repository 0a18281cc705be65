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
// Followed by the image's files that the scan read.
inline const std::string kImageFilesRead = "Образ диска: прочитаны ";
// Followed by the backup's name.
inline const std::string kBackupAbsent =
    "Резервной копии нет, запись изменит только основной файл: ";
// Between the damaged file's name and its backup's.
inline const std::string kReadFromBackup = " повреждён; прочитана его резервная копия ";
inline const std::string kNoSuchTitleSet = "На диске нет VTS сета с номером ";
// Followed by "NN": a declared title set whose information file is not on the disc.
inline const std::string kTitleSetAbsent = "Файлов этого VTS сета нет на диске: ";
// Followed by the names looked for.
inline const std::string kNoTitleSetFiles = "На диске нет ни одного VTS сета: не найдены файлы ";

// "VTS set 02: файлов нет, пропущен": the log's line (and warning) for an absent title set.
std::string absentTitleSetLine(int number);

// Finds the movie title set of the folder or image that `askFolder` chooses and loads its streams
// into `state`. A declared title set whose information file is absent is skipped with a
// warning, and the movie is chosen among the others; a disc with none present is refused. A failing
// step throws (ifo::Error and its kinds, catalog::ConversionError) and leaves `state` as far as the
// scan got.
void scanDisc(EditorState& state, const FolderAsker& askFolder);

// Loads title set `number` of the scanned disc into the lists, as the scan loads the movie:
// its streams, and its count through the count rule.
void loadTitleSet(EditorState& state, int number);

}  // namespace editing
