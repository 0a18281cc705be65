#include "editing/disc_files.h"

#include "ifo/io_error.h"

namespace editing {

ifo::DiscSource openDisc(txn::Storage& storage, const std::string& path) {
    std::unique_ptr<txn::Folder> folder;
    try {
        folder = storage.folder(path);
    } catch (const ifo::IoError& e) {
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
        storage.folder(source.find(name).container);
        return true;
    } catch (const ifo::IoError&) {
        return false;
    }
}

ifo::Bytes readDiscFile(txn::Storage& storage, const ifo::DiscSource& source,
                        const std::string& name) {
    const ifo::DiscSource::Entry& entry = source.find(name);
    const std::string shown = source.displayPath(entry.name);
    try {
        const std::unique_ptr<txn::StoredFile> file =
            storage.folder(ifo::parentFolder(entry.container))
                ->openToRead(ifo::entryName(entry.container));
        const std::uint64_t size = file->info().size;
        const std::uint64_t length = source.isImage() ? entry.length.value_or(0) : size;
        if (entry.offset > size || length > size - entry.offset ||
            length > ifo::ByteFile::kPositionLimit) {
            throw ifo::IoError(ifo::RuntimeError::kReadBeyondEnd, shown);
        }
        ifo::Bytes bytes(static_cast<std::size_t>(length));
        file->read(entry.offset, bytes.data(), bytes.size());
        file->close();
        return bytes;
    } catch (ifo::IoError& e) {
        // Messages name the disc's file, inside the image for an image.
        throw ifo::IoError(e.code(), shown);
    }
}

}  // namespace editing
