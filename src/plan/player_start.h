#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ifo/checked_bytes.h"
#include "ifo/disc_source.h"

namespace plan {

// The streams a title of the title set starts with, by their number in its tables (1 …): no
// subtitle when none is shown.
struct StartStreams {
    int audio = 0;
    std::optional<int> subtitle;
    bool operator==(const StartStreams&) const = default;
};

// What a player starts the title set's first title with, played from First Play with
// libdvdnav as players are: pressing only the highlighted button of each menu, skipping stills
// and waits. None when the play reaches no title of the set, or the disc cannot be played.
// `vmg`: the Video Manager's information file, whose title table tells the titles' sets.
std::optional<StartStreams> playerStart(const ifo::DiscSource& source, const ifo::CheckedBytes& vmg,
                                        int titleSet);

// The same for the disc as it would be with the bytes of `patched` files (named as the disc
// spells them) in place of theirs; the files themselves are left as they are. None for an image.
std::optional<StartStreams> playerStart(const ifo::DiscSource& source, const ifo::CheckedBytes& vmg,
                                        int titleSet,
                                        const std::map<std::string, ifo::Bytes>& patched);

// "звуковая дорожка 2, субтитры 1" / "звуковая дорожка 2, без субтитров".
std::string startText(const StartStreams& start);

}  // namespace plan
