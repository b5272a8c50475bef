#pragma once
// The message table: every user-visible text of the program, fetched by number.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace rez {

class TMessageTable {
 public:
  static constexpr int kTableSize = 5900;
  // Larger language files are refused (treated as unreadable): far beyond any real one.
  static constexpr uint64_t kLanguageFileMaxBytes = UINT64_C(512) << 20;

  TMessageTable();  // built in English

  // The entry at `index`; an index outside the table gives " " (callers use fixed indices).
  const std::string& Get(int index) const;
  // Replaces one entry; an index outside the table is ignored.
  void Put(int index, std::string text);
  int Size() const { return static_cast<int>(texts_.size()); }

  // Clears the table and fills it with the 5,900 English texts compiled into the program.
  void BuildEnglish();
  // Applies the lines of a language file's text (already decoded to UTF-8).
  void ApplyLanguageText(const std::string& utf8Text);
  // Applies one line of a language file ("STR<index> = <text>"); lines that do not match are
  // ignored.
  void ApplyLanguageLine(std::string_view line);
  // Reads and applies a language file (any supported encoding). Returns false when the
  // file cannot be read; the table is then unchanged.
  bool ApplyLanguageFile(const std::filesystem::path& path);
  // Builds in English, then applies LANGUAGE/<languageName>.lng; when that file is missing or
  // unreadable, or the name is not a plain file name (IsPlainLanguageName), languageName
  // becomes "English" and LANGUAGE/English.lng is applied if present.
  void SelectLanguage(const std::filesystem::path& languageDir, std::string& languageName);

 private:
  std::vector<std::string> texts_;
};

// True for a name that can only denote a file of the LANGUAGE folder (no separators, not
// empty, not "." or "..").
bool IsPlainLanguageName(std::string_view name);

// Replaces each "%d" of `text` in turn by the next number (extra "%d" stay as they are).
std::string FormatMessage(const std::string& text, std::initializer_list<long long> numbers);

}  // namespace rez
