#pragma once

#include <array>
#include <string>
#include <vector>

#include "editing/editor_state.h"
#include "txn/changes.h"
#include "txn/refusal.h"

namespace editing {

inline const std::string kRefuseNoMovie =
    "VTS сет с фильмом не выбран: сначала укажите папку с DVD фильмом";
inline const std::string kRefuseCount =
    "Количество реальных звуковых дорожек должно быть от 1 до 8";
// Followed by the count.
inline const std::string kRefuseLists =
    "Доступные языковые списки не совпадают с количеством звуковых дорожек: должны быть "
    "доступны ровно дорожки с 1 по ";
// Followed by the number of streams the title set has.
inline const std::string kRefuseBeyondPlayed =
    "В этом VTS сете нет столько звуковых дорожек: прописано и воспроизводится не больше ";
inline const std::string kRefuseSubtitleCount =
    "Количество реальных дорожек субтитров должно быть от 0 до 32 и не больше, чем их есть "
    "в VTS сете";
// Followed by the backup's name.
inline const std::string kRefuseDamaged =
    "Информационный файл повреждён, а его резервная копия цела: запись в повреждённый файл "
    "разошлась бы с копией ещё больше. Сначала восстановите файл из копии: укажите папку ещё раз "
    "и согласитесь скопировать её (в trovik-cli: --restore-from-backup), а если длины файлов "
    "разные, скопируйте её сами. Копия: ";
// Followed by the reason.
inline const std::string kRefuseBackup =
    "Резервная копия информационного файла не читается или не является информационным файлом "
    "того же рода; запись не выполняется. Причина: ";

// The four files of a write, in the order they are opened and written.
enum WriteFile : std::size_t { kTitleSet = 0, kTitleSetBackup = 1, kVmg = 2, kVmgBackup = 3 };
constexpr std::size_t kWriteFiles = 4;

// The files as the write found them, and what messages call them; a backup the disc lacks
// has no contents.
struct WriteInput {
    std::array<const ifo::Bytes*, kWriteFiles> contents{};
    std::array<std::string, kWriteFiles> paths;
};

// Checks the state before anything is opened; returns the audio stream count N (0 for a title
// set that declares no audio stream, whose audio the write leaves as it is).
int checkedStreamCount(const EditorState& state);

// Every patch of the write, in the order applied, each checked to lie inside its file.
// Writes nothing. Throws txn::WriteRefused or catalog::ConversionError.
std::vector<txn::Patch> planWrite(const EditorState& state, const WriteInput& input);

// The write button: stores the lists' languages, purposes and the stream counts in the four
// files, through the journal, and keeps an undo record. Afterwards the state holds the disc
// as written, so that the next write finds it unchanged. Logs what was written; false, with
// no journal and no undo record, when the disc already holds every byte of the edits.
bool writeChanges(EditorState& state);
// The same for several title sets of one scan in one write (one journal, one undo record):
// each state holds one title set's edits, and each title set is planned on the Video Manager's
// files as the title sets before it leave them, so that the bytes are those of the single
// writes one after another. Every state is left as its single write leaves it.
bool writeChanges(const std::vector<EditorState*>& states);

}  // namespace editing
