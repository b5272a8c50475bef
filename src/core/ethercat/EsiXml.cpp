#include "core/ethercat/EsiXml.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define REZ_HAVE_SSE2 1
#else
#define REZ_HAVE_SSE2 0
#endif

#include "core/common/FileIO.h"
#include "core/common/TextCodec.h"
#include "core/common/XmlFile.h"

namespace rez {

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The encoding name of the XML declaration at the start of `s`, upper-cased without "-" and
// "_" ("ISO-8859-1" and "ISO8859-1" both give "ISO88591"); empty when none is declared.
std::string DeclaredEncoding(std::string_view s) {
  if (s.substr(0, 5) != "<?xml") return {};
  size_t end = s.find("?>");
  if (end == std::string_view::npos || end > 1024) return {};
  std::string_view decl = s.substr(0, end);
  size_t p = decl.find("encoding");
  if (p == std::string_view::npos) return {};
  p += 8;
  while (p < decl.size() && (IsXmlSpace(decl[p]) || decl[p] == '=')) ++p;
  if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\'')) return {};
  char q = decl[p++];
  std::string name;
  for (; p < decl.size() && decl[p] != q; ++p) {
    char c = decl[p];
    if (c == '-' || c == '_') continue;
    name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return name;
}

}  // namespace

namespace {

bool IsLatin1Name(const std::string& enc) {
  return enc == "ISO88591" || enc == "LATIN1" || enc == "L1" || enc == "CP819" || enc == "ISOIR100" || enc == "IBM819";
}

// Brings the bytes into UTF-8 from `start` on, except for Latin-1: a file declared ISO-8859-1
// is left as it is (true) and pugixml converts it while parsing, as it does for a bare parse.
bool PrepareBytes(std::string& bytes, size_t& start) {
  start = 0;
  std::string_view b = bytes;
  if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") {
    start = 3;
    return false;
  }
  if (b.size() >= 2 && (b.substr(0, 2) == "\xFF\xFE" || b.substr(0, 2) == "\xFE\xFF")) {
    bytes = Utf16ToUtf8(b.substr(2), b[0] == '\xFE');
    return false;
  }
  if (b.size() >= 4 && (b.substr(0, 4) == std::string_view("<\0?\0", 4) || b.substr(0, 4) == std::string_view("\0<\0?", 4))) {
    bytes = Utf16ToUtf8(b, b[0] == '\0');
    return false;
  }
  std::string enc = DeclaredEncoding(b);
  if (enc.empty() || enc == "UTF8" || enc == "USASCII" || enc == "ASCII") return false;
  if (IsLatin1Name(enc)) return true;
  if (IsAscii(b)) return false;
  if (enc == "WINDOWS1252" || enc == "CP1252" || enc == "XCP1252" || !IsValidUtf8(b)) bytes = Windows1252ToUtf8(b);
  return false;
}

}  // namespace

void EsiBytesToUtf8(std::string& bytes) {
  size_t start;
  if (PrepareBytes(bytes, start)) {
    if (!IsAscii(bytes)) bytes = Latin1ToUtf8(bytes);
  } else if (start) {
    bytes.erase(0, start);
  }
}

namespace {

// Position of the first byte in [p, end) that is a control character other than tab, LF
// and CR, or not ASCII; 16 bytes at a time where SSE2 is there (every x86-64 processor).
inline const char* SkipPlainChars(const char* p, const char* end) {
#if REZ_HAVE_SSE2
  const __m128i k20 = _mm_set1_epi8(0x20), k09 = _mm_set1_epi8(0x09), k0A = _mm_set1_epi8(0x0A),
                k0D = _mm_set1_epi8(0x0D);
  // 64 bytes with one test while all is plain (tabs and line ends are on every line of a file).
  while (end - p >= 64) {
    __m128i bad = _mm_setzero_si128();
    for (int k = 0; k < 4; ++k) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      __m128i ws = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, k09), _mm_cmpeq_epi8(x, k0A)), _mm_cmpeq_epi8(x, k0D));
      bad = _mm_or_si128(bad, _mm_andnot_si128(ws, _mm_cmplt_epi8(x, k20)));  // signed: >= 0x80 too
    }
    if (_mm_movemask_epi8(bad)) break;
    p += 64;
  }
  while (end - p >= 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(x, k20)));  // signed: >= 0x80 too
    if (m) {
      __m128i ws = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, k09), _mm_cmpeq_epi8(x, k0A)), _mm_cmpeq_epi8(x, k0D));
      m &= ~static_cast<unsigned>(_mm_movemask_epi8(ws));
      if (m) return p + std::countr_zero(m);
    }
    p += 16;
  }
