#pragma once
// The language files the options dialog offers, and their flag pictures.
#include <filesystem>
#include <string>
#include <vector>

namespace rez {

inline constexpr int kLanguagesPerPage = 6;

// File names ("Italiano.lng") of the language files in `languageDir`, sorted without regard
// to letter case. Only plain files ending in ".lng" (any letter case) count; read-only files
// and links are left out, as the workstation's file attributes would leave them out.
std::vector<std::string> Create_Lang_List(const std::filesystem::path& languageDir);

// Number of pages of six for n languages.
inline int LanguagePageCount(int n) { return (n + kLanguagesPerPage - 1) / kLanguagesPerPage; }

// The language name of a list entry: the file name without its last four characters.
std::string LanguageNameOf(const std::string& fileName);

// LANGUAGE/<name>.bmp when it exists, else LANGUAGE/DefaultFlag.bmp when that exists, else
// an empty path (no picture).
std::filesystem::path FlagPicture(const std::filesystem::path& languageDir, const std::string& name);

}  // namespace rez
