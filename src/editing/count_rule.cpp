#include "editing/count_rule.h"

#include "catalog/conversions.h"

namespace editing {

void applyCountRule(EditorState& state, const MessageHook& showMessage) {
    int count;
    try {
        count = catalog::StrToInt(state.countText());
    } catch (const catalog::ConversionError&) {
        if (showMessage) showMessage(kCountPrompt);
        return;
    }
    if (count < 1 || count > EditorState::kLists) return;
    for (int k = 1; k <= EditorState::kLists; ++k) state.setListEnabled(k, k <= count);
}

}  // namespace editing
