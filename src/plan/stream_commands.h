#pragma once

#include <string>
#include <vector>

#include "editing/stream_order.h"
#include "editing/write.h"
#include "txn/transaction.h"

namespace plan {

// At most this many refused commands are named; the rest are counted.
constexpr int kNamedRefusals = 10;

// What a new order of the streams changes in the disc's commands, taken as one program: the
// title set's title and menu chains, the Video Manager's first-play and menu chains (pre-,
// post- and cell commands; their backups alike), and the buttons of every navigation pack the
// VOBU address maps name. A general register carries stream numbers when some command selects
// a stream from it or stores SPRM 1 or SPRM 2 in it; the numbers stored into it and compared
// with it are remapped like the streams. With a default chosen, the selections that run on
// every way into the title (the pre-commands of first play, of the title menu and the root
// menu, and of the title's entry chain, before any Goto, Break or link) select the new first
// stream. Each navigation pack is read once.
struct CommandPlan {
    std::vector<txn::Patch> information;  // of the four information files
    std::vector<editing::VobPatch> buttons;
    int programCommands = 0;  // of the title set's and the Video Manager's files, not backups
    int buttonCommands = 0;
};

// Throws txn::WriteRefused naming every command that cannot be remapped exactly (ten of them,
// then how many more), a Video Manager's command that would change on a disc of several title
// sets, or a VOB the maps need that the disc lacks; ifo::Error for a map or pack that leads
// outside its file.
CommandPlan planStreamCommands(const editing::StreamOrder& order, const editing::WriteInput& input,
                               const editing::TitleSetVobs& vobs);

}  // namespace plan
