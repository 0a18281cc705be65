#include "ifo/image_source.h"

#include <cdio/ds.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/dvd_udf.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <memory>
#include <optional>

#include "ifo/disc_source.h"
#include "ifo/dvdread_open.h"
#include "ifo/io_error.h"
#include "ifo/layout.h"

namespace ifo {

namespace {

// The libraries report what they could not read on stderr; here every such case is decided
// and reported by the program itself.
void ignoreCdio(cdio_log_level_t, const char*) {}

// The names the information files may have on a disc, in capitals as discs spell them.
std::vector<std::string> informationFileNames() {
    std::vector<std::string> names = {upperCaseName(kVmgIfo), upperCaseName(kVmgBup)};
    for (int n = 1; n <= kMaxTitleSets; ++n) {
        names.push_back(upperCaseName(titleSetIfoName(n)));
        names.push_back(upperCaseName(backupName(titleSetIfoName(n))));
    }
    return names;
}

// The names the VOB files may have on a disc.
std::vector<std::string> vobFileNames() {
    std::vector<std::string> names = {"VIDEO_TS.VOB"};
    for (int n = 1; n <= kMaxTitleSets; ++n) {
        const std::string ifo = upperCaseName(titleSetIfoName(n));
        for (char part = '0'; part <= '9'; ++part) {
            names.push_back(ifo.substr(0, 7) + part + ".VOB");
        }
    }
    return names;
}

// An ISO 9660 name without its version (";1") and without the point of a name that has no
// extension.
std::string plainName(std::string name) {
    const std::size_t version = name.find(';');
    if (version != std::string::npos) name.erase(version);
    if (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

struct Record {
    std::string name;
    std::uint64_t sector;
    std::uint64_t size;
    bool directory;
};

// The records of one ISO 9660 directory.
class Iso9660 {
  public:
    explicit Iso9660(const std::string& path)
        : image_(iso9660_open_ext(path.c_str(), ISO_EXTENSION_NONE), iso9660_close) {}
    bool valid() const { return image_ != nullptr; }

    std::vector<Record> list(const std::string& folder) const {
        std::vector<Record> records;
        CdioList_t* list = iso9660_ifs_readdir(image_.get(), folder.c_str());
        if (!list) return records;
        for (CdioListNode_t* node = _cdio_list_begin(list); node;
             node = _cdio_list_node_next(node)) {
            const auto* stat = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(node));
            const std::string name = stat->filename;
            if (name == "." || name == "..") continue;
            records.push_back({plainName(name), static_cast<std::uint64_t>(stat->lsn), stat->size,
                               stat->type == iso9660_stat_s::_STAT_DIR});
        }
        iso9660_filelist_free(list);
        return records;
    }

  private:
    std::unique_ptr<iso9660_t, bool (*)(iso9660_t*)> image_;
};

// The records whose name is `name` in any letter case.
std::vector<Record> named(const std::vector<Record>& records, const std::string& name) {
    std::vector<Record> found;
    for (const Record& record : records) {
        if (::strcasecmp(record.name.c_str(), name.c_str()) == 0) found.push_back(record);
    }
    return found;
}

// The VIDEO_TS folder of the image's ISO 9660 directory tree, as spelled there.
std::optional<std::string> iso9660VideoTs(const Iso9660& iso) {
    for (const Record& record : named(iso.list("/"), kVideoTsFolder)) {
        if (record.directory) return "/" + record.name;
    }
    return std::nullopt;
}

void refuse(const std::string& message, const std::string& image) {
    throw ImageRefused(message, image);
}

std::uint32_t littleEndian(const std::uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// libdvdread's UDF reader steps sector by sector through the volume descriptors and the
// partition, up to the lengths the image states, and reads beyond the image's end as empty
// sectors: a false length would keep it reading for hours. Those lengths must lie inside the
// image before it is asked.
void checkUdfInside(const std::string& path, std::uint64_t sectors) {
    struct Descriptor {
        int fd;
        ~Descriptor() {
            if (fd >= 0) ::close(fd);
        }
    } const image{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (image.fd < 0) throw IoError::fromErrno(errno, path);
    std::uint8_t sector[kSectorSize];
    const auto readSector = [&](std::uint64_t number) {
        return number < sectors &&
               ::pread(image.fd, sector, sizeof sector, static_cast<off_t>(number * kSectorSize)) ==
                   static_cast<ssize_t>(sizeof sector);
    };
    const auto tag = [&] { return static_cast<std::uint16_t>(sector[0] | sector[1] << 8); };
    if (!readSector(kUdfAnchorSector) || tag() != kUdfAnchorTag) return;  // no UDF
    const std::uint64_t first = littleEndian(sector + kUdfMainSequenceSector);
    const std::uint64_t count =
        (littleEndian(sector + kUdfMainSequenceLength) + kSectorSize - 1) / kSectorSize;
    if (first + count > sectors) refuse(kImageUdfOutside, path);
    for (std::uint64_t n = first; n < first + count && readSector(n); ++n) {
        if (tag() == kUdfTerminatingTag) break;
        if (tag() == kUdfPartitionTag && std::uint64_t{littleEndian(sector + kUdfPartitionStart)} +
                                                 littleEndian(sector + kUdfPartitionLength) >
                                             sectors) {
            refuse(kImageUdfOutside, path);
        }
    }
}

}  // namespace

std::string imageMemberPath(const std::string& name) {
    return upperCaseName(kVideoTsFolder) + "/" + name;
}

std::vector<ImageFile> locateInformationFiles(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) throw IoError::fromErrno(errno, path);
    const auto imageSize = static_cast<std::uint64_t>(info.st_size);
    if (imageSize % kSectorSize != 0) refuse(kImageNotPlain, path);

    checkUdfInside(path, imageSize / kSectorSize);
    cdio_log_set_handler(ignoreCdio);
    std::unique_ptr<dvd_reader_t, void (*)(dvd_reader_t*)> udf(openDvdread(path), DVDClose);
    std::uint32_t unused = 0;
    // The root folder of the UDF file system: none when the image has no UDF.
    if (!udf || UDFFindFile(udf.get(), "/", &unused) == 0) refuse(kImageWithoutUdf, path);
    const Iso9660 iso(path);
    if (!iso.valid()) refuse(kImageWithoutIso9660, path);
    const std::optional<std::string> isoFolder = iso9660VideoTs(iso);
    const std::vector<Record> records = isoFolder ? iso.list(*isoFolder) : std::vector<Record>{};

    std::vector<ImageFile> files;
    for (const std::string& name : informationFileNames()) {
        std::uint32_t udfSize = 0;
        const std::uint32_t udfSector =
            UDFFindFile(udf.get(), ("/" + imageMemberPath(name)).c_str(), &udfSize);
        const std::vector<Record> found = named(records, name);
        if (udfSector == 0 && found.empty()) continue;
        // One record only: a file of several extents has one record for each.
        if (udfSector == 0 || found.size() != 1 || found[0].directory ||
            found[0].sector != udfSector || found[0].size != udfSize) {
            refuse(kImageExtentsDisagree + imageMemberPath(name), path);
        }
        const ImageFile file{found[0].name, udfSector, udfSize};
        if (file.sector * kSectorSize + file.size > imageSize) {
            refuse(kImageTruncated + imageMemberPath(file.name), path);
        }
        files.push_back(file);
    }
    // A write to one file must never change another.
    for (const ImageFile& a : files) {
        for (const ImageFile& b : files) {
            const std::uint64_t aStart = a.sector * kSectorSize, bStart = b.sector * kSectorSize;
            if (&a != &b && aStart <= bStart && bStart < aStart + a.size) {
                refuse(kImageOverlap + imageMemberPath(a.name) + ", " + imageMemberPath(b.name),
                       path);
            }
        }
    }
    // The VOBs are listed where both file systems agree on them, in one piece inside the
    // image and apart from every other file; a VOB that is not is left out rather than the
    // image refused, and an edit that would patch it refuses for want of it.
    for (const std::string& name : vobFileNames()) {
        std::uint32_t udfSize = 0;
        const std::uint32_t udfSector =
            UDFFindFile(udf.get(), ("/" + imageMemberPath(name)).c_str(), &udfSize);
        const std::vector<Record> found = named(records, name);
        if (udfSector == 0 || found.size() != 1 || found[0].directory ||
            found[0].sector != udfSector || found[0].size != udfSize ||
            std::uint64_t{udfSector} * kSectorSize + udfSize > imageSize) {
            continue;
        }
        const std::uint64_t start = std::uint64_t{udfSector} * kSectorSize;
        bool apart = true;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::uint64_t other = files[i].sector * kSectorSize;
            apart &= start + udfSize <= other || other + files[i].size <= start;
        }
        if (apart) files.push_back({found[0].name, udfSector, udfSize});
    }
    return files;
}

}  // namespace ifo
