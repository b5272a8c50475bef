#include "core/ethercat/EsiXml.h"

#include <cstring>
#include <vector>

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

void EsiBytesToUtf8(std::string& bytes) {
  std::string_view b = bytes;
  if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.erase(0, 3);
    return;
  }
  if (b.size() >= 2 && (b.substr(0, 2) == "\xFF\xFE" || b.substr(0, 2) == "\xFE\xFF")) {
    bytes = Utf16ToUtf8(b.substr(2), b[0] == '\xFE');
    return;
  }
  if (b.size() >= 4 && (b.substr(0, 4) == std::string_view("<\0?\0", 4) || b.substr(0, 4) == std::string_view("\0<\0?", 4))) {
    bytes = Utf16ToUtf8(b, b[0] == '\0');
    return;
  }
  std::string enc = DeclaredEncoding(b);
  if (enc.empty() || enc == "UTF8" || enc == "USASCII" || enc == "ASCII") return;
  if (IsAscii(b)) return;
  if (enc == "ISO88591" || enc == "LATIN1" || enc == "L1" || enc == "CP819" || enc == "ISOIR100" ||
      enc == "IBM819") {
    bytes = Latin1ToUtf8(b);
  } else if (enc == "WINDOWS1252" || enc == "CP1252" || enc == "XCP1252") {
    bytes = Windows1252ToUtf8(b);
  } else if (!IsValidUtf8(b)) {
    bytes = Windows1252ToUtf8(b);
  }
}

namespace {

class WellFormedChecker {
 public:
  explicit WellFormedChecker(std::string_view s) : s_(s), n_(s.size()) {}

  bool Run() { return CheckCharacters() && CheckStructure(); }
  size_t offset = 0;
  const char* reason = "";

 private:
  std::string_view s_;
  size_t n_;
  std::vector<std::string_view> entities_;  // general entities declared in the DOCTYPE
  std::vector<std::string_view> attrNames_;

  bool Fail(size_t at, const char* why) {
    offset = at;
    reason = why;
    return false;
  }

  static bool AllowedChar(uint32_t cp) {
    if (cp < 0x20) return cp == 0x9 || cp == 0xA || cp == 0xD;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    if (cp == 0xFFFE || cp == 0xFFFF) return false;
    return cp <= 0x10FFFF;
  }

  // Every character of the document: valid UTF-8 of an allowed character.
  bool CheckCharacters() {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s_.data());
    size_t i = 0;
    while (i < n_) {
      unsigned char c = p[i];
      if (c >= 0x20 && c < 0x80) {
        ++i;
        continue;
      }
      if (c < 0x20) {
        if (c != 0x9 && c != 0xA && c != 0xD) return Fail(i, "character not allowed in XML");
        ++i;
        continue;
      }
      size_t len;
      uint32_t cp, min;
      if ((c & 0xE0) == 0xC0) {
        len = 2; cp = c & 0x1F; min = 0x80;
      } else if ((c & 0xF0) == 0xE0) {
        len = 3; cp = c & 0x0F; min = 0x800;
      } else if ((c & 0xF8) == 0xF0) {
        len = 4; cp = c & 0x07; min = 0x10000;
      } else {
        return Fail(i, "invalid UTF-8 byte");
      }
      if (i + len > n_) return Fail(i, "invalid UTF-8 byte");
      for (size_t k = 1; k < len; ++k) {
        unsigned char d = p[i + k];
        if ((d & 0xC0) != 0x80) return Fail(i, "invalid UTF-8 byte");
        cp = (cp << 6) | (d & 0x3F);
      }
      if (cp < min) return Fail(i, "invalid UTF-8 byte");
      if (!AllowedChar(cp)) return Fail(i, "character not allowed in XML");
      i += len;
    }
    return true;
  }

  static bool IsNameByte(char c) {
    return !(IsXmlSpace(c) || c == '&' || c == '<' || c == '>' || c == ';' || c == '"' || c == '\'' || c == '=' ||
             c == '/' || c == '[' || c == ']' || c == '%');
  }

