#include "core/ethercat/ESI_DecodeCache.h"

#include "core/common/FileIO.h"
#include "core/ethercat/ESI_Reader.h"
#include "core/ethercat/TESI_File.h"

namespace rez {

namespace fs = std::filesystem;

ESI_DecodeCache::FileStamp ESI_DecodeCache::Stamp(const fs::path& p) {
  FileStamp s;
  s.path = p;
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return s;
  s.size = fs::file_size(p, ec);
  if (ec) return s;
  s.time = fs::last_write_time(p, ec);
  if (ec) return s;
  s.exists = true;
  return s;
}

std::shared_ptr<const TEtherCATInfo> ESI_DecodeCache::Get(const fs::path& file, const fs::path& originDir,
                                                          std::string* error) {
  // Keyed by the paths as given, made absolute: the same file reached by two spellings is
  // only decoded twice, never confused with another.
  std::error_code ec;
  fs::path absFile = fs::absolute(file, ec).lexically_normal();
  fs::path absOrigin = originDir.empty() ? fs::path() : fs::absolute(originDir, ec).lexically_normal();
  auto key = std::make_pair(PathToUtf8(absFile), PathToUtf8(absOrigin));

  FileStamp esi = Stamp(absFile);
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    Entry& e = it->second;
    bool fresh = esi.exists && e.esi == esi;
    if (fresh && e.infoRefName) {
      std::optional<fs::path> ref =
          absOrigin.empty() ? std::nullopt : ResolveInfoReference(absOrigin, *e.infoRefName);
      FileStamp now = ref ? Stamp(*ref) : FileStamp{};
      fresh = now == e.infoRef;
    }
    if (fresh) {
      e.used = true;
      if (!e.info && error) *error = e.error;
      return e.info;
    }
    entries_.erase(it);
  }
  if (!esi.exists) {
    if (error) *error = "file not found";
    return nullptr;
  }

  Entry e;
  e.esi = esi;
  e.used = true;
  e.info = DecodeESIFile(absFile, absOrigin, &e.error);
  ++decodes_;
  if (e.info && !e.info->InfoRef_SL.empty()) {
    e.infoRefName = std::string(e.info->InfoRef_SL.front());
    std::optional<fs::path> ref =
        absOrigin.empty() ? std::nullopt : ResolveInfoReference(absOrigin, *e.infoRefName);
    if (ref) e.infoRef = Stamp(*ref);
  }
  // The file may have changed while it was read; then the stamp taken before is stale and
  // the next Get decodes again, which is what we want.
  if (!e.info && error) *error = e.error;
  auto info = e.info;
  entries_.emplace(std::move(key), std::move(e));
  return info;
}

void ESI_DecodeCache::Prune() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& e = it->second;
    if (!e.used && e.info.use_count() <= 1) {
      it = entries_.erase(it);
    } else {
      e.used = false;
      ++it;
    }
  }
}

}  // namespace rez
