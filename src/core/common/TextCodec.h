#pragma once
// Turning the bytes of a text file into UTF-8.
#include <string>
#include <string_view>

namespace rez {

// The character of the UTF-8 sequence at bytes[i]: its length (1 for ASCII) with `cp` set, or
// 0 when the sequence is not valid UTF-8 (cut short, overlong, a surrogate, above U+10FFFF).
size_t DecodeUtf8Char(std::string_view bytes, size_t i, char32_t& cp);
bool IsValidUtf8(std::string_view bytes);
std::string Windows1252ToUtf8(std::string_view bytes);
std::string Latin1ToUtf8(std::string_view bytes);
// UTF-16 (little- or big-endian, without BOM) to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// A text file's bytes as UTF-8: a UTF-8, UTF-16 LE or UTF-16 BE byte-order mark decides the
// encoding; without one the bytes are UTF-8 when they are valid UTF-8, else Windows-1252
// (the code page the files of the original workstations were written in).
std::string DecodeTextFile(std::string_view bytes);

}  // namespace rez
