#pragma once

#include <string>

#include "media/probe.h"

namespace media {

// What the VOBs hold for an entry, as the streams window and trovik-cli show it:
// "есть в VOB: 1234 пакета, AC-3 5.1 48 кГц", "нет в VOB", "в VOB другое: MPEG-1 2.0 48 кГц".
std::string audioFindingText(const ProbedAudio& audio);
// "40 картинок, из них 2 принудительные", "1 картинка, принудительных нет", or "нет в VOB".
std::string subtitleFindingText(const ProbedSubtitle& subtitle);
// The same, on 16:9 video led by the fields that show the stream: "широкий и пан-скан, поток
// VOB 0x20: 2 картинки, принудительных нет".
std::string subtitleEntryText(const ProbedSubtitle& subtitle);
// For a list: the text of the entry its stream number plays, "нет в VOB" without one; of
// each, "; " between them, for a 16:9 subtitle shown from several.
std::string audioListText(const ProbeResult& result, int k);
std::string subtitleListText(const ProbeResult& result, int k);
// "Поток VOB 0x81, не объявлен: есть в VOB: …" for a stream that nothing declares.
std::string undeclaredAudioText(const ProbedAudio& audio);
std::string undeclaredSubtitleText(const ProbedSubtitle& subtitle);

}  // namespace media
