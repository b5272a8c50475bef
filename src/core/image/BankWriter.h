#pragma once
// Little-endian, bounded writer for the bank buffers. Every field goes out byte by byte, least
// significant byte first, so the banks are identical whatever the processor; a write past the
// buffer's highest index is refused and remembered instead of corrupting memory.
#include <cstddef>
#include <cstdint>
#include <string>

namespace rez {

class TBankWriter {
 public:
  TBankWriter(uint8_t* buffer, size_t position, size_t highestIndex)
      : buf_(buffer), pos_(position), highest_(highestIndex) {}

  void U8(uint32_t v) { Put(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    Put(static_cast<uint8_t>(v));
    Put(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    Put(static_cast<uint8_t>(v));
    Put(static_cast<uint8_t>(v >> 8));
    Put(static_cast<uint8_t>(v >> 16));
    Put(static_cast<uint8_t>(v >> 24));
  }
  void Zero(size_t n) {
    for (size_t i = 0; i < n; ++i) Put(0);
  }
  void Bytes(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) Put(p[i]);
  }

  size_t Position() const { return pos_; }
  // True once a byte would have landed past the highest index (nothing was written there).
  bool Overflow() const { return overflow_; }

 private:
  void Put(uint8_t b) {
    if (overflow_ || buf_ == nullptr || pos_ > highest_) {
      overflow_ = true;
      return;
    }
    buf_[pos_++] = b;
  }

  uint8_t* buf_;
  size_t pos_;
  size_t highest_;
  bool overflow_ = false;
};

// Text as stored in the banks: one byte per character, the low 8 bits of its code point.
inline void PutLow8Text(TBankWriter& w, const std::u32string& text) {
  for (char32_t c : text) w.U8(static_cast<uint8_t>(c & 0xFF));
}

}  // namespace rez
