/*
 * Plain ASCII helpers for trimming, case and number parsing, plus code-point helpers built on
 * DecodeUtf8Char. TryStrToInt holds the one integer rule; StrToIntDef, EsiNumber and
 * Split_IP_Address all read numbers through it, and EsiNumber first rewrites ESI "#x" prefixes
 * into "0x".
 */
#include "core/common/Text.h"

#include <cstdio>
#include <limits>

#include "core/common/TextCodec.h"

namespace rez {

namespace {
// Every byte at or below the space counts as blank, so tabs, line ends and other control bytes are
// trimmed, while UTF-8 bytes (0x80 and above) never are.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && IsTrimmed(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && IsTrimmed(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsTrimmed(s[b])) ++b;
  while (e > b && IsTrimmed(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool SameTextIgnoreCase(std::string_view a, std::string_view b) {
  // The size test is only a shortcut: ASCII case mapping never changes a length.
  return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

bool TryStrToInt(std::string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    neg = text[i] == '-';
    ++i;
  }
  bool hex = false;
  // "$" and a lone "x" are taken before "0x", and "0x" needs a second character, so "0" by itself
  // stays a decimal zero.
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or prefix with no digits after it, such as "-" or "0x", is refused here.
  if (i >= text.size()) return false;
  if (hex) {
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
      int d = HexDigit(text[i]);
      if (d < 0) return false;
      v = v * 16 + static_cast<uint64_t>(d);
      // Checked after every digit, so the value never exceeds 32 bits; leading zeros are harmless
      // because they keep v at zero.
      if (v > 0xFFFFFFFFull) return false;
    }
    uint32_t bits = static_cast<uint32_t>(v);
    // Negation is done on the unsigned pattern: "-$10" gives 0xFFFFFFF0, which is -16.
    if (neg) bits = 0u - bits;
    value = static_cast<int32_t>(bits);
    return true;
  }
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // One above INT32_MAX is let through so "-2147483648" can be read; "2147483648" passes this
    // loop and is refused by the range test below.
    if (v > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return false;
  }
  if (neg) v = -v;
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToIntDef(std::string_view text, int32_t def) {
  int32_t v;
  return TryStrToInt(text, v) ? v : def;
}

bool EsiBool(std::string_view text) {
  std::string t = UpperCase(Trim(text));
  return t == "TRUE" || t == "1";
}

std::string EsiNumberText(std::string_view text) {
  std::string r;
  r.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '#' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      r += "0x";
      ++i;
    } else {
      r += text[i];
    }
  }
  return r;
}

int32_t EsiNumber(std::string_view text, int32_t def) { return StrToIntDef(EsiNumberText(text), def); }

std::string IndexText(uint32_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", value);
  return buf;
}

bool Split_IP_Address(std::string_view address, std::array<std::string, 4>& parts) {
  for (auto& p : parts) p.clear();
  std::string rest = Trim(address);
  // Exactly three dots are searched for; everything after the third dot, further dots included,
  // becomes the fourth part, which then fails the number test.
  for (int k = 0; k < 3; ++k) {
    size_t dot = rest.find('.');
    if (dot == std::string::npos) return false;
    parts[k] = Trim(std::string_view(rest).substr(0, dot));
    rest = Trim(std::string_view(rest).substr(dot + 1));
  }
  parts[3] = rest;
  bool ok = true;
  for (auto& p : parts) {
    // 1000 lies outside 0..255, so an empty or non-numeric part makes the result false; all four
    // parts are still checked and handed back.
    int32_t v = StrToIntDef(p, 1000);
    if (v < 0 || v > 255) ok = false;
  }
  return ok;
}


std::u32string ToCodePoints(std::string_view utf8) {
  std::u32string r;
  r.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp;
    size_t n = DecodeUtf8Char(utf8, i, cp);
    // An invalid byte is taken alone as a code point of its own byte value, and the scan resumes
    // at the next byte.
    if (n == 0) {
      r += static_cast<char32_t>(static_cast<unsigned char>(utf8[i]));
      ++i;
    } else {
      r += cp;
      i += n;
    }
  }
  return r;
}

size_t CodePointCount(std::string_view utf8) {
  size_t n = 0;
  for (size_t i = 0; i < utf8.size(); ++n) {
    char32_t cp;
    size_t k = DecodeUtf8Char(utf8, i, cp);
    i += k ? k : 1;
  }
  return n;
}

// Example: U+00E9 is below 0x800, so it becomes the two bytes 0xC3 and 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string FromCodePoints(std::u32string_view cps) {
  std::string r;
  r.reserve(cps.size());
  for (char32_t c : cps) AppendUtf8(r, c);
  return r;
}

}  // namespace rez