#endif
  for (; p < end; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0x80 || (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)) return p;
  }
  return end;
}

// The bytes of [p, p + 64) that the quick check looks at, one bit each: "&", "=", control
// characters other than tab, LF and CR, and bytes above 0x7F.
inline uint64_t QuickMask64(const char* p) {
  uint64_t m = 0;
#if REZ_HAVE_SSE2
  const __m128i k20 = _mm_set1_epi8(0x20), k09 = _mm_set1_epi8(0x09), k0A = _mm_set1_epi8(0x0A),
                k0D = _mm_set1_epi8(0x0D), amp = _mm_set1_epi8('&'), eq = _mm_set1_epi8('=');
  for (int k = 0; k < 4; ++k) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    __m128i ws = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, k09), _mm_cmpeq_epi8(x, k0A)), _mm_cmpeq_epi8(x, k0D));
    __m128i hit = _mm_andnot_si128(ws, _mm_cmplt_epi8(x, k20));  // signed: >= 0x80 too
    hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(x, amp), _mm_cmpeq_epi8(x, eq)));
    m |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hit))) << (16 * k);
  }
#else
  for (int k = 0; k < 64; ++k) {
    unsigned char c = static_cast<unsigned char>(p[k]);
    if (c == '&' || c == '=' || c >= 0x80 || (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)) m |= uint64_t(1) << k;
  }
#endif
  return m;
}

// Finds the "<" and "&" of the document in order, from a bitmap of 64 bytes at a time, so
// that the short texts between tags cost no search of their own.
class MarkupCursor {
 public:
  MarkupCursor(const char* b, const char* e) : end_(e), base_(b), bits_(Bits(b)) {}

  // The first "<" or "&" at or after p (p never moves backwards), or the end.
  const char* Next(const char* p) {
    for (;;) {
      size_t off = static_cast<size_t>(p - base_);
      if (off < 64) {
        uint64_t m = bits_ & (~uint64_t(0) << off);
        if (m) return base_ + std::countr_zero(m);
        p = base_ + 64;
      }
      if (p >= end_) return end_;
      base_ = p;
      bits_ = Bits(p);
    }
  }

 private:
  const char* end_;
  const char* base_;
  uint64_t bits_;

  uint64_t Bits(const char* p) const {
    uint64_t m = 0;
    if (end_ - p >= 64) {
#if REZ_HAVE_SSE2
      const __m128i lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&');
      for (int k = 0; k < 4; ++k) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        uint64_t part = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, lt), _mm_cmpeq_epi8(x, amp))));
        m |= part << (16 * k);
      }
      return m;
#endif
    }
    for (int k = 0; k < 64 && p + k < end_; ++k)
      if (p[k] == '<' || p[k] == '&') m |= uint64_t(1) << k;
    return m;
  }
};

inline bool IsSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Position of the first `quote`, "<" or "&" in [p, end), or end: attribute values are short,
// one comparison of 16 bytes instead of a search call and a byte loop.
inline const char* NextValueStop(const char* p, const char* end, char quote) {
#if REZ_HAVE_SSE2
  const __m128i q = _mm_set1_epi8(quote), lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&');
  while (end - p >= 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned m = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(x, q), _mm_or_si128(_mm_cmpeq_epi8(x, lt), _mm_cmpeq_epi8(x, amp)))));
    if (m) return p + std::countr_zero(m);
    p += 16;
  }
#endif
  for (; p < end; ++p)
    if (*p == quote || *p == '<' || *p == '&') return p;
  return end;
}

// Length of the run of bytes before the first space, ">", "/" or (`attr`) "=" within the
// next 16 bytes, 16 when there is none; 0 when fewer than 16 bytes are left.
inline size_t NameRun16(const char* p, const char* end, bool attr) {
#if REZ_HAVE_SSE2
  if (end - p >= 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i stop = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('>')), _mm_cmpeq_epi8(x, _mm_set1_epi8('/'))),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\t'))),
                     _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\r')))));
    if (attr) stop = _mm_or_si128(stop, _mm_cmpeq_epi8(x, _mm_set1_epi8('=')));
    unsigned m = static_cast<unsigned>(_mm_movemask_epi8(stop));
    return m ? static_cast<size_t>(std::countr_zero(m)) : 16;
  }
