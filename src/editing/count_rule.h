#pragma once

#include <functional>
#include <string>

#include "editing/editor_state.h"

namespace editing {

using MessageHook = std::function<void(const std::string& message)>;

inline const std::string kCountPrompt = "Введите число звуковых дорожек: от 1 до 8";

// The count field's change event: a number N from 1 to 8 enables exactly lists 1 … N; 0 disables
// them all when the chosen title set declares no audio stream; another number changes nothing;
// a text that is no number shows kCountPrompt through `showMessage`.
// True when the chosen title set of the scanned disc declares no audio stream.
bool titleSetWithoutAudio(const EditorState& state);

// Audio list k as the windows show it: a stream beyond the count that the chosen title set's
// tables now hold (one a write dropped) as a scan of the disc would show it, nothing of it read
// and no chain playing it; any other list as it is.
StreamList shownList(const EditorState& state, int k);

void applyCountRule(EditorState& state, const MessageHook& showMessage);

}  // namespace editing
