#pragma once

#include <cstdint>
#include <vector>

#include "ifo/checked_bytes.h"
#include "ifo/layout.h"

// Header only: the media room's decoding module, which links no editing core, needs it too.
namespace ifo {

// The fields of a subpicture control entry, each naming a subpicture stream of the VOBs.
enum class SubpictureField { kNarrow, kWide, kLetterbox, kPanScan };

struct FieldStream {
    SubpictureField field;
    int vobStream;  // 0 … 31
};

// What a player shows of an entry: on 4:3 video its 4:3 field; on 16:9 its wide, letterbox
// and pan-scan fields, as libdvdnav maps them by the display mode, the wide one first (what
// a 16:9 set shows).
inline std::vector<FieldStream> subpictureFields(std::uint32_t entry, bool wideVideo) {
    const auto stream = [entry](int shift) {
        return static_cast<int>((entry >> shift) & kSubpictureVobStreamMask);
    };
    if (!wideVideo) return {{SubpictureField::kNarrow, stream(kSubpictureVobStreamShift)}};
    return {{SubpictureField::kWide, stream(kSubpictureWideShift)},
            {SubpictureField::kLetterbox, stream(kSubpictureLetterboxShift)},
            {SubpictureField::kPanScan, stream(kSubpicturePanScanShift)}};
}

// Whether the title set's video is 16:9, as its video attributes say.
inline bool wideVideo(const CheckedBytes& vts) {
    return ((vts.u8(kVtsVideoAttributes) >> kVideoAspectShift) & kVideoAspectMask) ==
           kVideoAspectWide;
}

}  // namespace ifo