#endif
  return 0;
}

// Byte classes of the tag scanner.
enum : uint8_t { kSpace = 1, kNameStop = 2, kAttrStop = 4, kValueStop = 8 };
constexpr std::array<uint8_t, 256> kClass = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned char c : {' ', '\t', '\n', '\r'}) t[c] |= kSpace | kNameStop | kAttrStop;
  t['>'] |= kNameStop | kAttrStop;
  t['/'] |= kNameStop | kAttrStop;
  t['='] |= kAttrStop;
  t['<'] |= kValueStop;
  t['&'] |= kValueStop;
  return t;
}();
inline bool Has(char c, uint8_t cls) { return kClass[static_cast<unsigned char>(c)] & cls; }

class WellFormedChecker {
 public:
  WellFormedChecker(std::string_view s, bool latin1) : b_(s.data()), e_(s.data() + s.size()), latin1_(latin1) {}

  bool Run() { return CheckCharacters() && CheckStructure(); }

  // The quick check: true when the document is well-formed provided that pugixml accepts it
  // and finds exactly one element at the top; false when that is not certain (Run decides).
  // What pugixml checks itself (tags, nesting, comments, CDATA, processing instructions) is
  // left to it; this looks at the start and the end of the document and at the few bytes
  // that matter beyond pugixml: characters, references and start tags with attributes.
  bool QuickRun() { return QuickFrame() && QuickBytes(); }
  size_t offset = 0;
  const char* reason = "";

 private:
  const char* b_;
  const char* e_;
  bool latin1_;
  std::vector<std::string_view> entities_;  // general entities declared in the DOCTYPE
  std::vector<std::string_view> attrNames_;

  bool Fail(const char* at, const char* why) {
    offset = static_cast<size_t>(at - b_);
    reason = why;
    return false;
  }

  static bool AllowedChar(uint32_t cp) {
    if (cp < 0x20) return cp == 0x9 || cp == 0xA || cp == 0xD;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    if (cp == 0xFFFE || cp == 0xFFFF) return false;
    return cp <= 0x10FFFF;
  }

  // Length of the UTF-8 sequence at p (*p >= 0x80) when it is valid and encodes a character
  // that XML allows, else 0 with `reason` set.
  size_t Utf8Char(const char* p) {
    char32_t cp;
    size_t len = DecodeUtf8Char(std::string_view(p, static_cast<size_t>(e_ - p)), 0, cp);
    if (!len) return Fail(p, "invalid UTF-8 byte"), 0;
    if (!AllowedChar(cp)) return Fail(p, "character not allowed in XML"), 0;
    return len;
  }

