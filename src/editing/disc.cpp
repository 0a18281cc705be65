#include "editing/disc.h"

#include "catalog/conversions.h"

namespace editing {

std::string timeText(const ifo::PlaybackTime& time) {
    // A BCD byte shows as its two digits; the leading zero of the hours is dropped.
    std::string hoursText = catalog::byteToHex(time.hours);
    if (hoursText[0] == '0') hoursText.erase(0, 1);
    return hoursText + ":" + catalog::byteToHex(time.minutes) + ":" +
           catalog::byteToHex(time.seconds);
}

const ScannedTitleSet* ScannedDisc::titleSet(int number) const {
    for (const ScannedTitleSet& set : titleSets) {
        if (set.number == number) return set.present && set.unreadable.empty() ? &set : nullptr;
    }
    return nullptr;
}

}  // namespace editing
