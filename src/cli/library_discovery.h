#pragma once

#include <string>
#include <vector>

namespace cli {

// What the library walk found at a path.
struct FoundDisc {
    enum Kind {
        kFolder,      // a DVD-Video folder: the one holding VIDEO_TS.IFO
        kImage,       // a file whose content is an ISO 9660 or UDF image
        kNotAnImage,  // named as an image, but its content is none
        kUnreadable,  // a folder the walk could not list
    };
    std::string path;
    Kind kind = kFolder;
    std::string error;  // for kUnreadable
};

// True when the file at `path` holds an ISO 9660 or UDF volume descriptor where images keep
// their first one (sector 16). Follows no link.
bool looksLikeImage(const std::string& path);

// Every disc under `root` (and `root` itself when it is one), depth first, each folder's
// entries in the byte order of their names: folders holding VIDEO_TS.IFO, folders holding a
// VIDEO_TS folder (found as that folder), and image files. Symbolic links are not followed,
// and nothing inside a disc is looked at.
std::vector<FoundDisc> findDiscs(const std::string& root);

}  // namespace cli
