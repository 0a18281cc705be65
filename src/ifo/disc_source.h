#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ifo/file_identity.h"

namespace ifo {

// Where a disc's information files are: the entries of a folder, listed once, or the
// information files inside an image file, their names matched without regard to case (discs
// carry "VIDEO_TS.IFO" where the program says "video_ts.ifo").
class DiscSource {
  public:
    struct Entry {
        std::string name;       // as the disc spells it
        std::string container;  // the file that holds it
        std::uint64_t offset = 0;
        std::optional<std::uint64_t>
            length;  // the extent inside an image; a file's own size if unset
    };

    // The information files of the image file at `path`, each an extent of the image.
    // Throws ImageRefused (image_source.h) for an image that is not to be edited.
    static DiscSource image(const std::string& path);
    // A folder whose entries were listed elsewhere (editing::openDisc, through the storage),
    // each with its size.
    static DiscSource listed(std::string path, std::vector<Entry> entries);

    // The entry for `name`: the exact spelling, else the smallest of the spellings that differ
    // only in the case of ASCII letters, so that the scan and the write agree. Throws
    // IoError(kFileNotFound) naming the file when there is none.
    const Entry& find(const std::string& name) const;
    // The identity of the file behind `name`, following links; none when there is no such
    // entry or it cannot be examined.
    std::optional<FileIdentity> identity(const std::string& name) const;
    // Every entry whose name matches `name` without regard to case.
    std::vector<const Entry*> spellings(const std::string& name) const;
    const std::vector<Entry>& entries() const { return entries_; }

    // The folder, or the image file.
    const std::string& path() const { return path_; }
    bool isImage() const { return image_; }
    // Where a name of this disc is shown in messages: the path of the file, inside the image
    // for an image ("disc.iso/VIDEO_TS/VTS_01_0.IFO").
    std::string displayPath(const std::string& name) const;

  private:
    std::string path_;
    bool image_ = false;
    std::vector<Entry> entries_;
};

// True for the names of a disc's own files in any letter case: VIDEO_TS.IFO, .BUP and .VOB,
// VTS_nn_0.IFO and .BUP, VTS_nn_m.VOB; never a path.
bool isDiscFileName(const std::string& name);

// The name as discs spell it, in capitals.
std::string upperCaseName(std::string name);

// `name` inside `folder`.
std::string joinPath(const std::string& folder, const std::string& name);
// The folder that holds `path` ("." for a bare name), and the name it has there.
std::string parentFolder(const std::string& path);
std::string entryName(const std::string& path);

}  // namespace ifo
