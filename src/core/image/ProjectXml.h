#pragma once
// How the image compiler reads the project files: each builder reads its file on its own, a
// missing file is not an error, and a file that is not well-formed or lacks an element the
// builder cannot do without stops the build with the file, line and column named.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/common/XmlFile.h"

namespace rez {

// How the compiler parses a project file: the project readers' options (comments and the
// declaration kept, since ParGen.xml's root is the document's first node), and each element's
// text kept in the element itself (child_value() reads it either way, and the tree is smaller).
inline constexpr unsigned kImageParseOptions = kProjectParseOptions | pugi::parse_embed_pcdata;

struct TProjectXml {
  std::filesystem::path path;
  pugi::xml_document doc;
  bool exists = false;

  // "<file>: line L, column C: <parent> has no <name> element", positioned at the parent.
  std::string MissingElement(pugi::xml_node parent, const char* name) const;
};

// Loads `path` into `file`. Returns the reader's description when the file exists but cannot
// be read or is not well-formed; a missing file leaves `file.exists` false.
std::optional<std::string> LoadProjectXml(const std::filesystem::path& path, TProjectXml& file);

// Text of the child element `name`, or nothing when there is no such child.
std::optional<std::string> ChildText(pugi::xml_node parent, const char* name);

// Integer from text with a default, for a child element; a missing child gives the default.
int32_t ChildInt(pugi::xml_node parent, const char* name, int32_t def);

// Whether a node handle is empty, without a call into the shared library for each of the
// hundred thousand siblings a large project walks. A handle is one pointer to the node, null
// for the empty handle, which is what xml_node's own test looks at.
inline bool NodeExists(pugi::xml_node n) {
  static_assert(sizeof(pugi::xml_node) == sizeof(void*) && std::is_trivially_copyable_v<pugi::xml_node>);
  return std::bit_cast<const void*>(n) != nullptr;
}

// Children found by TChildNames: handle i, empty where there is no such child. Kept as plain
// pointers so that the table costs no constructor call per name.
template <size_t N>
struct TFoundNodes {
  std::array<const void*, N> handles{};
  pugi::xml_node operator[](size_t i) const { return std::bit_cast<pugi::xml_node>(handles[i]); }
  bool Has(size_t i) const { return handles[i] != nullptr; }
};

// Equal texts, compared in place (element names and short values are a few characters long).
inline bool SameText(const char* a, const char* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// The next sibling element named `name` from `n` on (`n` itself included), or an empty handle.
inline pugi::xml_node NamedFrom(pugi::xml_node n, const char* name) {
  while (NodeExists(n) && !SameText(n.name(), name)) n = n.next_sibling();
  return n;
}

// The names a reader looks for among an element's children, indexed by their first letter, so
// that each child costs one table look-up and usually one comparison (a project file holds
// thousands of entries).
template <size_t N>
class TChildNames {
  static_assert(N <= 32, "one bit per name");

 public:
  explicit TChildNames(const char* const (&names)[N]) {
    for (size_t i = 0; i < N; ++i) {
      names_[i] = names[i];
      byFirst_[static_cast<unsigned char>(names[i][0])] |= uint32_t{1} << i;
    }
  }

  // The first child element of each name (empty where there is none), in one pass. Only
  // elements carry these names here (the readers parse no processing instructions, and text
  // and comment nodes have empty names), so the node type needs no check of its own.
  TFoundNodes<N> Find(pugi::xml_node parent) const {
    TFoundNodes<N> found;
    uint32_t missing = N == 32 ? ~uint32_t{0} : (uint32_t{1} << N) - 1;
    for (pugi::xml_node c = parent.first_child(); NodeExists(c); c = c.next_sibling()) {
      const char* n = c.name();
      for (uint32_t m = byFirst_[static_cast<unsigned char>(n[0])] & missing; m != 0; m &= m - 1) {
        unsigned i = static_cast<unsigned>(std::countr_zero(m));
        if (SameRest(n, i)) {
          found.handles[i] = std::bit_cast<const void*>(c);
          missing &= ~(uint32_t{1} << i);
          break;
        }
      }
      if (missing == 0) break;
    }
    return found;
  }

 private:
  // `n` equals name i, whose first letter is already known to match. The C library compares
  // the rest several bytes at a time without reading past a page it may not touch.
  bool SameRest(const char* n, unsigned i) const { return std::strcmp(n + 1, names_[i] + 1) == 0; }

  std::array<const char*, N> names_{};
  std::array<uint32_t, 256> byFirst_{};
};

// An element name fixed at compile time, compared letter by letter in straight-line code: a
// text that ends early differs at its terminating zero, so nothing past its end is read.
template <size_t L>
struct TFixedName {
  char text[L]{};
  constexpr TFixedName(const char (&s)[L]) {
    for (size_t i = 0; i < L; ++i) text[i] = s[i];
  }
  bool Is(const char* n) const { return Same(n, std::make_index_sequence<L>{}); }

 private:
  template <size_t... I>
  bool Same(const char* n, std::index_sequence<I...>) const {
    return ((n[I] == text[I]) && ...);
  }
};

// TChildNames for the elements read thousands of times (process-data entries, CoE objects):
// the names are part of the code, so matching a child costs a few compares and no call.
template <TFixedName... Names>
struct TChildSet {
  static constexpr size_t N = sizeof...(Names);
  static_assert(N <= 32, "one bit per name");

  static TFoundNodes<N> Find(pugi::xml_node parent) {
    TFoundNodes<N> found;
    uint32_t missing = N == 32 ? ~uint32_t{0} : (uint32_t{1} << N) - 1;
    for (pugi::xml_node c = parent.first_child(); NodeExists(c); c = c.next_sibling()) {
      Match(c.name(), std::bit_cast<const void*>(c), found, missing, std::make_index_sequence<N>{});
      if (missing == 0) break;
    }
    return found;
  }

 private:
  // The first name, in order, that is still missing and equals `n` takes the child.
  template <size_t... I>
  static void Match(const char* n, const void* c, TFoundNodes<N>& found, uint32_t& missing, std::index_sequence<I...>) {
    (void)((((missing >> I) & 1) != 0 && Names.Is(n) && (found.handles[I] = c, missing &= ~(uint32_t{1} << I), true)) ||
           ...);
  }
};

// The integer rule (StrToIntDef) for the forms the project files hold, read straight from the
// characters: 1 to 9 decimal digits, or "0x" (and "#x" when `esiHex`) with 1 to 8 hexadecimal
// digits, either letter case. False for any other text, which then goes through StrToIntDef.
inline bool QuickInt(const char* s, bool esiHex, int32_t& value) {
  if ((s[0] == '0' || (esiHex && s[0] == '#')) && (s[1] == 'x' || s[1] == 'X')) {
    uint32_t v = 0;
    const char* p = s + 2;
    for (int k = 0;; ++k, ++p) {
      char c = *p;
      if (c == 0) {
        if (k == 0) return false;
        value = static_cast<int32_t>(v);
        return true;
      }
      if (k == 8) return false;
      uint32_t d;
      if (c >= '0' && c <= '9')
        d = static_cast<uint32_t>(c - '0');
      else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        d = static_cast<uint32_t>((c | 0x20) - 'a' + 10);
      else
        return false;
      v = v * 16 + d;
    }
  }
  uint32_t v = 0;
  for (int k = 0;; ++k) {
    char c = s[k];
    if (c == 0) {
      if (k == 0) return false;
      value = static_cast<int32_t>(v);
      return true;
    }
    if (k == 9 || c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
}

// The same readers for a node already found (empty when the element is missing); NodeHex reads
// "#x" as "0x" (ESI hexadecimal texts).
int32_t TextIntSlow(const char* text, int32_t def);
int32_t TextHexSlow(const char* text, int32_t def);
inline int32_t TextInt(const char* text, int32_t def) {
  int32_t v;
  return QuickInt(text, false, v) ? v : TextIntSlow(text, def);
}
inline int32_t TextHex(const char* text, int32_t def) {
  int32_t v;
  return QuickInt(text, true, v) ? v : TextHexSlow(text, def);
}
inline int32_t NodeInt(pugi::xml_node n, int32_t def) { return NodeExists(n) ? TextInt(n.child_value(), def) : def; }
inline int32_t NodeHex(pugi::xml_node n, int32_t def) { return NodeExists(n) ? TextHex(n.child_value(), def) : def; }
// Text equal to an upper-case name once its ASCII letters are upper-cased (no copy made).
inline bool SameUpperCase(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}
// Without the blanks and control characters at both ends, as Trim (no copy made).
std::string_view TrimView(std::string_view s);
// True when the element exists and its text is exactly `value`.
inline bool NodeIs(pugi::xml_node n, const char* value) {
  return NodeExists(n) && SameText(n.child_value(), value);
}

// Thrown inside a builder when a required element is missing; the builder's Load turns it into
// its error result, so it never leaves the compiler.
struct TImageFileError {
  std::string message;
};

}  // namespace rez
