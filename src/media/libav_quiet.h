#pragma once

namespace media {

// libavcodec's own messages off: a stream read from inside a VOBU starts mid-frame, which
// it reports on stderr; what matters reaches the log as counts of what was skipped.
void quietLibav();

}  // namespace media
