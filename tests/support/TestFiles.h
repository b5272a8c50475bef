#pragma once
// Files and folders for core tests: a fresh temporary folder per test, removed afterwards, and
// whole-file reads and writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <process.h>
#define REZ_TEST_PID _getpid()
#else
#include <unistd.h>
#define REZ_TEST_PID ::getpid()
#endif

namespace rez::test {

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Spit(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Named after the test and the process, so tests running in parallel never share a folder.
struct TempDir {
  std::filesystem::path path;
  explicit TempDir(const std::string& prefix = "rez") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "_" + std::to_string(REZ_TEST_PID);
    if (info) name += std::string("_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
      if (c == '/' || c == '\\') c = '_';  // parameterised test names
    path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = path / name;
    std::filesystem::create_directories(p.parent_path());
    Spit(p, bytes);
    return p;
  }
};

}  // namespace rez::test
