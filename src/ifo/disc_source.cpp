/*
 * Maps the names a disc's information files go by to the files or image extents that hold them,
 * and supplies the path helpers used for names and messages. A DiscSource comes either from an
 * image, whose located files become extents of that one image file starting at sector times
 * kSectorSize, or from entries listed elsewhere. Lookups compare names without regard to ASCII
 * case; find settles on one entry among several spellings, and identity builds on it.
 */
#include "ifo/disc_source.h"

#include <strings.h>
#include <sys/stat.h>

#include <memory>

#include "ifo/image_source.h"
#include "ifo/io_error.h"
#include "ifo/layout.h"

namespace ifo {

bool isDiscFileName(const std::string& name) {
    const std::string upper = upperCaseName(name);
    if (upper == "VIDEO_TS.IFO" || upper == "VIDEO_TS.BUP" || upper == "VIDEO_TS.VOB") return true;
    const auto digit = [&](std::size_t i) { return upper[i] >= '0' && upper[i] <= '9'; };
    // Other names must be VTS_, two digits not both zero, an underscore, a digit, a point and a
    // three-letter extension.
    if (upper.size() != 12 || upper.compare(0, 4, "VTS_") != 0 || !digit(4) || !digit(5) ||
        upper.compare(4, 2, "00") == 0 || upper[6] != '_' || !digit(7) || upper[8] != '.') {
        return false;
    }
    const std::string extension = upper.substr(9);
    if (extension == "VOB") return true;
    // Only part 0 carries IFO and BUP files: VTS_01_0.IFO passes, VTS_01_1.IFO does not,
    // VTS_01_1.VOB does.
    return upper[7] == '0' && (extension == "IFO" || extension == "BUP");
}

std::string upperCaseName(std::string name) {
    for (char& c : name) {
        // Only ASCII letters change; other bytes pass through unchanged.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

std::string parentFolder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // For example, /a/b gives /a, /b gives /, and b gives ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

// With no slash, npos + 1 wraps to 0 and the whole path is returned.
std::string entryName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string joinPath(const std::string& folder, const std::string& name) {
    // An empty folder leaves the name bare rather than making it absolute.
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

DiscSource DiscSource::image(const std::string& path) {
    DiscSource source;
    source.path_ = path;
    source.image_ = true;
    for (const ImageFile& file : locateInformationFiles(path)) {
        source.entries_.push_back({file.name, path, file.sector * kSectorSize, file.size});
    }
    return source;
}

DiscSource DiscSource::listed(std::string path, std::vector<Entry> entries) {
    DiscSource source;
    source.path_ = std::move(path);
    source.entries_ = std::move(entries);
    return source;
}

std::vector<const DiscSource::Entry*> DiscSource::spellings(const std::string& name) const {
    std::vector<const Entry*> found;
    for (const Entry& entry : entries_) {
        if (::strcasecmp(entry.name.c_str(), name.c_str()) == 0) found.push_back(&entry);
    }
    return found;
}

const DiscSource::Entry& DiscSource::find(const std::string& name) const {
    const Entry* best = nullptr;
    for (const Entry* entry : spellings(name)) {
        if (entry->name == name) return *entry;
        // Without an exact match, the byte-wise smallest spelling wins, e.g. VIDEO_TS.IFO over
        // video_ts.ifo, so every caller picks the same entry.
        if (!best || entry->name < best->name) best = entry;
    }
    // Discs spell their names in capitals; a missing file is named as the disc would spell it.
    if (!best) throw IoError(RuntimeError::kFileNotFound, displayPath(upperCaseName(name)));
    return *best;
}

std::optional<FileIdentity> DiscSource::identity(const std::string& name) const {
    const std::vector<const Entry*> found = spellings(name);
    // Tested first so that a missing name yields no value instead of find's exception.
    if (found.empty()) return std::nullopt;
    const Entry& entry = find(name);
    struct stat info;
    // stat follows symbolic links; an image member is identified by the image file together with
    // its offset.
    if (::stat(entry.container.c_str(), &info) != 0) return std::nullopt;
    return identityFromStat(info, entry.offset);
}

std::string DiscSource::displayPath(const std::string& name) const {
    // Image members appear under the image's VIDEO_TS folder, folder entries directly under the
    // folder.
    return joinPath(path_, image_ ? imageMemberPath(name) : name);
}

}  // namespace ifo
