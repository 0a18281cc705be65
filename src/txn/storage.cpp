/*
 * Small helpers over Folder: reading a whole file and checking entry names.
 */
#include "txn/storage.h"

namespace txn {

ifo::Bytes readWhole(Folder& folder, const std::string& name) {
    const std::unique_ptr<StoredFile> file = folder.openToRead(name);
    // Sized from info(); should the file shrink before the read, read() throws, as reading past
    // the end is an error.
    ifo::Bytes bytes(file->info().size);
    file->read(0, bytes.data(), bytes.size());
    file->close();
    return bytes;
}

bool isEntryName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool endsWith(const std::string& name, const std::string& suffix) {
    // The size check comes first, so the subtraction never wraps.
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace txn
