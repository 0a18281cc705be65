#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editing/editor_state.h"
#include "editing/write.h"
#include "ifo/checked_bytes.h"
#include "ifo/disc_source.h"
#include "ifo/vm_command.h"
#include "plan/player_start.h"

namespace editing {

// Followed by why and where: the file is the error's.
inline const std::string kRefuseReorder =
    "Порядок дорожек нельзя изменить: выбор дорожки на диске нельзя пересчитать точно, ничего "
    "не записано (языки можно записать, не меняя порядок дорожек). Причина: ";
inline const std::string kVmgSelectsStreams =
    "команда меню диска (VIDEO_TS) выбирает дорожку, а на диске несколько VTS сетов: неясно, "
    "к какому из них она относится";
// Followed by why and where, as kRefuseReorder.
inline const std::string kRefuseHiddenStart =
    "Фильм нельзя начать без субтитров: как диск выбирает субтитры при старте, нельзя изменить "
    "точно, ничего не записано. Причина: ";
inline const std::string kHiddenStartUnfollowed =
    "дорожку субтитров при старте выбирает регистр, в который на пути к фильму не записывается "
    "число";
inline const std::string kHiddenStartCompared =
    "команда сравнивает дорожку субтитров так, что без показа субтитров сравнение может выйти "
    "иначе";
inline const std::string kRefuseReorderVob =
    "Порядок дорожек нельзя изменить: на диске нет файлов VOB, на которые указывает карта "
    "VOBU, ничего не записано. Файлы: ";

// The streams' new order: for each position (1 …) the number the stream had as scanned, and
// whether a default was chosen. Empty for a kind whose order stays. `subpictureHidden`: the
// title starts with no subtitle shown, the start selection's display flag turned off.
struct StreamOrder {
    std::vector<int> audioFrom;
    std::vector<int> subpictureFrom;
    bool audioDefault = false;
    bool subpictureDefault = false;
    bool subpictureHidden = false;
    bool any() const { return !audioFrom.empty() || !subpictureFrom.empty() || subpictureHidden; }
    bool operator==(const StreamOrder&) const = default;
    // The new number (0-based) of each old one (0-based).
    ifo::StreamRenumbering renumbering() const;
};
StreamOrder streamOrderOf(const EditorState& state);

// A VOB file of the title set as the plan reads it: only the navigation packs' sectors.
struct VobFile {
    std::string name;  // as the disc spells it
    std::string path;  // as messages name it
    std::uint64_t size = 0;
    std::function<ifo::Bytes(std::uint64_t position, std::size_t count)> read;
};
struct TitleSetVobs {
    std::optional<VobFile> videoManager;  // VIDEO_TS.VOB, the disc's menus
    std::optional<VobFile> menu;          // VTS_nn_0.VOB
    std::vector<VobFile> titles;          // VTS_nn_1.VOB, VTS_nn_2.VOB, … as long as they follow
};
// The title set's VOB files on `source`, each read on demand through `storage`.
TitleSetVobs titleSetVobs(txn::Storage& storage, const ifo::DiscSource& source, int titleSet);

inline const std::string kRefuseBackupCommands =
    "Команды программ в резервной копии лежат не там же, где в основном файле; порядок дорожек "
    "не записывается";

struct VobPatch {
    std::string file;  // the VOB's name as the disc spells it
    std::uint64_t position;
    ifo::Bytes bytes;
    bool operator==(const VobPatch&) const = default;
};

// What renumbering the streams changes: in the four information files, the attribute tables
// (and the Video Manager's copy of them), the title chains' stream control tables and the
// commands; in the VOBs, the button commands (as plan::planStreamCommands). `programCommands`
// counts the commands of the title set's and the Video Manager's files, not their backups.
struct OrderPlan {
    std::vector<txn::Patch> information;
    std::vector<VobPatch> buttons;
    int programCommands = 0;
    int buttonCommands = 0;
};
OrderPlan planStreamOrder(const StreamOrder& order, const WriteInput& input, int titleSet,
                          const TitleSetVobs& vobs);

// The scanned files as a plan reads them, the backups standing in for themselves.
WriteInput scannedInput(const ScannedDisc& disc, const ScannedTitleSet& set);

// "Команд выбора дорожки будет исправлено: N в программах, M в кнопках меню".
std::string remapLine(int programCommands, int buttonCommands);

// What a player starts the chosen title set with (played with libdvdnav, where the VOBs are
// there): the disc as it is, and, when the order changes, as the order's write would leave it
// (numbers in the new order). Reads the VOBs; touches no state.
struct PlayerStarts {
    std::optional<plan::StartStreams> now;
    std::optional<plan::StartStreams> planned;
    // The planned start is the same streams as now: the write would not change it.
    bool unchanged = false;
};
PlayerStarts playerStarts(txn::Storage& storage, const StreamOrder& order, const ScannedDisc& disc,
                          int titleSet);
// "Плеер начнёт с: …", "После записи плеер начнёт с: …", and whether the write changes that.
std::vector<std::string> playerStartLines(const PlayerStarts& starts);

// Makes the state's title start with no subtitle shown (EditorState::hideSubtitleAtStart),
// where the disc's commands select a shown one on the way into the title: true then. False,
// the state left as it was, when the start already shows none. Reads the VOBs' navigation
// packs; throws txn::WriteRefused where the start's subtitle cannot be turned off exactly.
bool startWithoutSubtitle(EditorState& state);

// The line the log shows for `order` on title set `titleSet` of the scanned disc: what the
// write will remap, or why it would refuse. Empty when the order stays. Reads the VOBs'
// navigation packs through `storage`; touches no state, so it may run on a thread of its own.
std::string describeStreamOrder(txn::Storage& storage, const StreamOrder& order,
                                const ScannedDisc& disc, int titleSet);
// The same for the state's order.
std::string describeStreamOrder(const EditorState& state);

}  // namespace editing
