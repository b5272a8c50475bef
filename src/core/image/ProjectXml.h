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

namespace rez {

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

// Element names are short: comparing them in place is cheaper than a library call per name.
inline bool SameName(const char* a, const char* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// The names a reader looks for among an element's children, indexed by their first letter, so
// that each child costs one table look-up (a project file holds thousands of entries).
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
  std::array<pugi::xml_node, N> Find(pugi::xml_node parent) const {
    std::array<pugi::xml_node, N> found;
    uint32_t missing = N == 32 ? ~uint32_t{0} : (uint32_t{1} << N) - 1;
    for (pugi::xml_node c = parent.first_child(); c && missing != 0; c = c.next_sibling()) {
      const char* n = c.name();
      for (uint32_t m = byFirst_[static_cast<unsigned char>(n[0])] & missing; m != 0; m &= m - 1) {
        unsigned i = static_cast<unsigned>(std::countr_zero(m));
        if (SameName(n, names_[i])) {
          found[i] = c;
          missing &= ~(uint32_t{1} << i);
          break;
        }
      }
    }
    return found;
  }

 private:
  std::array<const char*, N> names_{};
  std::array<uint32_t, 256> byFirst_{};
};

// The same readers for a node already found (empty when the element is missing); NodeHex reads
// "#x" as "0x" (ESI hexadecimal texts).
int32_t NodeInt(pugi::xml_node n, int32_t def);
int32_t NodeHex(pugi::xml_node n, int32_t def);
// Text equal to an upper-case name once its ASCII letters are upper-cased (no copy made).
bool SameUpperCase(std::string_view text, std::string_view upper);
// Without the blanks and control characters at both ends, as Trim (no copy made).
std::string_view TrimView(std::string_view s);
// True when the element exists and its text is exactly `value`.
inline bool NodeIs(pugi::xml_node n, const char* value) { return n && std::strcmp(n.child_value(), value) == 0; }

// Thrown inside a builder when a required element is missing; the builder's Load turns it into
// its error result, so it never leaves the compiler.
struct TImageFileError {
  std::string message;
};

}  // namespace rez