  // Every character of the document: an allowed character, in valid UTF-8 (or Latin-1).
  bool CheckCharacters() {
    const char* p = b_;
    while ((p = SkipPlainChars(p, e_)) < e_) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (c < 0x80) return Fail(p, "character not allowed in XML");
      if (latin1_) {
        ++p;
        continue;
      }
      size_t len = Utf8Char(p);
      if (!len) return false;
      p += len;
    }
    return true;
  }

  static bool IsNameByte(char c) {
    return !(IsSpaceByte(c) || c == '&' || c == '<' || c == '>' || c == ';' || c == '"' || c == '\'' || c == '=' ||
             c == '/' || c == '[' || c == ']' || c == '%');
  }

  bool StartsWith(const char* p, std::string_view lit) const {
    return static_cast<size_t>(e_ - p) >= lit.size() && std::memcmp(p, lit.data(), lit.size()) == 0;
  }

  const char* Find(const char* p, std::string_view lit) const {
    std::string_view rest(p, static_cast<size_t>(e_ - p));
    size_t k = rest.find(lit);
    return k == std::string_view::npos ? nullptr : p + k;
  }

  // A reference starting at *p == '&'. Returns the position after it, or null.
  const char* CheckReference(const char* p) {
    const char* j = p + 1;
    if (j < e_ && *j == '#') {
      ++j;
      bool hex = j < e_ && *j == 'x';
      if (hex) ++j;
      const char* start = j;
      uint64_t v = 0;
      while (j < e_ && j - start < 12) {
        char c = *j;
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) break;
        v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
        ++j;
      }
      if (j == start || j >= e_ || *j != ';') return Fail(p, "malformed character reference"), nullptr;
      if (v > 0x10FFFF || !AllowedChar(static_cast<uint32_t>(v)))
        return Fail(p, "character reference to a character not allowed in XML"), nullptr;
      return j + 1;
    }
    const char* start = j;
    while (j < e_ && j - start < 256 && IsNameByte(*j)) ++j;
    if (j == start || j >= e_ || *j != ';') return Fail(p, "\"&\" that starts no reference"), nullptr;
    std::string_view name(start, static_cast<size_t>(j - start));
    if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") return j + 1;
    for (std::string_view ent : entities_)
      if (ent == name) return j + 1;
    return Fail(p, "reference to an undeclared entity"), nullptr;
  }

  // DOCTYPE at p: skipped, with the names of the general entities it declares noted.
  const char* SkipDoctype(const char* p) {
    const char* j = p + 9;
    int bracket = 0;
    while (j < e_) {
      char c = *j;
      if (c == '"' || c == '\'') {
        const char* q = static_cast<const char*>(std::memchr(j + 1, c, static_cast<size_t>(e_ - j - 1)));
        if (!q) break;
        j = q + 1;
        continue;
      }
      if (c == '[') ++bracket;
      else if (c == ']') --bracket;
      else if (c == '>' && bracket <= 0) return j + 1;
      else if (c == '<' && StartsWith(j, "<!--")) {
        const char* q = Find(j + 4, "-->");
        if (!q) break;
        j = q + 3;
        continue;
      } else if (c == '<' && StartsWith(j, "<!ENTITY")) {
        const char* k = j + 8;
        while (k < e_ && IsSpaceByte(*k)) ++k;
        if (k < e_ && *k != '%') {
          const char* nb = k;
          while (k < e_ && IsNameByte(*k)) ++k;
          if (k > nb) entities_.emplace_back(nb, static_cast<size_t>(k - nb));
        }
        j = k;
        continue;
      }
      ++j;
    }
    return Fail(p, "unterminated document type declaration"), nullptr;
  }

  // Start tag at *p == '<'. Sets `empty` for "<x/>". Returns the position after it.
  const char* CheckStartTag(const char* p, bool& empty) {
    const char* j = p + 1;
    const char* nameStart = j;
    // Most names end within 16 bytes: one comparison of 16 bytes instead of a byte loop.
    size_t run = NameRun16(j, e_, false);
    j += run;
    if (run == 0 || run == 16)
      while (j < e_ && !Has(*j, kNameStop)) ++j;
    if (j == nameStart) return Fail(p, "malformed start tag"), nullptr;
    empty = false;
    if (j < e_ && *j == '>') return j + 1;  // most tags: a name alone
    attrNames_.clear();
    for (;;) {
      bool spaced = false;
      while (j < e_ && Has(*j, kSpace)) {
        ++j;
        spaced = true;
      }
      if (j >= e_) break;
      if (*j == '>') return j + 1;
      if (*j == '/') {
        if (j + 1 < e_ && j[1] == '>') {
          empty = true;
          return j + 2;
        }
        break;
      }
      if (!spaced) break;
      const char* a = j;
      run = NameRun16(j, e_, true);
      j += run;
      if (run == 0 || run == 16)
        while (j < e_ && !Has(*j, kAttrStop)) ++j;
      if (j == a) break;
      std::string_view name(a, static_cast<size_t>(j - a));
      for (std::string_view prev : attrNames_)
        if (prev == name) return Fail(a, "duplicated attribute"), nullptr;
      attrNames_.push_back(name);
      while (j < e_ && IsSpaceByte(*j)) ++j;
      if (j >= e_ || *j != '=') break;
      ++j;
      while (j < e_ && IsSpaceByte(*j)) ++j;
      if (j >= e_ || (*j != '"' && *j != '\'')) break;
      char q = *j;
      const char* k = j + 1;
      for (;;) {
        k = NextValueStop(k, e_, q);
        if (k >= e_ || *k == q) break;
        if (*k == '<') {
          // Reported only for a value that ends: an unterminated one is a malformed tag.
          if (!std::memchr(k, q, static_cast<size_t>(e_ - k))) break;
          return Fail(k, "\"<\" in an attribute value"), nullptr;
        }
        k = CheckReference(k);
        if (!k) return nullptr;
      }
      if (k >= e_) break;
      j = k + 1;
    }
    return Fail(p, "malformed start tag"), nullptr;
  }

  // Before the root element only white space, comments and processing instructions: a
  // document type declaration is left to Run. What follows the root element pugixml shows
  // (TopLevelIsOneElement), except the last byte: pugixml puts its end mark there when it
  // parses in place. So the document must end with ">" and white space, and where that ">"
  // is the last byte, the byte before it (white space aside) must not be a ">" as well: a
  // text ">" after the root element would go unseen.
  bool QuickFrame() {
    const char* t = e_;
    while (t > b_ && IsSpaceByte(t[-1])) --t;
    if (t == b_ || t[-1] != '>') return false;
    if (t == e_) {
      const char* u = t - 1;
      while (u > b_ && IsSpaceByte(u[-1])) --u;
      if (u > b_ && u[-1] == '>') return false;
    }
    const char* p = b_;
    for (;;) {
      while (p < e_ && IsSpaceByte(*p)) ++p;
      if (p >= e_ || *p != '<') return false;
      const char* q;
      if (StartsWith(p, "<?")) {
        if (!(q = Find(p + 2, "?>"))) return false;
        p = q + 2;
      } else if (StartsWith(p, "<!--")) {
        if (!(q = Find(p + 4, "-->"))) return false;
        p = q + 3;
      } else {
        break;
      }
    }
    return p + 1 < e_ && p[1] != '!' && p[1] != '/' && !Has(p[1], kNameStop);
  }

  // Characters, references and start tags with attributes, found from a bitmap of the bytes
  // that matter (QuickMask64). A start tag has an attribute exactly when it has a "=", and
  // its first "=" follows its "<" with no ">" between: from there the whole tag is checked.
  // A "=", "&" or "<" that is really part of a comment or CDATA section may look wrong here;
  // then the answer is false and Run decides.
  bool QuickBytes() {
    const char* tagEnd = b_;     // start tags and references are checked up to here
    const char* charsEnd = b_;   // characters are checked up to here
    const char* seen = b_;       // "<" and ">" are known up to here
    const char* lastLt = nullptr;
    const char* lastGt = nullptr;
    auto visit = [&](const char* q) -> bool {
      unsigned char c = static_cast<unsigned char>(*q);
      if (c == '=') {
        if (q < tagEnd) return true;
        std::string_view before(seen, static_cast<size_t>(q - seen));
        if (size_t k = before.rfind('<'); k != std::string_view::npos) lastLt = seen + k;
        if (size_t k = before.rfind('>'); k != std::string_view::npos) lastGt = seen + k;
        seen = q;
        if (!lastLt || (lastGt && lastGt > lastLt)) return true;  // a "=" in text
        char next = lastLt[1];
        if (next == '/' || next == '!' || next == '?') return true;
        bool empty;
        const char* end = CheckStartTag(lastLt, empty);
        if (!end) return false;
        tagEnd = seen = end;
        lastLt = lastGt = nullptr;
        return true;
      }
      if (c == '&') return q < tagEnd || CheckReference(q) != nullptr;
      if (q < charsEnd) return true;  // inside a UTF-8 sequence already checked
      if (c < 0x80) return Fail(q, "character not allowed in XML");
      if (latin1_) return true;
      size_t len = Utf8Char(q);
      charsEnd = q + len;
      return len != 0;
    };
    const char* p = b_;
    for (; e_ - p >= 64; p += 64)
      for (uint64_t m = QuickMask64(p); m; m &= m - 1)
        if (!visit(p + std::countr_zero(m))) return false;
    for (; p < e_; ++p) {
      unsigned char c = static_cast<unsigned char>(*p);
      if ((c == '&' || c == '=' || c >= 0x80 || (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)) && !visit(p))
        return false;
    }
    return true;
  }

  bool CheckStructure() {
    const char* p = b_;
    long depth = 0;
    int roots = 0;
    MarkupCursor markup(b_, e_);
    while (p < e_) {
      if (*p != '<') {
        if (depth == 0) {
          if (!IsSpaceByte(*p)) return Fail(p, "text outside the root element");
          ++p;
          continue;
        }
        if (*p == '&') {
          p = CheckReference(p);
          if (!p) return false;
        }
        p = markup.Next(p);
        continue;
      }
      char next = p + 1 < e_ ? p[1] : '\0';
      if (next == '/') {
        if (--depth < 0) return Fail(p, "end tag without start tag");
        if (depth > 0) {
          // Inside the root the rest of the end tag is passed over with the text after it:
          // pugixml checks end tags itself, and no "<" or "&" can be part of one.
          p = markup.Next(p + 2);
          continue;
        }
        const char* q = p + 2;
        while (q < e_ && *q != '>') ++q;
        if (q >= e_) return Fail(p, "unterminated end tag");
        p = q + 1;
      } else if (next == '!') {
        if (StartsWith(p, "<!--")) {
          const char* q = Find(p + 4, "-->");
          if (!q) return Fail(p, "unterminated comment");
          p = q + 3;
        } else if (StartsWith(p, "<![CDATA[")) {
          if (depth == 0) return Fail(p, "CDATA section outside the root element");
          const char* q = Find(p + 9, "]]>");
          if (!q) return Fail(p, "unterminated CDATA section");
          p = q + 3;
        } else if (StartsWith(p, "<!DOCTYPE")) {
          if (depth != 0 || roots != 0) return Fail(p, "misplaced document type declaration");
          p = SkipDoctype(p);
          if (!p) return false;
        } else {
          return Fail(p, "malformed markup");
        }
      } else if (next == '?') {
        const char* q = Find(p + 2, "?>");
        if (!q) return Fail(p, "unterminated processing instruction");
        p = q + 2;
      } else {
        if (depth == 0 && ++roots > 1) return Fail(p, "more than one root element");
        bool empty;
        p = CheckStartTag(p, empty);
        if (!p) return false;
        if (!empty) ++depth;
      }
      // Inside the root the text up to the next "<" or "&" needs no look of its own.
      if (depth > 0) p = markup.Next(p);
    }
    if (roots == 0) return Fail(e_, "no root element");
    if (depth != 0) return Fail(e_, "unclosed element");
    return true;
  }
};

