/*
 * Converts between UTF-8 strings and paths, reads a whole file within a size limit, and writes
 * files without leaving a partial one behind. WriteFileFlushed writes, flushes, syncs on POSIX and
 * closes, and removes the file on any failure. WriteFileAtomic writes through it to a temporary
 * file beside the target, then renames that file over the target. Each failure comes back as text
 * starting with the path.
 */
#include "core/common/FileIO.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace rez {

std::filesystem::path Utf8Path(std::string_view utf8) {
  // Going through u8string makes the bytes read as UTF-8, whatever the system's narrow encoding
  // is.
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string PathToUtf8(const std::filesystem::path& p) {
  std::u8string s = p.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

bool ReadFileBytes(const std::filesystem::path& path, std::string& out, std::string& error, uint64_t maxBytes) {
  out.clear();
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = std::strerror(EISDIR);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // The stream may fail with errno still 0; ENOENT's text is used then.
    error = std::strerror(errno ? errno : ENOENT);
    return false;
  }
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0) {
    error = "cannot determine the file size";
    return false;
  }
  if (static_cast<uint64_t>(size) > maxBytes) {
    error = "file too large (" + std::to_string(size) + " bytes)";
    return false;
  }
  in.seekg(0, std::ios::beg);
  out.resize(static_cast<size_t>(size));
  // On a short read out is cleared, so a false result leaves out empty on every path.
  if (size > 0 && !in.read(out.data(), size)) {
    error = std::strerror(errno ? errno : EIO);
    out.clear();
    return false;
  }
  return true;
}

std::optional<std::string> WriteFileFlushed(const std::filesystem::path& path, std::string_view bytes,
                                            const std::filesystem::path& shownAs) {
  std::FILE* f = nullptr;
#ifdef _WIN32
  f = _wfopen(path.c_str(), L"wb");
#else
  f = std::fopen(path.c_str(), "wb");
#endif
  if (!f) return PathToUtf8(shownAs) + ": " + std::strerror(errno);
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  int err = ok ? 0 : errno;
  // Only the first error is kept, because each later step records err only while ok is still true.
  if (std::fflush(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
#ifndef _WIN32
  // An EINVAL from fsync is not treated as a write failure.
  if (ok && ::fsync(fileno(f)) != 0 && errno != EINVAL) {
    ok = false;
    err = errno;
  }
#endif
  // fclose runs even after an earlier failure, so the handle is always released.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    // The message names shownAs, so a failure on the temporary file is reported under the target's
    // name.
    return PathToUtf8(shownAs) + ": " + std::strerror(err ? err : EIO);
  }
  return std::nullopt;
}

std::optional<std::string> WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
  namespace fs = std::filesystem;
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::random_device rd;
  // The temporary file sits in the target's folder, so the rename stays on one file system; the
  // random suffix makes a clash between two writers unlikely.
  fs::path tmp = dir / (path.filename().string() + ".tmp" + std::to_string(rd() % 1000000));
  if (auto err = WriteFileFlushed(tmp, bytes, path)) return err;
  std::error_code ec;
  fs::rename(tmp, path, ec);
  // On failure the temporary file is removed and the target is left as it was.
  if (ec) {
    std::error_code ec2;
    fs::remove(tmp, ec2);
    return PathToUtf8(path) + ": " + ec.message();
  }
  return std::nullopt;
}

}  // namespace rez
