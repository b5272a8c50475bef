/*
 * Byte-to-UTF-8 conversion: DecodeUtf8Char validates one sequence and underlies IsValidUtf8, while
 * DecodeTextFile chooses among a byte-order mark, a UTF-8 validity test and a Windows-1252
 * fallback, with the UTF-16 and single-byte converters all emitting through AppendUtf8.
 */
#include "core/common/TextCodec.h"

#include "core/common/Text.h"

namespace rez {

// i must be below s.size(), since s[i] is read without a check.
size_t DecodeUtf8Char(std::string_view s, size_t i, char32_t& cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t len;
  char32_t min;
  if ((c & 0xE0) == 0xC0) {
    len = 2; cp = c & 0x1F; min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3; cp = c & 0x0F; min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4; cp = c & 0x07; min = 0x10000;
  } else {
    // Continuation bytes (0x80..0xBF) and bytes 0xF8 and up cannot start a sequence.
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  // min rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so 0 is returned.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool IsValidUtf8(std::string_view s) {
  char32_t cp;
  for (size_t i = 0, n; i < s.size(); i += n)
    if (!(n = DecodeUtf8Char(s, i, cp))) return false;
  return true;
}

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string r;
  r.reserve(bytes.size() + bytes.size() / 8);
  // Each byte becomes the code point of the same value, so bytes 0x80..0xFF take two UTF-8 bytes
  // each.
  for (char c : bytes) AppendUtf8(r, static_cast<unsigned char>(c));
  return r;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  // 0x80..0x9F differ from Latin-1; the five undefined positions map to themselves.
  static const char32_t k80[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string r;
  r.reserve(bytes.size() + bytes.size() / 8);
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      r += ch;
    } else if (c < 0xA0) {
      AppendUtf8(r, k80[c - 0x80]);
    } else {
      AppendUtf8(r, c);
    }
  }
  return r;
}

std::string Utf16ToUtf8(std::string_view b, bool be) {
  std::string r;
  r.reserve(b.size());
  auto unit = [&](size_t i) -> char32_t {
    unsigned char x = static_cast<unsigned char>(b[i]), y = static_cast<unsigned char>(b[i + 1]);
    return be ? (char32_t(x) << 8 | y) : (char32_t(y) << 8 | x);
  };
  // An odd last byte is dropped.
  size_t n = b.size() & ~size_t(1);
  for (size_t i = 0; i < n; i += 2) {
    char32_t u = unit(i);
    // A pair needs the next unit inside the data; D800 followed by DC00 gives 0x10000.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
      char32_t v = unit(i + 2);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        AppendUtf8(r, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    AppendUtf8(r, u);
  }
  return r;
}

std::string DecodeTextFile(std::string_view bytes) {
  // Byte-order marks are tested before validity; a UTF-8 one is only stripped, and a pure ASCII
  // file without one passes IsValidUtf8 and comes back unchanged.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") return Utf16ToUtf8(bytes.substr(2), false);
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") return Utf16ToUtf8(bytes.substr(2), true);
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return Windows1252ToUtf8(bytes);
}

}  // namespace rez