  // A reference starting at s_[i] == '&'. Returns the position after it, or npos.
  size_t CheckReference(size_t i) {
    size_t j = i + 1;
    if (j < n_ && s_[j] == '#') {
      ++j;
      bool hex = j < n_ && s_[j] == 'x';
      if (hex) ++j;
      size_t start = j;
      uint64_t v = 0;
      while (j < n_ && j - start < 12) {
        char c = s_[j];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) break;
        v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
        ++j;
      }
      if (j == start || j >= n_ || s_[j] != ';') {
        Fail(i, "malformed character reference");
        return std::string_view::npos;
      }
      if (v > 0x10FFFF || !AllowedChar(static_cast<uint32_t>(v))) {
        Fail(i, "character reference to a character not allowed in XML");
        return std::string_view::npos;
      }
      return j + 1;
    }
    size_t start = j;
    while (j < n_ && j - start < 256 && IsNameByte(s_[j])) ++j;
    if (j == start || j >= n_ || s_[j] != ';') {
      Fail(i, "\"&\" that starts no reference");
      return std::string_view::npos;
    }
    std::string_view name = s_.substr(start, j - start);
    if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") return j + 1;
    for (std::string_view e : entities_)
      if (e == name) return j + 1;
    Fail(i, "reference to an undeclared entity");
    return std::string_view::npos;
  }

  // DOCTYPE at s_[i]: skipped, with the names of the general entities it declares noted.
  size_t SkipDoctype(size_t i) {
    size_t j = i + 9;
    int bracket = 0;
    while (j < n_) {
      char c = s_[j];
      if (c == '"' || c == '\'') {
        size_t e = s_.find(c, j + 1);
        if (e == std::string_view::npos) break;
        j = e + 1;
        continue;
      }
      if (c == '[') ++bracket;
      else if (c == ']') --bracket;
      else if (c == '>' && bracket <= 0) return j + 1;
      else if (c == '<' && s_.compare(j, 4, "<!--") == 0) {
        size_t e = s_.find("-->", j + 4);
        if (e == std::string_view::npos) break;
        j = e + 3;
        continue;
      } else if (c == '<' && s_.compare(j, 8, "<!ENTITY") == 0) {
        size_t k = j + 8;
        while (k < n_ && IsXmlSpace(s_[k])) ++k;
        if (k < n_ && s_[k] != '%') {
          size_t b = k;
          while (k < n_ && IsNameByte(s_[k])) ++k;
          if (k > b) entities_.push_back(s_.substr(b, k - b));
        }
        j = k;
        continue;
      }
      ++j;
    }
    Fail(i, "unterminated document type declaration");
    return std::string_view::npos;
  }

  // Start tag at s_[i] == '<'. Sets `empty` for "<x/>". Returns the position after it.
  size_t CheckStartTag(size_t i, bool& empty) {
    size_t j = i + 1;
    size_t nameStart = j;
    while (j < n_ && !IsXmlSpace(s_[j]) && s_[j] != '>' && s_[j] != '/') ++j;
    if (j == nameStart) {
      Fail(i, "malformed start tag");
      return std::string_view::npos;
    }
    attrNames_.clear();
    empty = false;
    for (;;) {
      bool spaced = false;
      while (j < n_ && IsXmlSpace(s_[j])) {
        ++j;
        spaced = true;
      }
      if (j >= n_) break;
      if (s_[j] == '>') return j + 1;
      if (s_[j] == '/') {
        if (j + 1 < n_ && s_[j + 1] == '>') {
          empty = true;
          return j + 2;
        }
        break;
      }
      if (!spaced) break;
      size_t a = j;
      while (j < n_ && !IsXmlSpace(s_[j]) && s_[j] != '=' && s_[j] != '>' && s_[j] != '/') ++j;
      if (j == a) break;
      std::string_view name = s_.substr(a, j - a);
      for (std::string_view prev : attrNames_)
        if (prev == name) {
          Fail(a, "duplicated attribute");
          return std::string_view::npos;
        }
      attrNames_.push_back(name);
      while (j < n_ && IsXmlSpace(s_[j])) ++j;
      if (j >= n_ || s_[j] != '=') break;
      ++j;
      while (j < n_ && IsXmlSpace(s_[j])) ++j;
      if (j >= n_ || (s_[j] != '"' && s_[j] != '\'')) break;
      char q = s_[j];
      size_t v = j + 1;
      size_t e = s_.find(q, v);
      if (e == std::string_view::npos) break;
      for (size_t k = v; k < e; ++k) {
        if (s_[k] == '<') {
          Fail(k, "\"<\" in an attribute value");
          return std::string_view::npos;
        }
        if (s_[k] == '&') {
          size_t after = CheckReference(k);
          if (after == std::string_view::npos) return after;
          k = after - 1;
        }
      }
      j = e + 1;
    }
    Fail(i, "malformed start tag");
    return std::string_view::npos;
  }

  bool CheckStructure() {
    size_t i = 0;
    long depth = 0;
    int roots = 0;
    while (i < n_) {
      char c = s_[i];
      if (c != '<') {
        if (depth == 0) {
          if (!IsXmlSpace(c)) return Fail(i, "text outside the root element");
          ++i;
          continue;
        }
        if (c == '&') {
          size_t after = CheckReference(i);
          if (after == std::string_view::npos) return false;
          i = after;
          continue;
        }
        // Jump to the next markup or reference.
        const char* p = s_.data() + i;
        const char* end = s_.data() + n_;
        while (p < end && *p != '<' && *p != '&') ++p;
        i = static_cast<size_t>(p - s_.data());
        continue;
      }
      if (s_.compare(i, 4, "<!--") == 0) {
        size_t e = s_.find("-->", i + 4);
        if (e == std::string_view::npos) return Fail(i, "unterminated comment");
        i = e + 3;
      } else if (s_.compare(i, 9, "<![CDATA[") == 0) {
        if (depth == 0) return Fail(i, "CDATA section outside the root element");
        size_t e = s_.find("]]>", i + 9);
        if (e == std::string_view::npos) return Fail(i, "unterminated CDATA section");
        i = e + 3;
      } else if (s_.compare(i, 2, "<?") == 0) {
        size_t e = s_.find("?>", i + 2);
        if (e == std::string_view::npos) return Fail(i, "unterminated processing instruction");
        i = e + 2;
      } else if (s_.compare(i, 9, "<!DOCTYPE") == 0) {
        if (depth != 0 || roots != 0) return Fail(i, "misplaced document type declaration");
        i = SkipDoctype(i);
        if (i == std::string_view::npos) return false;
      } else if (s_.compare(i, 2, "</") == 0) {
        if (--depth < 0) return Fail(i, "end tag without start tag");
        size_t e = s_.find('>', i + 2);
        if (e == std::string_view::npos) return Fail(i, "unterminated end tag");
        i = e + 1;
      } else {
        if (depth == 0 && ++roots > 1) return Fail(i, "more than one root element");
        bool empty;
        i = CheckStartTag(i, empty);
        if (i == std::string_view::npos) return false;
        if (!empty) ++depth;
      }
    }
    if (roots == 0) return Fail(n_, "no root element");
    if (depth != 0) return Fail(n_, "unclosed element");
    return true;
  }
};