std::string Describe(std::string_view bytes, size_t offset, const char* reason) {
  int line, column;
  OffsetToLineColumn(std::string(bytes.substr(0, offset)), static_cast<ptrdiff_t>(offset), line, column);
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason;
}

}  // namespace

bool CheckXmlWellFormed(std::string_view utf8, std::string* error, bool latin1) {
  WellFormedChecker w(utf8, latin1);
  if (w.Run()) return true;
  if (error) *error = Describe(utf8, w.offset, w.reason);
  return false;
}

bool QuickXmlWellFormed(std::string_view utf8, bool latin1) { return WellFormedChecker(utf8, latin1).QuickRun(); }

bool TopLevelIsOneElement(const pugi::xml_document& doc) {
  int elements = 0;
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_element) ++elements;
    else if (n.type() != pugi::node_comment) return false;
  }
  return elements == 1;
}

namespace {

// The checks of the bytes before they are parsed: the quick one, else the whole one.
bool CheckBeforeParse(std::string_view text, bool latin1, bool& quick, std::string* error) {
  quick = QuickXmlWellFormed(text, latin1);
  return quick || CheckXmlWellFormed(text, error, latin1);
}

// The checks, then a parse of a copy: the bytes stay as they were, so that a fault that only
// shows after the parse (more than the root element and comments at the top, for the quick
// check) is described by the whole check exactly.
bool ParseCopy(std::string_view text, bool latin1, EsiXmlDocument& out, std::string* error) {
  bool quick;
  if (!CheckBeforeParse(text, latin1, quick, error)) return false;
  pugi::xml_parse_result r =
      out.doc.load_buffer(text.data(), text.size(), kEsiLoadOptions, latin1 ? pugi::encoding_latin1 : pugi::encoding_utf8);
  if (r && (!quick || TopLevelIsOneElement(out.doc))) return true;
  if (!r) {
    if (error) *error = Describe(text, static_cast<size_t>(r.offset), r.description());
  } else if (CheckXmlWellFormed(text, error, latin1) && error) {
    *error = "content outside the root element";
  }
  out.doc.reset();
  return false;
}

}  // namespace

