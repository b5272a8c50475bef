#pragma once
// Text rules shared by every subsystem. Each rule has exactly one implementation here;
// nothing else in the program parses integers, ESI booleans or dotted addresses.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rez {

// Removes blanks and control characters (every byte <= ' ') from both ends.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// ASCII upper/lower case; other bytes (UTF-8 sequences) are left alone.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameTextIgnoreCase(std::string_view a, std::string_view b);

// Integer from text with a default: leading blanks, optional sign, then decimal digits, or
// hexadecimal digits after "$", "x" or "0x" (either letter case). Empty text, trailing
// characters or overflow give `def`. A hexadecimal text of up to 32 bits is read as a 32-bit
// pattern ("0xFFFFFFFF" is -1); decimal outside the signed 32-bit range overflows.
int32_t StrToIntDef(std::string_view text, int32_t def);
// Same rule, reporting success instead of taking a default.
bool TryStrToInt(std::string_view text, int32_t& value);

// ESI boolean: trimmed and upper-cased "TRUE" or "1".
bool EsiBool(std::string_view text);
// ESI number text: every "#x" (any letter case) becomes "0x".
std::string EsiNumberText(std::string_view text);
// ESI number: EsiNumberText, then StrToIntDef.
int32_t EsiNumber(std::string_view text, int32_t def);
// Index text: "0x" and at least four upper-case hexadecimal digits.
std::string IndexText(uint32_t value);

// Dotted IPv4 address split: true when four parts all read 0..255 (a part that is not a
// number counts as 1000). The parts are handed back trimmed in any case.
bool Split_IP_Address(std::string_view address, std::array<std::string, 4>& parts);

// Number of Unicode code points of UTF-8 text (invalid bytes count one each).
size_t CodePointCount(std::string_view utf8);
// The code points of UTF-8 text (an invalid byte gives its own value).
std::u32string ToCodePoints(std::string_view utf8);
std::string FromCodePoints(std::u32string_view cps);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace rez
