/*
 * Sets libav's log level to quiet once, however many threads call it.
 */
#include "media/libav_quiet.h"

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>

namespace media {

void quietLibav() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

}  // namespace media
