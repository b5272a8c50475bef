/*
 * Lists the language files in a folder, takes a language's name from its file name, and picks its
 * flag picture, falling back to a default flag when the language has none.
 */
#include "core/app/LanguageList.h"

#include <algorithm>
#include <system_error>

#include "core/app/Project.h"
#include "core/common/FileIO.h"
#include "core/common/Text.h"

namespace fs = std::filesystem;

namespace rez {

std::vector<std::string> Create_Lang_List(const fs::path& languageDir) {
  std::vector<std::string> list;
  std::error_code ec;
  // An error opening or advancing the iterator ends the loop quietly, so a missing or unreadable
  // folder gives an empty list, or only the entries read before the error.
  for (fs::directory_iterator it(languageDir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    // symlink_status looks at the link itself, so a link to a regular file does not count as a
    // regular file here and is skipped.
    const fs::file_status st = it->symlink_status(e2);
    if (e2 || !fs::is_regular_file(st)) continue;
    if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) continue;  // read-only
    std::u8string u = it->path().filename().u8string();
    std::string name(u.begin(), u.end());
    // The size > 4 test turns away a file named just ".lng", which would otherwise give an empty
    // language name.
    if (name.size() > 4 && UpperCase(name.substr(name.size() - 4)) == ".LNG") list.push_back(name);
  }
  std::sort(list.begin(), list.end(), LessIgnoringCase);
  return list;
}

std::string LanguageNameOf(const std::string& fileName) {
  // "Italiano.lng" gives "Italiano"; a name shorter than four characters gives an empty string.
  return fileName.size() >= 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
}

fs::path FlagPicture(const fs::path& languageDir, const std::string& name) {
  std::error_code ec;
  fs::path own = languageDir / Utf8Path(name + ".bmp");
  if (fs::is_regular_file(own, ec)) return own;
  fs::path def = languageDir / "DefaultFlag.bmp";
  if (fs::is_regular_file(def, ec)) return def;
  // The empty path is the no-picture answer, also when either check fails with an error.
  return {};
}

}  // namespace rez
