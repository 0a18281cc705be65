/*
 * Presents a title set's title VOBs as one run of blocks read through libdvdread. The constructor
 * opens the reader and the file, records the size in blocks, and counts the parts whose byte size
 * is not a whole number of blocks. read clamps each request to the end of the run and throws on
 * any short read.
 */
#include "media/vob_blocks.h"

#include <dvdread/dvd_reader.h>

#include "ifo/disc_source.h"
#include "ifo/dvdread_open.h"
#include "ifo/error.h"
#include "ifo/layout.h"

namespace media {

struct TitleVobs::Handles {
    dvd_reader_t* dvd = nullptr;
    dvd_file_t* file = nullptr;
    ~Handles() {
        // The file is closed before the reader it came from.
        if (file) DVDCloseFile(file);
        if (dvd) DVDClose(dvd);
    }
};

TitleVobs::TitleVobs(const std::string& disc, int titleSet)
    : handles_(std::make_unique<Handles>()),
      name_(ifo::upperCaseName(ifo::titleSetVobName(titleSet, 1))) {
    handles_->dvd = ifo::openDvdread(disc);
    if (!handles_->dvd) {
        throw ifo::Error("Не удалось открыть диск для чтения VOB", disc);
    }
    handles_->file = DVDOpenFile(handles_->dvd, titleSet, DVD_READ_TITLE_VOBS);
    // The size is in blocks; a negative value, or no file, is treated as failure.
    const ssize_t size = handles_->file ? DVDFileSize(handles_->file) : -1;
    if (size < 0) {
        throw ifo::Error("Не удалось открыть VOB файлы VTS сета", name_);
    }
    blocks_ = static_cast<std::uint64_t>(size);
    // Block reading ends each part at its last whole block: a VOB cut within a pack.
    dvd_stat_t stat{};
    if (DVDFileStat(handles_->dvd, titleSet, DVD_READ_TITLE_VOBS, &stat) == 0) {
        for (int part = 0; part < stat.nr_parts && part < 9; ++part) {
            // Parts are counted up to nine.
            if (stat.parts_size[part] % DVD_VIDEO_LB_LEN != 0) ++partialBlocks_;
        }
    }
}

TitleVobs::~TitleVobs() = default;

std::size_t TitleVobs::read(std::uint64_t first, std::size_t count, std::uint8_t* buffer) {
    if (first >= blocks_) return 0;
    // E.g. 100 blocks with first 90 and count 20 reads 10.
    if (count > blocks_ - first) count = static_cast<std::size_t>(blocks_ - first);
    const ssize_t read = DVDReadBlocks(handles_->file, static_cast<int>(first), count, buffer);
    // After the clamp, any read shorter than count is treated as an error.
    if (read < 0 || static_cast<std::size_t>(read) != count) {
        throw ifo::Error("Ошибка чтения VOB файла", name_);
    }
    return count;
}

}  // namespace media
