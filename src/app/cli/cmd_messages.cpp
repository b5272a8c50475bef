// rez4410-cli messages: prints the message table, one "index<TAB>text" line per entry.
#include <filesystem>
#include <iostream>
#include <string>

#include "app/cli/CliRegistry.h"
#include "core/common/FileIO.h"
#include "core/lang/ULanguage.h"

namespace rez::cli {
namespace {

// Backslash, tab and newline are escaped so that every entry stays on one line.
std::string EscapeLine(const std::string& text) {
  // The backslash is doubled, so a text that already holds a backslash followed by 't' prints as
  // \\t and cannot be mistaken for an escaped tab. Carriage returns and all other characters pass
  // through unchanged.
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

struct MessagesOptions {
  std::string language;
  std::string languageDir;
  // Lets the action ask count() whether --language-dir was given at all, apart from whatever value
  // it holds.
  CLI::Option* dirOption = nullptr;
};

// The configurator keeps its language files in LANGUAGE beside the program file; the tool
// looks there too unless told otherwise.
std::filesystem::path DefaultLanguageDir() {
#ifdef __linux__
  // When /proc/self/exe cannot be read, the relative "LANGUAGE" folder is used, resolved against
  // the current directory.
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return exe.parent_path() / "LANGUAGE";
#endif
  return "LANGUAGE";
}

const Registrar reg{
    "messages",
    "Print the message table (index<TAB>text); with --language, after applying that language file",
    [](CLI::App& sub) -> std::function<int()> {
      auto opt = std::make_shared<MessagesOptions>();
      sub.add_option("--language", opt->language,
                     "Language name: applies <language-dir>/<NAME>.lng, English when it is missing");
      opt->dirOption = sub.add_option("--language-dir", opt->languageDir,
                                      "Folder of the language files (default: LANGUAGE beside the program)");
      return [opt]() -> int {
        TMessageTable table;
        if (!opt->language.empty()) {
          bool explicitDir = opt->dirOption->count() > 0;
          std::filesystem::path dir = explicitDir ? Utf8Path(opt->languageDir) : DefaultLanguageDir();
          std::error_code ec;
          // Only a folder given explicitly is checked; a missing default folder is passed on to
          // SelectLanguage as it is.
          if (explicitDir && !std::filesystem::is_directory(dir, ec)) {
            std::cerr << "error: --language-dir: not a folder: " << opt->languageDir << "\n";
            return kExitUsage;
          }
          std::string name = opt->language;
          // SelectLanguage may rewrite `name`, and a changed name means it fell back to another
          // language.
          table.SelectLanguage(dir, name);
          if (name != opt->language)
            std::cerr << "note: no readable language file for \"" << opt->language << "\", using " << name
                      << "\n";
        }
        std::string out;
        // Indices run from 0 to Size() - 1. The whole table is built in one string and written
        // once, so the stream state checked below covers every line.
        for (int i = 0; i < table.Size(); ++i) {
          out += std::to_string(i);
          out += '\t';
          out += EscapeLine(table.Get(i));
          out += '\n';
        }
        std::cout << out << std::flush;
        return std::cout ? kExitOk : kExitFailure;
      };
    }};

}  // namespace
}  // namespace rez::cli
