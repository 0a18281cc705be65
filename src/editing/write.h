#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "editing/editor_state.h"
#include "ifo/byte_file.h"

namespace editing {

// The write will not run in the present state, or the disc's tables would send it outside a
// file. Nothing has been written.
class WriteRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline const std::string kRefuseNoMovie =
    "VTS сет с фильмом не выбран: сначала укажите папку с DVD фильмом";
inline const std::string kRefuseCount =
    "Количество реальных звуковых дорожек должно быть от 1 до 8";
// Followed by the count.
inline const std::string kRefuseLists =
    "Доступные языковые списки не совпадают с количеством звуковых дорожек: должны быть "
    "доступны ровно дорожки с 1 по ";
// Followed by the file's name.
inline const std::string kRefuseDamaged =
    "Таблица атрибутов повреждена, запись вышла бы за конец файла ";
inline const std::string kRefuseDamagedChains =
    "Таблица программных цепочек повреждена, она указывает за конец файла ";

// The four files of a write, in the order they are opened, written and closed.
enum WriteFile { kTitleSet = 0, kTitleSetBackup = 1, kVmg = 2, kVmgBackup = 3 };
constexpr int kWriteFiles = 4;

struct Patch {
    WriteFile file;
    std::uint64_t position;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Patch&) const = default;
};

// A write planned to the last byte before any byte is written: the four files are open, the
// positions read, the patches recorded in the order they will be applied and each one
// checked to lie inside its file.
class PlannedWrite {
  public:
    // Throws WriteRefused, ConversionError or ifo::IoError; writes nothing.
    static PlannedWrite prepare(const EditorState& state);

    const std::vector<Patch>& patches() const { return patches_; }
    const ifo::ByteFile& file(WriteFile which) const { return files_[which]; }

    // Writes the patches in order, flushes and closes the four files.
    void apply();

  private:
    explicit PlannedWrite(std::array<ifo::ByteFile, kWriteFiles> files);

    std::array<ifo::ByteFile, kWriteFiles> files_;
    std::vector<Patch> patches_;
};

// The write button: stores the lists' languages and the stream count in the four files.
void writeChanges(const EditorState& state);

}  // namespace editing
