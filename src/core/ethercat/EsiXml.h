#pragma once
// Loading the bytes of an ESI file (or of a module file it references) into a pugixml
// document: the text encoding is turned into UTF-8 first, and the document must be
// well-formed XML 1.0, also where pugixml alone would be lenient.
#include <cstdint>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace rez {

// Parse options of the ESI reader: comments stay in the tree (the reader skips them where
// it walks, and they count as child nodes), whitespace-only text does not. A text that is
// the first child of an element is stored as the element's value instead of a node of its
// own (parse_embed_pcdata): half the nodes for the leaf elements that make up an ESI file.
constexpr unsigned kEsiParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_embed_pcdata;
// The options the files are loaded with: the same, and whatever stands beside the root
// element (text, CDATA, a document type declaration) kept as a node for the quick check.
constexpr unsigned kEsiLoadOptions = kEsiParseOptions | pugi::parse_fragment | pugi::parse_doctype;

// Files above this size are refused (a legitimate ESI file is some tens of megabytes).
constexpr uint64_t kMaxEsiFileBytes = UINT64_C(512) << 20;

// A parsed document (it owns the bytes it was parsed from).
struct EsiXmlDocument {
  pugi::xml_document doc;
};

// Turns the bytes of an XML file into UTF-8 without byte-order mark: a BOM (UTF-8, UTF-16
// LE/BE) or a UTF-16 start without BOM decides first; otherwise the encoding declared in
// the XML declaration: ISO-8859-1 (and its aliases) and windows-1252 are converted; UTF-8,
// US-ASCII or no declaration are taken as they are. Any other declared encoding is taken as
// UTF-8 when the bytes are valid UTF-8, else as windows-1252.
void EsiBytesToUtf8(std::string& bytes);

// True when `utf8` is a well-formed XML 1.0 document as far as pugixml does not check it
// itself: only allowed characters (valid UTF-8, no control characters, no U+FFFE/U+FFFF,
// no surrogates, also through character references), every "&" starts a predefined,
// declared or character reference, exactly one root element, no text outside it, no
// attribute twice in one tag, no "<" in attribute values. On failure `error` names line,
// column and reason.
// `latin1`: the bytes are ISO-8859-1 (every byte is a character) instead of UTF-8.
bool CheckXmlWellFormed(std::string_view utf8, std::string* error, bool latin1 = false);

// A fast check for the common case, before the parse: true when CheckXmlWellFormed would
// accept the bytes, provided that pugixml then parses them with kEsiLoadOptions and finds
// one element and nothing but comments beside it at the top (TopLevelIsOneElement); false
// when that cannot be told this way, which says nothing yet (CheckXmlWellFormed decides).
// It passes over what pugixml checks itself.
bool QuickXmlWellFormed(std::string_view utf8, bool latin1 = false);
bool TopLevelIsOneElement(const pugi::xml_document& doc);

// The same encoding rules, the checks above, then a pugixml parse of a copy (pugixml converts
// a Latin-1 file itself, as in a bare parse). False with a
// description ("line L, column C: reason") when the bytes are not a well-formed document.
bool ParseEsiXml(std::string bytes, EsiXmlDocument& out, std::string* error);

// Reads a file (at most kMaxEsiFileBytes) and parses it as above.
bool LoadEsiXmlFile(const std::filesystem::path& path, EsiXmlDocument& out, std::string* error);

}  // namespace rez
