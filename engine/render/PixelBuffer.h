// The bytes of a decoded image: a block from the C heap that the image decoder fills and that the
// texture then keeps, so that a decoded picture is never copied on its way into a texture (a large
// image would otherwise need twice its size at once). Reads like a byte vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace eng {

class PixelBuffer {
public:
    PixelBuffer() = default;
    // A copy of `bytes` (images made in code: placeholders, tests).
    PixelBuffer(const std::vector<uint8_t>& bytes) {  // NOLINT: reads as the vector it stands for
        if (bytes.empty()) return;
        data_.reset(static_cast<uint8_t*>(std::malloc(bytes.size())));
        if (!data_) return;
        std::memcpy(data_.get(), bytes.data(), bytes.size());
        size_ = bytes.size();
    }
    // Takes a block of `size` bytes from malloc (the decoder's), freed with free().
    static PixelBuffer adopt(uint8_t* block, size_t size) {
        PixelBuffer b;
        b.data_.reset(block);
        b.size_ = block ? size : 0;
        return b;
    }

    const uint8_t* data() const { return data_.get(); }
    uint8_t* data() { return data_.get(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const uint8_t* begin() const { return data_.get(); }
    const uint8_t* end() const { return data_.get() + size_; }
    uint8_t operator[](size_t i) const { return data_[i]; }
    uint8_t& operator[](size_t i) { return data_[i]; }
    bool operator==(const PixelBuffer& o) const {
        return size_ == o.size_ && (size_ == 0 || std::memcmp(data_.get(), o.data_.get(), size_) == 0);
    }

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], Free> data_;
    size_t size_ = 0;
};

}  // namespace eng
