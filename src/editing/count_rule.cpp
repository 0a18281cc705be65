#include "editing/count_rule.h"

#include "catalog/conversions.h"
#include "ifo/checked_bytes.h"
#include "ifo/layout.h"

namespace editing {

bool titleSetWithoutAudio(const EditorState& state) {
    const ScannedTitleSet* set = state.disc() ? state.disc()->titleSet(state.titleSet()) : nullptr;
    return set && set->declaredAudio == 0;
}

bool beyondStoredCount(const EditorState& state, int k) {
    const ScannedTitleSet* set = state.disc() ? state.disc()->titleSet(state.titleSet()) : nullptr;
    if (!set) return false;
    const ifo::CheckedBytes vts(set->readBytes(), state.disc()->source.displayPath(set->ifo.name));
    return k > vts.u16(ifo::kVtsAudioCount);
}

void applyCountRule(EditorState& state, const MessageHook& showMessage) {
    int count;
    try {
        count = catalog::StrToInt(state.countText());
    } catch (const catalog::ConversionError&) {
        if (showMessage) showMessage(kCountPrompt);
        return;
    }
    const bool silent = count == 0 && titleSetWithoutAudio(state);
    if ((count < 1 && !silent) || count > EditorState::kLists) return;
    for (int k = 1; k <= EditorState::kLists; ++k) state.setListEnabled(k, k <= count);
}

}  // namespace editing