std::string Describe(std::string_view bytes, size_t offset, const char* reason) {
  int line, column;
  OffsetToLineColumn(std::string(bytes.substr(0, offset)), static_cast<ptrdiff_t>(offset), line, column);
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason;
}

}  // namespace

bool CheckXmlWellFormed(std::string_view utf8, std::string* error) {
  WellFormedChecker w(utf8);
  if (w.Run()) return true;
  if (error) *error = Describe(utf8, w.offset, w.reason);
  return false;
}

bool ParseEsiXml(std::string bytes, EsiXmlDocument& out, std::string* error) {
  out.doc.reset();
  EsiBytesToUtf8(bytes);
  if (!CheckXmlWellFormed(bytes, error)) {
    out.buffer.clear();
    return false;
  }
  out.buffer = std::move(bytes);
  pugi::xml_parse_result r = out.doc.load_buffer_inplace(out.buffer.data(), out.buffer.size(), kEsiParseOptions,
                                                         pugi::encoding_utf8);
  if (!r) {
    if (error) *error = Describe(out.buffer, static_cast<size_t>(r.offset), r.description());
    out.doc.reset();
    out.buffer.clear();
    return false;
  }
  return true;
}

bool LoadEsiXmlFile(const std::filesystem::path& path, EsiXmlDocument& out, std::string* error) {
  std::string bytes, err;
  if (!ReadFileBytes(path, bytes, err, kMaxEsiFileBytes)) {
    if (error) *error = err;
    return false;
  }
  return ParseEsiXml(std::move(bytes), out, error);
}

}  // namespace rez
