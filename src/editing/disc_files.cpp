/*
 * Opens a disc through a txn::Storage and reads its files strictly within their bounds. openDisc
 * tells a folder from an image by whether the path opens as a folder, and lists a folder's entries
 * with the sizes of its regular files. DiscFile resolves an entry to the file that contains it,
 * plus an offset and a length, so a file inside an image is read as a window on the image file.
 * Every IoError from opening, reading or closing is rethrown naming the disc's file, and readWhole
 * opens, reads everything and then closes.
 */
#include "editing/disc_files.h"

#include "ifo/io_error.h"

namespace editing {

ifo::DiscSource openDisc(txn::Storage& storage, const std::string& path) {
    std::unique_ptr<txn::Folder> folder;
    try {
        folder = storage.folder(path);
    } catch (const ifo::IoError& e) {
        // Only "not a directory" means the path is a file and so is treated as an image; any other
        // failure is passed on unchanged.
        if (e.code() != std::errc::not_a_directory) throw;
        return ifo::DiscSource::image(path);
    }
    std::vector<ifo::DiscSource::Entry> entries;
    for (const std::string& name : folder->list()) {
        const std::optional<txn::FileInfo> info = folder->stat(name);
        if (!info) continue;  // removed since the listing
        // A link's size is its own, not its file's: it is left to whoever opens it.
        entries.push_back({name, ifo::joinPath(path, name), 0,
                           info->regular ? std::optional(info->size) : std::nullopt});
    }
    return ifo::DiscSource::listed(path, std::move(entries));
}

bool isSubfolder(txn::Storage& storage, const ifo::DiscSource& source, const std::string& name) {
    try {
        // Opening the entry's container as a folder succeeds only for a folder, and any IoError,
        // whatever its cause, counts as "not a subfolder".
        storage.folder(source.find(name).container);
        return true;
    } catch (const ifo::IoError&) {
        return false;
    }
}

namespace {

// Messages name the disc's file, inside the image for an image.
template <typename Call>
void namingTheDiscFile(const std::string& shown, Call call) {
    try {
        call();
    } catch (const ifo::IoError& e) {
        // The error code is kept but the file name is replaced by `shown`, so a failure inside an
        // image names the disc's file rather than the image.
        throw ifo::IoError(e.code(), shown);
    }
}

}  // namespace

DiscFile::DiscFile(txn::Storage& storage, const ifo::DiscSource& source, const std::string& name) {
    const ifo::DiscSource::Entry& entry = source.find(name);
    shown_ = source.displayPath(entry.name);
    offset_ = entry.offset;
    namingTheDiscFile(shown_, [&] {
        file_ = storage.folder(ifo::parentFolder(entry.container))
                    ->openToRead(ifo::entryName(entry.container));
        const std::uint64_t size = file_->info().size;
        // An image entry's length comes from the image's file systems and is 0 when unknown; a
        // folder entry spans the whole file.
        length_ = source.isImage() ? entry.length.value_or(0) : size;
        // Offset is compared with size before size - offset is computed, so the unsigned
        // subtraction cannot wrap. For example, size 100, offset 90 and length 20 gives 20 > 10,
        // which is refused.
        if (entry.offset > size || length_ > size - entry.offset || length_ > ifo::kPositionLimit) {
            throw ifo::IoError(ifo::RuntimeError::kReadBeyondEnd, shown_);
        }
    });
}

ifo::Bytes DiscFile::read(std::uint64_t position, std::size_t count) const {
    // This uses the same wrap-free form as the constructor. A count of 0 at position == length
    // passes and returns no bytes.
    if (position > length_ || count > length_ - position)
        throw ifo::IoError(ifo::RuntimeError::kReadBeyondEnd, shown_);
    ifo::Bytes bytes(count);
    // Positions are relative to the extent, so offset_ is added to reach the container's byte.
    namingTheDiscFile(shown_, [&] { file_->read(offset_ + position, bytes.data(), bytes.size()); });
    return bytes;
}

void DiscFile::close() {
    namingTheDiscFile(shown_, [&] { file_->close(); });
}

ifo::Bytes readWhole(txn::Storage& storage, const ifo::DiscSource& source,
                     const std::string& name) {
    DiscFile file(storage, source, name);
    ifo::Bytes bytes = file.read(0, file.size());
    // Close runs only after the read succeeds, and a close failure also surfaces as an IoError
    // naming the file.
    file.close();
    return bytes;
}

}  // namespace editing
