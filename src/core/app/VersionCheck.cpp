/*
 * Turns version texts into integers, compares the server's answer with the local version, builds
 * the maker's three page addresses from a host, and recognises hosts under the reserved .invalid
 * domain.
 */
#include "core/app/VersionCheck.h"

#include "core/common/ProductInfo.h"
#include "core/common/Text.h"

namespace rez {

int Conv_Version(const std::string& Ver_str) {
  const size_t blank = Ver_str.find(' ');
  const std::string v = Trim(blank == std::string::npos ? Ver_str : Ver_str.substr(blank + 1));
  const std::u32string cps = ToCodePoints(v);
  // Positions count code points, not bytes. For "1.002" the characters 1, 0, 0, 2 give 1002, and
  // the second character is skipped without being checked.
  if (cps.size() < 5) return -1;
  const std::u32string joined{cps[0], cps[2], cps[3], cps[4]};
  return StrToIntDef(FromCodePoints(joined), -1);
}

bool IsNewerVersion(const std::string& answer, const std::string& localVersion) {
  const std::string trimmed = Trim(answer);
  const std::string upper = UpperCase(trimmed);
  // The "VER. 0.000" test is made after trimming and uppercasing, so " ver. 0.000 " also means no
  // newer version.
  if (upper.empty() || upper == "VER. 0.000") return false;
  const int local = Conv_Version(localVersion);
  const int remote = Conv_Version(trimmed);
  // An equal version is not newer, and -1 on either side means no newer version.
  return local != -1 && remote != -1 && remote > local;
}

std::string VersionServiceUrl(const std::string& host) {
  return "http://" + host + "/home/download/GetversionSW.asp?nomesw=" + kSoftwareCode;
}
std::string DownloadPageUrl(const std::string& host) {
  return "http://" + host + "/Home/download/download.asp#" + kDeviceModel;
}
std::string HomePageUrl(const std::string& host) {
  return "http://" + host + "/HOME/default.asp?frompg=" + kSoftwareCode;
}

bool IsReservedInvalidHost(const std::string& host) {
  std::string h = LowerCase(host);
  // For example, "Host.Invalid.:8080" becomes "host.invalid." here, then "host.invalid" once its
  // trailing dot goes, and matches.
  if (h.find(']') == std::string::npos) {  // drop a ":port" (a bracketed IPv6 address has none to drop)
    const size_t colon = h.rfind(':');
    if (colon != std::string::npos) h.resize(colon);
  }
  while (!h.empty() && h.back() == '.') h.pop_back();
  // The suffix test includes the leading dot, so "notinvalid" does not match.
  return h == "invalid" || (h.size() > 8 && h.compare(h.size() - 8, 8, ".invalid") == 0);
}

}  // namespace rez
