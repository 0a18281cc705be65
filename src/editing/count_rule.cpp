/*
 * Applies the audio count field to the editor state's lists and decides how a disabled list is
 * shown. It reads the chosen title set's declared audio and the audio count stored in its table.
 */
#include "editing/count_rule.h"

#include "catalog/conversions.h"
#include "ifo/checked_bytes.h"
#include "ifo/layout.h"

namespace editing {

bool titleSetWithoutAudio(const EditorState& state) {
    const ScannedTitleSet* set = state.disc() ? state.disc()->titleSet(state.titleSet()) : nullptr;
    return set && set->declaredAudio == 0;
}

StreamList shownList(const EditorState& state, int k) {
    const StreamList& list = state.list(k);
    const ScannedTitleSet* set = state.disc() ? state.disc()->titleSet(state.titleSet()) : nullptr;
    if (list.enabled || !set) return list;
    // Only a disabled list of a scanned title set reaches this read of the title set's table; a k
    // within its audio count is shown as it is.
    const ifo::CheckedBytes vts(set->readBytes(), state.disc()->source.displayPath(set->ifo.name));
    if (k <= vts.u16(ifo::kVtsAudioCount)) return list;
    // Past that count only the scanned number is kept, for example k 5 when the table holds 4.
    StreamList dropped;
    dropped.from = k;
    return dropped;
}

void applyCountRule(EditorState& state, const MessageHook& showMessage) {
    int count;
    try {
        count = catalog::StrToInt(state.countText());
    } catch (const catalog::ConversionError&) {
        if (showMessage) showMessage(kCountPrompt);
        return;
    }
    // "3" enables lists 1 to 3 and disables the rest. "0" disables all of them only for a set
    // without audio. "9" or "-1" changes nothing.
    const bool silent = count == 0 && titleSetWithoutAudio(state);
    if ((count < 1 && !silent) || count > EditorState::kLists) return;
    for (int k = 1; k <= EditorState::kLists; ++k) state.setListEnabled(k, k <= count);
}

}  // namespace editing
