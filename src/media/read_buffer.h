#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace media {

// A buffer for large reads, starting on a page. The kernel's copy into one that starts 16
// bytes past a page, as malloc's own large blocks do, measured six times slower on this
// machine's processors than into one on a 32-byte boundary.
class ReadBuffer {
  public:
    explicit ReadBuffer(std::size_t size)
        : data_(static_cast<std::uint8_t*>(
              std::aligned_alloc(kPage, (size + kPage - 1) / kPage * kPage))) {
        if (!data_) throw std::bad_alloc();
    }
    std::uint8_t* data() const { return data_.get(); }

  private:
    static constexpr std::size_t kPage = 4096;
    struct Free {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<std::uint8_t, Free> data_;
};

}  // namespace media
