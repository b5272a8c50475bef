#pragma once
// File access shared by every writer and reader of the program.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rez {

// Paths are carried as UTF-8 text in the core; these convert at the file-system boundary.
std::filesystem::path Utf8Path(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& p);

// Reads a whole file. Returns false with the system's error text in `error`.
// Files larger than `maxBytes` are refused.
bool ReadFileBytes(const std::filesystem::path& path, std::string& out, std::string& error,
                   uint64_t maxBytes = UINT64_C(1) << 32);

// Writes `bytes` to `path` completely and flushes it to disk where the system allows it. On
// failure the partial file is removed and the system's error text is returned, naming `shownAs`
// (the file the caller is really writing, when `path` is its temporary).
std::optional<std::string> WriteFileFlushed(const std::filesystem::path& path, std::string_view bytes,
                                            const std::filesystem::path& shownAs);

// Writes `bytes` to a temporary file in the same folder and renames it over `path`, so a
// crash or a full disk never leaves a half-written file. Returns the system's error text on
// failure (the old file is then untouched), nothing on success.
std::optional<std::string> WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

}  // namespace rez