bool ParseEsiXml(std::string bytes, EsiXmlDocument& out, std::string* error) {
  out.doc.reset();
  size_t start;
  bool latin1 = PrepareBytes(bytes, start);
  return ParseCopy(std::string_view(bytes).substr(start), latin1, out, error);
}

namespace {

// A block from pugixml's allocator: a document can take it over for an in-place parse.
struct PugiBlock {
  char* p = nullptr;
  ~PugiBlock() {
    if (p) pugi::get_memory_deallocation_function()(p);
  }
  char* release() { return std::exchange(p, nullptr); }
};

// How a file's bytes reach pugixml; kConvert: EsiBytesToUtf8 has to turn them into UTF-8.
// A UTF-8 byte-order mark is plain UTF-8 (pugixml passes over it itself).
enum class Plain { kUtf8, kUtf8Bom, kLatin1, kConvert };
Plain PlainEncoding(std::string_view b) {
  if (b.substr(0, 3) == "\xEF\xBB\xBF") return Plain::kUtf8Bom;
  if (b.size() >= 2 && (b.substr(0, 2) == "\xFF\xFE" || b.substr(0, 2) == "\xFE\xFF" || b.substr(0, 2) == "\xEF\xBB" ||
                        (b[0] == '\0' || b[1] == '\0')))
    return Plain::kConvert;  // UTF-16, and the start of a broken mark
  std::string enc = DeclaredEncoding(b);
  if (enc.empty() || enc == "UTF8" || enc == "USASCII" || enc == "ASCII") return Plain::kUtf8;
  if (IsLatin1Name(enc)) return Plain::kLatin1;
  return IsAscii(b) ? Plain::kUtf8 : Plain::kConvert;
}

}  // namespace

