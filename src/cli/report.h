#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "editing/editor_state.h"
#include "editing/stream_order.h"
#include "media/probe.h"

namespace cli {

struct Outcome {
    bool written = false;
    bool changed = false;  // the write changed bytes; false when nothing needed writing
    bool undone = false;
    bool restored = false;  // damaged information files were restored from their backups
    // The undo found an interrupted write: rolling it back was the undo.
    bool recovered = false;
    std::optional<std::string> error;
    std::optional<std::string> errorFile;
    std::optional<std::string> errorCode;     // the error's stable word: busy, stale, io, …
    std::optional<std::string> hint;          // advice under the message
    std::optional<media::ProbeResult> probe;  // with --probe
    editing::PlayerStarts starts;             // what a player starts the title set with
};

// The state as readable lines in the program's own texts.
void printPlain(std::ostream& out, const editing::EditorState& state, const Outcome& outcome);
// The state as one JSON object.
void printJson(std::ostream& out, const editing::EditorState& state, const Outcome& outcome);

}  // namespace cli
