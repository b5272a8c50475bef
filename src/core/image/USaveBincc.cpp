/*
 * Builds the three configuration banks in memory and writes them as one set. TImageCompiler::Build
 * resets its three records and loads ParGen.xml first, then the OPC UA record at the bank 3 base,
 * then the EtherCAT record at the bank 2 base. It patches both bank addresses and the slave count
 * into the ParGen block, checks every size limit, then serializes each record into a zeroed buffer
 * of exactly its size. Write hands the finished banks to WriteFilesTogether, which stages
 * temporary files, swaps them in, and restores the old files if any rename fails.
 */
#include "core/image/USaveBincc.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include "core/common/FileIO.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace rez {

namespace {

std::string Hex(uint64_t v) {
  char buf[24];
  // "0x" plus at most 16 hexadecimal digits and the terminating zero fit in the 24 bytes.
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
  return buf;
}

// "Bank 2 is 131200 bytes (0x20080), more than the 131072 bytes (0x20000) of ..."
std::string TooLarge(int bank, uint64_t size, uint64_t limit, const std::string& what) {
  return "Bank " + std::to_string(bank) + " is " + std::to_string(size) + " bytes (" + Hex(size) +
         "), more than the " + std::to_string(limit) + " bytes (" + Hex(limit) + ") " + what +
         ". No bank file was written.";
}

std::optional<std::string> CheckSize(int bank, uint64_t size, uint64_t buffer) {
  // Only a size strictly above the buffer fails; a bank exactly as large as its buffer is
  // accepted.
  if (size > buffer) return TooLarge(bank, size, buffer, "of its buffer");
  return std::nullopt;
}

}  // namespace

std::filesystem::path BankFilePath(const std::filesystem::path& projectFolder, int n) {
  return projectFolder / "bin" / ("bank" + std::to_string(n) + ".bin");
}

std::optional<std::string> WriteFilesTogether(const std::vector<std::filesystem::path>& paths,
                                              const std::vector<const std::vector<uint8_t>*>& contents) {
  namespace fs = std::filesystem;
  std::random_device rd;
  // A number below one million is appended to the names, e.g. tag 4217 gives bank1.bin.tmp4217 and
  // bank1.bin.old4217 beside the target.
  const std::string tag = std::to_string(rd() % 1000000);
  auto sibling = [&](const fs::path& p, const char* kind) {
    return p.parent_path() / (PathToUtf8(p.filename()) + kind + tag);
  };
  std::vector<fs::path> temps, backups(paths.size());
  // These flags record, per file, which steps have completed, so the rollback undoes exactly those
  // and nothing else.
  std::vector<bool> hadOld(paths.size(), false), installed(paths.size(), false);
  auto cleanUp = [&] {
    std::error_code ec;
    // Errors are ignored here; a temporary file that has already been renamed into place no longer
    // exists under its temporary name.
    for (const fs::path& t : temps) fs::remove(t, ec);
  };

  // 1. Every new content into a temporary file beside its target; the targets are untouched.
  for (size_t i = 0; i < paths.size(); ++i) {
    temps.push_back(sibling(paths[i], ".tmp"));
    // `contents` must hold a non-null pointer for every entry of `paths`.
    const std::vector<uint8_t>& bytes = *contents[i];
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (auto err = WriteFileFlushed(temps[i], view, paths[i])) {
      cleanUp();
      return err;
    }
  }
  // 2. Swap them in, keeping each old file aside until all are in place, so that a failure
  //    half-way puts the old set back.
  std::optional<std::string> failure;
  for (size_t i = 0; i < paths.size() && !failure; ++i) {
    std::error_code ec;
    // A target that does not exist yet gets no backup, and on rollback its new file is simply
    // removed.
    if (fs::exists(paths[i], ec)) {
      backups[i] = sibling(paths[i], ".old");
      fs::rename(paths[i], backups[i], ec);
      if (ec) {
        failure = PathToUtf8(paths[i]) + ": " + ec.message();
        break;
      }
      hadOld[i] = true;
    }
    fs::rename(temps[i], paths[i], ec);
    if (ec) {
      failure = PathToUtf8(paths[i]) + ": " + ec.message();
      break;
    }
    installed[i] = true;
  }
  std::error_code ec;
  if (failure) {
    for (size_t i = 0; i < paths.size(); ++i) {
      if (installed[i] && !hadOld[i]) fs::remove(paths[i], ec);
      // Renaming the backup back over the target also covers the case where the temporary file was
      // never installed.
      if (hadOld[i]) fs::rename(backups[i], paths[i], ec);
    }
    cleanUp();
    return failure;
  }
  // Backups are deleted only once every new file is in place.
  for (size_t i = 0; i < paths.size(); ++i)
    if (hadOld[i]) fs::remove(backups[i], ec);
  return std::nullopt;
}

