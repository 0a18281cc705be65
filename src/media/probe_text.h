#pragma once

#include <string>

#include "media/probe.h"

namespace media {

// What the VOBs hold for an entry, as the streams window and trovik-cli show it:
// "есть в VOB: 1234 пакетов, AC-3 5.1 48 кГц", "нет в VOB", "в VOB другое: MPEG-1 2.0 48 кГц".
std::string audioFindingText(const ProbedAudio& audio);
// "40 картинок, из них принудительных 2", or "нет в VOB".
std::string subtitleFindingText(const ProbedSubtitle& subtitle);
// For a list: the text of the entry its stream number plays, "нет в VOB" without one.
std::string audioListText(const ProbeResult& result, int k);
std::string subtitleListText(const ProbeResult& result, int k);
// "Поток VOB 0x81, не объявлен: есть в VOB: …" for a stream that nothing declares.
std::string undeclaredAudioText(const ProbedAudio& audio);
std::string undeclaredSubtitleText(const ProbedSubtitle& subtitle);

}  // namespace media
