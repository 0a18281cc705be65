#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ifo/error.h"

namespace ifo {

// Each followed by the file's name inside the image ("VIDEO_TS/VTS_01_0.IFO"); the image is
// the error's file.
inline const std::string kImageExtentsDisagree =
    "Файловые системы UDF и ISO 9660 образа указывают разное место или размер файла, либо файл "
    "лежит не одним куском; образ не изменяется. Файл: ";
inline const std::string kImageTruncated =
    "Файл выходит за конец образа: образ обрезан; образ не изменяется. Файл: ";
inline const std::string kImageOverlap =
    "Два файла образа лежат на одних и тех же секторах; образ не изменяется. Файлы: ";
// Followed by nothing: the image is the error's file.
inline const std::string kImageWithoutUdf =
    "В образе нет файловой системы UDF, по которой проигрыватели находят файлы DVD; образ не "
    "изменяется";
inline const std::string kImageWithoutIso9660 =
    "В образе нет файловой системы ISO 9660, по которой сверяется расположение файлов; образ не "
    "изменяется";
inline const std::string kImageUdfOutside =
    "Файловая система UDF образа указывает за его конец: образ обрезан или повреждён; образ не "
    "изменяется";
inline const std::string kImageNotPlain =
    "Размер образа не кратен 2048 байтам: это не образ из секторов DVD; образ не изменяется";

// An image the program will not edit: its file systems disagree about a file, or it is no
// plain image of 2048-byte sectors. Nothing was written.
class ImageRefused : public Error {
  public:
    ImageRefused(const std::string& message, std::string file)
        : Error(message, std::move(file), ErrorCode("image")) {}
};

// An information file of the image's VIDEO_TS folder and where its bytes lie.
struct ImageFile {
    std::string name;  // as the ISO 9660 directory spells it, without the version
    std::uint64_t sector = 0;
    std::uint64_t size = 0;
};

// Where the image holds an information file of this name: "VIDEO_TS/VTS_01_0.IFO".
std::string imageMemberPath(const std::string& name);

// The information files (VIDEO_TS.IFO/.BUP, VTS_nn_0.IFO/.BUP) of the image at `path`, found
// as players find them, through the image's UDF file system, and each checked against the
// image's ISO 9660 directory: both must give the same start and size, one piece, inside the
// image. Throws ImageRefused naming the image otherwise, IoError when it cannot be read.
// The VOB files follow, each where both file systems agree on it and apart from the others.
std::vector<ImageFile> locateInformationFiles(const std::string& path);

}  // namespace ifo
