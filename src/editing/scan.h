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

// After "VTS сет NN", followed by the reason: a title set skipped because neither its
// information file nor its backup reads.
inline const std::string kTitleSetUnreadable =
    " пропущен: его информационный файл повреждён, а целой резервной копии нет. Возьмите файлы "
    "этого VTS сета из другой копии диска. Причина: ";
// Followed by the damaged files' names, kUnreadableReason and the first one's reason.
inline const std::string kNoReadableTitleSet =
    "На диске нет ни одного читаемого VTS сета: повреждены или отсутствуют все их "
    "информационные файлы и резервные копии. Повреждены: ";
inline const std::string kUnreadableReason = ". Причина: ";

// "VTS set 02: файлов нет, пропущен": the log's line (and warning) for an absent title set.
std::string absentTitleSetLine(int number);
// "VTS set 02: файл VTS_02_0.IFO повреждён, резервной копии нет, пропущен. Причина: …": the
// line (and warning) for a title set skipped as unreadable.
std::string unreadableTitleSetLine(const ScannedTitleSet& set);

// Finds the movie title set of the folder or image that `askFolder` chooses and loads its streams
// into `state`. A declared title set whose information file is absent, or damaged without a
// sound backup, is skipped with a warning, and the movie is chosen among the others; a disc with
// none readable is refused, and so is a damaged Video Manager without a sound backup. A failing
// step throws (ifo::Error and its kinds, catalog::ConversionError) and leaves `state` as far as the
// scan got.
void scanDisc(EditorState& state, const FolderAsker& askFolder);

// Loads title set `number` of the scanned disc into the lists, as the scan loads the movie:
// its streams, and its count through the count rule.
void loadTitleSet(EditorState& state, int number);

}  // namespace editing