std::optional<std::string> TImageCompiler::Build(const std::filesystem::path& projectFolder) {
  built_ = false;
  for (auto& b : banks_) b.clear();
  parGen_.Reset();
  ethercat_.Reset();
  opcUa_.Reset();

  auto fail = [&](std::string message) -> std::optional<std::string> {
    for (auto& b : banks_) b.clear();
    return message;
  };

  if (auto err = parGen_.Load(projectFolder, opcUa_)) return fail(*err);
  // Both bank addresses go into bank 1 right after ParGen.xml loads, before the other files are
  // read.
  parGen_.SetU32(bank1::kBank2Address, kBank2Base);
  parGen_.SetU32(bank1::kBank3Address, kBank3Base);
  // Bank 3 first: its layout fixes where the NTP text handed over by ParGen.xml lies.
  if (auto err = opcUa_.Load(projectFolder, kBank3Base)) return fail(*err);
  uint32_t slaves = 0;
  if (auto err = ethercat_.Load(projectFolder, kBank2Base, slaves)) return fail(*err);
  // The slave count is known only after EtherCAT_Master.xml has been read.
  parGen_.SetU32(bank1::kSlaveCount, slaves);

  // Sizes are known from the layout; check every limit before a single byte is serialized.
  if (auto err = CheckSize(1, kBank1BlockSize, kBank1BufferSize)) return fail(*err);
  if (auto err = CheckSize(2, ethercat_.Size(), kBank2BufferSize)) return fail(*err);
  // Bank 2 must also fit in the address gap below bank 3, not only in its buffer.
  if (ethercat_.Size() > kBank2DeviceRoom)
    return fail(TooLarge(2, ethercat_.Size(), kBank2DeviceRoom,
                         "between its address " + Hex(kBank2Base) + " and bank 3 at " + Hex(kBank3Base)));
  if (auto err = CheckSize(3, opcUa_.Size(), kBank3BufferSize)) return fail(*err);

  banks_[0].assign(kBank1BlockSize, 0);
  banks_[1].assign(static_cast<size_t>(ethercat_.Size()), 0);
  banks_[2].assign(static_cast<size_t>(opcUa_.Size()), 0);
  // Each serializer must end exactly where its Load said; anything else is a layout fault.
  auto serialized = [&](int n, std::optional<size_t> end) -> std::optional<std::string> {
    // A serializer that returns nothing, or ends short of or past the buffer's size, counts as a
    // layout failure.
    if (end && *end == banks_[static_cast<size_t>(n - 1)].size()) return std::nullopt;
    return "Bank " + std::to_string(n) + " could not be laid out consistently. No bank file was written.";
  };
  // An empty bank has no buffer at all: its serializer may not write a single byte.
  auto data = [&](int n) -> uint8_t* {
    auto& b = banks_[static_cast<size_t>(n - 1)];
    return b.empty() ? nullptr : b.data();
  };
  auto highest = [&](int n) -> size_t {
    auto& b = banks_[static_cast<size_t>(n - 1)];
    // The last writable offset is passed; an empty bank gets 0 together with a null pointer.
    return b.empty() ? 0 : b.size() - 1;
  };
  if (auto err = serialized(1, parGen_.Seal(data(1), 0, highest(1)))) return fail(*err);
  if (auto err = serialized(2, ethercat_.Serialize(data(2), 0, highest(2)))) return fail(*err);
  if (auto err = serialized(3, opcUa_.Serialize(data(3), 0, highest(3)))) return fail(*err);
  // The flag is set only after all three banks have serialized, so a failed Build leaves Write
  // refusing.
  built_ = true;
  return std::nullopt;
}

std::optional<std::string> TImageCompiler::Write(const std::filesystem::path& projectFolder) const {
  if (!built_) return std::string("The configuration image has not been built.");
  return WriteFilesTogether({BankFilePath(projectFolder, 1), BankFilePath(projectFolder, 2), BankFilePath(projectFolder, 3)},
                            {&banks_[0], &banks_[1], &banks_[2]});
}

std::optional<std::string> BuildAndWriteImage(const std::filesystem::path& projectFolder, TImageLengths* lengths) {
  TImageCompiler compiler;
  if (auto err = compiler.Build(projectFolder)) return err;
  if (auto err = compiler.Write(projectFolder)) return err;
  // The lengths are filled in only after both Build and Write have succeeded.
  if (lengths) *lengths = {compiler.Length(1), compiler.Length(2), compiler.Length(3)};
  return std::nullopt;
}

}  // namespace rez
