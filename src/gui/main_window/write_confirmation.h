#pragma once

#include <QString>

#include "editing/editor_state.h"
#include "editing/write_summary.h"
#include "media/probe.h"

class QWidget;

namespace gui {

// Before a write whose counts make players lose declared streams: the question that names
// them, with what the VOBs hold of each when `probe` (the title set's findings) is given.
// Empty when the write loses nothing.
QString lostStreamsQuestion(const editing::EditorState& state, const editing::WriteSummary& summary,
                            const media::ProbeResult* probe);

// Asks that question, when there is one; true to write.
bool confirmLostStreams(QWidget* parent, const editing::EditorState& state,
                        const media::ProbeResult* probe);

// After a scan that found damaged information files with sound backups (`restored`, as
// editing::restoredText names them): true to copy the backups over them.
bool confirmRestoreFromBackups(QWidget* parent, const std::string& restored, int files);

// Before the program ends with edits that no write stored: true to end it all the same.
bool confirmQuitUnwritten(QWidget* parent, const editing::EditorState& state);

}  // namespace gui
