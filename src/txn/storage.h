#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ifo/bytes.h"
#include "ifo/file_identity.h"

namespace txn {

// What the transaction knows of a file: which file it is, its size, and how many names it has.
struct FileInfo {
    ifo::FileIdentity identity;  // offset 0
    std::uint64_t size = 0;
    std::uint64_t links = 1;
    bool regular = true;
};

// A regular file opened through a Folder. Every call is checked at once and throws IoError
// naming the file.
class StoredFile {
  public:
    virtual ~StoredFile() = default;
    virtual FileInfo info() = 0;
    // Exactly `count` bytes at `position`; reading past the end is an error.
    virtual void read(std::uint64_t position, std::uint8_t* bytes, std::size_t count) = 0;
    // All of `count` bytes at `position`, again after a short write; never beyond the end.
    virtual void write(std::uint64_t position, const std::uint8_t* bytes, std::size_t count) = 0;
    // The file cut to `length` bytes, or grown to it with zeros.
    virtual void resize(std::uint64_t length) = 0;
    // Appends to a file made by Folder::create.
    virtual void append(const ifo::Bytes& bytes) = 0;
    // Makes what was written durable.
    virtual void flush() = 0;
    // An exclusive lock without waiting, held until the file is closed; false when another
    // holds it.
    virtual bool tryLock() = 0;
    // Closes the file, reporting the error close() reports.
    virtual void close() = 0;
    virtual const std::string& path() const = 0;
};

// One folder of the file system, opened once; names are its entries (never paths: a name
// that is not an entry name is refused, EINVAL), looked up relative to it and, for anything
// but reading, never through a symbolic link, so that a name swapped for a link
// between a check and a use is refused (ELOOP) rather than followed.
class Folder {
  public:
    virtual ~Folder() = default;
    // An existing regular file, for reading and writing. Throws IoError (ENOENT when missing,
    // ELOOP for a link).
    virtual std::unique_ptr<StoredFile> open(const std::string& name) = 0;
    // The same for reading only, so that a disc on read-only media can be read; a link is
    // followed, as reading through it changes nothing.
    virtual std::unique_ptr<StoredFile> openToRead(const std::string& name) = 0;
    // A new file, never over an existing one (EEXIST).
    virtual std::unique_ptr<StoredFile> create(const std::string& name) = 0;
    // Nothing when there is no such entry; follows no link.
    virtual std::optional<FileInfo> stat(const std::string& name) = 0;
    virtual std::vector<std::string> list() = 0;
    // Replaces `to` with `from`.
    virtual void rename(const std::string& from, const std::string& to) = 0;
    // False when there was no such entry.
    virtual bool remove(const std::string& name) = 0;
    // Makes the folder's entries (files made, renamed, removed) durable.
    virtual void flush() = 0;
    // A subfolder, made when missing (and then made durable in this folder).
    virtual std::unique_ptr<Folder> subfolder(const std::string& name) = 0;
    virtual std::string path(const std::string& name = {}) const = 0;
};

// Where folders come from: the real file system, or a test's simulated one.
class Storage {
  public:
    virtual ~Storage() = default;
    // The folder at `path`, made with its parents when `make` (each made durable in its
    // parent). Throws IoError naming the folder.
    virtual std::unique_ptr<Folder> folder(const std::string& path, bool make = false) = 0;
};

// True for the name of an entry of a folder: not empty, not "." or "..", without a slash.
bool isEntryName(const std::string& name);

// The whole of the file `name` of `folder`.
ifo::Bytes readWhole(Folder& folder, const std::string& name);
// True when the entry name `name` ends in `suffix`.
bool endsWith(const std::string& name, const std::string& suffix);

// The real file system, through POSIX calls.
Storage& posixStorage();

}  // namespace txn
