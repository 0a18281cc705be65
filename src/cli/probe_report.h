#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

#include "editing/editor_state.h"
#include "media/probe.h"

namespace cli {

// Probes the VOBs of the title set the lists describe; the progress goes to `err` only when
// stderr is a terminal.
media::ProbeResult probeChosenTitleSet(const editing::EditorState& state, std::ostream& err);

// The "probe" object of the JSON report.
nlohmann::json probeJson(const media::ProbeResult& result);
// Whether stream k (1 …) of the lists is in the VOBs: null without a probe.
nlohmann::json audioInVob(const std::optional<media::ProbeResult>& result, int k);
nlohmann::json subtitleInVob(const std::optional<media::ProbeResult>& result, int k);
// The probe's lines of the plain report.
void printProbePlain(std::ostream& out, const media::ProbeResult& result);

}  // namespace cli
