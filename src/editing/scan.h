#pragma once

#include <functional>
#include <optional>
#include <string>

#include "editing/editor_state.h"

namespace editing {

// Asks the user for the DVD folder: its path, or nothing when the user cancelled.
using FolderAsker = std::function<std::optional<std::string>()>;

inline const std::string kNoMovieFound = "VTS сет с фильмом не найден";
inline const std::string kTieNote = "Несколько VTS сетов одинаковой длительности, выбран первый";

// Finds the movie title set of the folder that `askFolder` chooses and loads its audio
// streams into `state`. A failing step throws (ifo::IoError, ConversionError) and leaves
// `state` as far as the scan got.
void scanDisc(EditorState& state, const FolderAsker& askFolder);

}  // namespace editing
