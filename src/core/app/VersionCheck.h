#pragma once
// The check for a newer configurator version on the maker's web server: reading the version
// service's answer, and the maker's links (version service, download page, home page).
#include <string>

namespace rez {

// Version number of a text such as "VER. 1.002": the text after the first blank (all of it
// when there is none), trimmed; its 1st, 3rd, 4th and 5th characters read as an integer
// (1002). Shorter than five characters, or not a number: -1.
int Conv_Version(const std::string& Ver_str);

// True when the service's answer names a version newer than `localVersion`. An empty answer,
// "VER. 0.000" (any letter case, blanks around) or an unreadable one means no newer version.
bool IsNewerVersion(const std::string& answer, const std::string& localVersion);

// The maker's pages on `host` (a host name, or "address:port").
std::string VersionServiceUrl(const std::string& host);  // /home/download/GetversionSW.asp?nomesw=REZ4410
std::string DownloadPageUrl(const std::string& host);    // /Home/download/download.asp#ZOR4410
std::string HomePageUrl(const std::string& host);        // /HOME/default.asp?frompg=REZ4410

// A host under the reserved ".invalid" domain never answers; it is not looked up.
bool IsReservedInvalidHost(const std::string& host);

}  // namespace rez