bool LoadEsiXmlFile(const std::filesystem::path& path, EsiXmlDocument& out, std::string* error) {
  // The bytes go into a block that is not zero-filled first and that the document parses in
  // place: reading costs no more than pugixml's own load_file.
  out.doc.reset();
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    if (error) *error = std::strerror(EISDIR);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = std::strerror(errno ? errno : ENOENT);
    return false;
  }
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0) {
    if (error) *error = "cannot determine the file size";
    return false;
  }
  if (static_cast<uint64_t>(size) > kMaxEsiFileBytes) {
    if (error) *error = "file too large (" + std::to_string(size) + " bytes)";
    return false;
  }
  in.seekg(0, std::ios::beg);
  const size_t n = static_cast<size_t>(size);
  PugiBlock block;
  block.p = static_cast<char*>(pugi::get_memory_allocation_function()(n ? n : 1));
  if (!block.p) {
    if (error) *error = "not enough memory";
    return false;
  }
  if (n > 0 && !in.read(block.p, size)) {
    if (error) *error = std::strerror(errno ? errno : EIO);
    return false;
  }
  std::string_view text(block.p, n);
  Plain plain = PlainEncoding(text);
  if (plain == Plain::kConvert) return ParseEsiXml(std::string(text), out, error);
  if (plain == Plain::kUtf8Bom) text.remove_prefix(3);
  // pugixml converts a Latin-1 file into a copy of its own anyway.
  if (plain == Plain::kLatin1) return ParseCopy(text, true, out, error);
  bool quick;
  if (!CheckBeforeParse(text, false, quick, error)) return false;
  // The in-place parse leaves the bytes changed: for a fault the file is read again.
  pugi::xml_parse_result r = out.doc.load_buffer_inplace_own(block.release(), n, kEsiLoadOptions, pugi::encoding_utf8);
  if (r && (!quick || TopLevelIsOneElement(out.doc))) return true;
  out.doc.reset();
  std::string again, readError;
  if (!ReadFileBytes(path, again, readError, kMaxEsiFileBytes)) {
    if (error) *error = readError;
    return false;
  }
  if (!ParseEsiXml(std::move(again), out, error)) return false;
  // The file changed in between and is well-formed now: what was read first counts.
  out.doc.reset();
  if (error) *error = r ? "content outside the root element" : r.description();
  return false;
}

}  // namespace rez
