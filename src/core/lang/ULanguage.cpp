#include "core/lang/ULanguage.h"

#include <string_view>

#include "core/common/FileIO.h"
#include "core/common/Text.h"
#include "core/common/TextCodec.h"

namespace rez {

namespace lang_data {
extern const std::string_view kEnglishPieces[];
extern const int kEnglishPieceCount;
}  // namespace lang_data

namespace {

const std::string kBlank = " ";
constexpr std::string_view kPilcrow = "\xC2\xB6";  // U+00B6 in UTF-8
constexpr std::string_view kComment = "/#/";

// The English data: "index<TAB>text" lines, "#" comment lines, escapes \t \n \\.
void ParseEnglishLine(std::string_view line, std::vector<std::string>& texts) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line.front() == '#') return;
  size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return;
  int index = 0;
  for (char c : line.substr(0, tab)) {
    if (c < '0' || c > '9') return;
    index = index * 10 + (c - '0');
    if (index >= static_cast<int>(texts.size())) return;
  }
  std::string text;
  std::string_view raw = line.substr(tab + 1);
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      char e = raw[++i];
      text += e == 't' ? '\t' : e == 'n' ? '\n' : e;
    } else {
      text += raw[i];
    }
  }
  texts[index] = std::move(text);
}

// Only decimal digits with an optional sign make an index; the shared rule then reads them
// (and refuses what overflows).
bool ReadDecimalIndex(std::string_view text, int32_t& value) {
  size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  return TryStrToInt(text, value);
}

// Trim on a view: removes blanks and control characters (bytes <= ' ') from both ends.
std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

TMessageTable::TMessageTable() { BuildEnglish(); }

const std::string& TMessageTable::Get(int index) const {
  if (index < 0 || index >= Size()) return kBlank;
  return texts_[static_cast<size_t>(index)];
}

void TMessageTable::Put(int index, std::string text) {
  if (index < 0 || index >= Size()) return;
  texts_[static_cast<size_t>(index)] = std::move(text);
}

void TMessageTable::BuildEnglish() {
  texts_.assign(kTableSize, kBlank);
  for (int p = 0; p < lang_data::kEnglishPieceCount; ++p) {
    std::string_view piece = lang_data::kEnglishPieces[p];
    size_t start = 0;
    while (start < piece.size()) {
      size_t end = piece.find('\n', start);
      if (end == std::string_view::npos) end = piece.size();
      ParseEnglishLine(piece.substr(start, end - start), texts_);
      start = end + 1;
    }
  }
}

void TMessageTable::ApplyLanguageLine(std::string_view rawLine) {
  std::string_view line = TrimView(rawLine);
  if (line.substr(0, 3) != "STR") return;
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  // The character in front of "=" (the blank of "STR18 = text") is never part of the index;
  // step back over a whole UTF-8 sequence so a multi-byte character counts as one.
  size_t indexEnd = eq;
  if (indexEnd > 0) {
    --indexEnd;
    while (indexEnd > 0 && (static_cast<unsigned char>(line[indexEnd]) & 0xC0) == 0x80) --indexEnd;
  }
  if (indexEnd <= 3) return;
  int32_t index;
  if (!ReadDecimalIndex(TrimView(line.substr(3, indexEnd - 3)), index)) return;
  if (index < 0 || index >= Size()) return;

  std::string_view text = TrimView(line.substr(eq + 1));
  if (text.empty()) return;
  size_t comment = text.find(kComment);
  if (comment != std::string_view::npos) {
    text = TrimView(text.substr(0, comment));
    if (text.empty()) return;
  }
  // A leading pilcrow is dropped and a second one ends the text, so blanks can be kept.
  if (text.substr(0, kPilcrow.size()) == kPilcrow) text.remove_prefix(kPilcrow.size());
  size_t pilcrow = text.find(kPilcrow);
  if (pilcrow != std::string_view::npos) text = text.substr(0, pilcrow);
  texts_[static_cast<size_t>(index)].assign(text);
}

void TMessageTable::ApplyLanguageText(const std::string& utf8Text) {
  // Lines end at CR, LF or CR LF. Every step below looks at each byte a bounded number of
  // times, so a huge or hostile file costs time in proportion to its size.
  std::string_view all = utf8Text;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = all.size();
    ApplyLanguageLine(all.substr(start, end - start));
    start = end + 1;
    if (end < all.size() && all[end] == '\r' && start < all.size() && all[start] == '\n') ++start;
  }
}

bool TMessageTable::ApplyLanguageFile(const std::filesystem::path& path) {
  std::string bytes, error;
  if (!ReadFileBytes(path, bytes, error, kLanguageFileMaxBytes)) return false;
  std::string text = DecodeTextFile(bytes);
  std::string().swap(bytes);  // a huge file need not be held twice
  ApplyLanguageText(text);
  return true;
}

bool IsPlainLanguageName(std::string_view name) {
  // A language is a file of the LANGUAGE folder: a name that leads elsewhere is no language.
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  return true;
}

void TMessageTable::SelectLanguage(const std::filesystem::path& languageDir, std::string& languageName) {
  BuildEnglish();
  if (IsPlainLanguageName(languageName)) {
    std::filesystem::path file = languageDir / Utf8Path(languageName + ".lng");
    std::error_code ec;
    // A file that exists but cannot be read is treated like a missing one: English.
    if (std::filesystem::exists(file, ec) && ApplyLanguageFile(file)) return;
  }
  languageName = "English";
  std::filesystem::path english = languageDir / "English.lng";
  std::error_code ec;
  if (std::filesystem::exists(english, ec)) ApplyLanguageFile(english);
}

std::string FormatMessage(const std::string& text, std::initializer_list<long long> numbers) {
  std::string out;
  out.reserve(text.size() + 16 * numbers.size());
  auto next = numbers.begin();
  size_t i = 0;
  while (i < text.size()) {
    if (next != numbers.end() && text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'd') {
      out += std::to_string(*next++);
      i += 2;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace rez
