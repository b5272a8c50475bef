#pragma once
// Little-endian, bounded writer for the bank buffers. Every field goes out byte by byte, least
// significant byte first, so the banks are identical whatever the processor; a write past the
// buffer's highest index is refused and remembered instead of corrupting memory.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace rez {

class TBankWriter {
 public:
  TBankWriter(uint8_t* buffer, size_t position, size_t highestIndex)
      : buf_(buffer), pos_(position), limit_(buffer == nullptr ? 0 : highestIndex == SIZE_MAX ? SIZE_MAX : highestIndex + 1) {}

  void U8(uint32_t v) { Put(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    if (Room(2)) {
      buf_[pos_] = static_cast<uint8_t>(v);
      buf_[pos_ + 1] = static_cast<uint8_t>(v >> 8);
      pos_ += 2;
      return;
    }
    Put(static_cast<uint8_t>(v));
    Put(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    if (Room(4)) {
      buf_[pos_] = static_cast<uint8_t>(v);
      buf_[pos_ + 1] = static_cast<uint8_t>(v >> 8);
      buf_[pos_ + 2] = static_cast<uint8_t>(v >> 16);
      buf_[pos_ + 3] = static_cast<uint8_t>(v >> 24);
      pos_ += 4;
      return;
    }
    Put(static_cast<uint8_t>(v));
    Put(static_cast<uint8_t>(v >> 8));
    Put(static_cast<uint8_t>(v >> 16));
    Put(static_cast<uint8_t>(v >> 24));
  }
  void Zero(size_t n) {
    if (Room(n)) {
      std::memset(buf_ + pos_, 0, n);
      pos_ += n;
      return;
    }
    for (size_t i = 0; i < n; ++i) Put(0);
  }
  void Bytes(const uint8_t* p, size_t n) {
    if (Room(n)) {
      if (n != 0) std::memcpy(buf_ + pos_, p, n);
      pos_ += n;
      return;
    }
    for (size_t i = 0; i < n; ++i) Put(p[i]);
  }

  size_t Position() const { return pos_; }
  // True once a byte would have landed past the highest index (nothing was written there).
  bool Overflow() const { return overflow_; }

 private:
  // All of the next n bytes fit (one check instead of one per byte); otherwise the bytes go one
  // by one, so that those that fit are written before the overflow is noted.
  bool Room(size_t n) const { return n != 0 && pos_ <= limit_ && limit_ - pos_ >= n; }

  void Put(uint8_t b) {
    if (pos_ >= limit_) {
      overflow_ = true;
      limit_ = 0;  // nothing more is written once a byte has not fitted
      return;
    }
    buf_[pos_++] = b;
  }

  uint8_t* buf_;
  size_t pos_;
  size_t limit_;  // one past the highest index that may be written; 0 without a buffer
  bool overflow_ = false;
};

// Text as stored in the banks: one byte per character, the low 8 bits of its code point.
inline void PutLow8Text(TBankWriter& w, const std::u32string& text) {
  for (char32_t c : text) w.U8(static_cast<uint8_t>(c & 0xFF));
}

}  // namespace rez
