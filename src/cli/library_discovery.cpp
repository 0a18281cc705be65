/*
 * Walks the library root to list each disc under it as a FoundDisc, following no symbolic link
 * below the root. A disc is a DVD-Video folder, an image recognized by its volume descriptors, a
 * file with an image's name that is not one, or a folder that could not be listed. Each folder is
 * listed, sorted by name and checked for VIDEO_TS.IFO or a VIDEO_TS folder before its subfolders;
 * a folder that holds a disc is not descended into.
 */
#include "cli/library_discovery.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <optional>

#include "ifo/disc_source.h"
#include "ifo/layout.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// Sector 16, where both file systems start their volume descriptors: "\1CD001" for ISO 9660,
// "\0BEA01" opening UDF's volume recognition sequence.
constexpr off_t kFirstDescriptor = 16 * 2048;

// Compares names by their upper-case form, so "video_ts.ifo" and "VIDEO_TS.IFO" match.
bool sameName(const std::string& name, const std::string& wanted) {
    return ifo::upperCaseName(name) == ifo::upperCaseName(wanted);
}

bool hasImageName(const std::string& name) {
    // The size test keeps a file named just ".iso" out; "MOVIE.ISO" matches.
    return name.size() > 4 && sameName(name.substr(name.size() - 4), ".iso");
}

struct Listing {
    std::vector<fs::directory_entry> entries;  // in the byte order of their names
    std::optional<std::string> error;
};

// Lists a folder as far as it can; on an error the entries read so far are kept, but walk treats
// the whole folder as unreadable.
Listing list(const fs::path& folder) {
    Listing listing;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        listing.entries.push_back(*it);
    }
    if (error) listing.error = error.message();
    // Sorting makes the walk's order, and so the printed order, the same from run to run whatever
    // order the file system returns.
    std::sort(listing.entries.begin(), listing.entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    return listing;
}

// The link's own type, not its target's, so walk skips links; a status that cannot be read yields
// a type walk ignores.
fs::file_type typeOf(const fs::directory_entry& entry) {
    std::error_code error;
    return entry.symlink_status(error).type();
}

// The disc a folder stands for: itself when it holds VIDEO_TS.IFO, its VIDEO_TS folder when
// it holds one.
std::optional<std::string> discIn(const Listing& listing) {
    // VIDEO_TS.IFO is looked for in the whole listing first, so a folder holding both it and a
    // VIDEO_TS folder stands for itself.
    for (const fs::directory_entry& entry : listing.entries) {
        if (sameName(entry.path().filename().string(), ifo::kVmgIfo) &&
            typeOf(entry) != fs::file_type::directory) {
            return entry.path().parent_path().string();
        }
    }
    for (const fs::directory_entry& entry : listing.entries) {
        if (sameName(entry.path().filename().string(), ifo::kVideoTsFolder) &&
            typeOf(entry) == fs::file_type::directory) {
            return entry.path().string();
        }
    }
    return std::nullopt;
}

void consider(const fs::path& file, std::vector<FoundDisc>& found) {
    // Content decides first: a file of any name with the descriptors is an image, and a ".iso"
    // name without them is reported as not one; other files are ignored.
    if (looksLikeImage(file.string())) {
        found.push_back({file.string(), FoundDisc::kImage, {}});
    } else if (hasImageName(file.filename().string())) {
        found.push_back({file.string(), FoundDisc::kNotAnImage, {}});
    }
}

// Recurses depth-first into real folders only; symbolic links and special files are passed over.
void walk(const fs::path& folder, std::vector<FoundDisc>& found) {
    const Listing listing = list(folder);
    if (listing.error) {
        found.push_back({folder.string(), FoundDisc::kUnreadable, *listing.error});
        return;
    }
    if (const auto disc = discIn(listing)) {
        found.push_back({*disc, FoundDisc::kFolder, {}});
        return;
    }
    for (const fs::directory_entry& entry : listing.entries) {
        const fs::file_type type = typeOf(entry);
        if (type == fs::file_type::directory) {
            walk(entry.path(), found);
        } else if (type == fs::file_type::regular) {
            consider(entry.path(), found);
        }
    }
}

}  // namespace

bool looksLikeImage(const std::string& path) {
    // O_NOFOLLOW makes a link fail to open and so not count as an image; O_NONBLOCK keeps a FIFO
    // from blocking the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    std::array<char, 6> descriptor{};
    const bool read = ::pread(fd, descriptor.data(), descriptor.size(), kFirstDescriptor) ==
                      static_cast<ssize_t>(descriptor.size());
    ::close(fd);
    // A file shorter than the descriptor's end, or a failed read, is not an image.
    if (!read) return false;
    return std::memcmp(descriptor.data(), "\1CD001", 6) == 0 ||
           std::memcmp(descriptor.data(), "\0BEA01", 6) == 0;
}

std::vector<FoundDisc> findDiscs(const std::string& root) {
    std::vector<FoundDisc> found;
    // Made absolute and normalized again so that found paths have one form even when the caller
    // passes a relative root.
    const fs::path start = fs::absolute(root).lexically_normal();
    std::error_code error;
    // The root as given, a link too; below it no link is followed.
    const fs::file_type type = fs::status(start, error).type();
    // A root that is neither a file nor a folder, or whose status cannot be read, yields an empty
    // list.
    if (type == fs::file_type::regular) {
        consider(start, found);
    } else if (type == fs::file_type::directory) {
        walk(start, found);
    }
    return found;
}

}  // namespace cli
