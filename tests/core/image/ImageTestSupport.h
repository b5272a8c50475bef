#pragma once
// A throw-away project folder (with its bin folder, as a new project has) and hand-written
// golden bytes for the image tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace rez::test {

class TempProject {
 public:
  TempProject() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("rez_image_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_ / "bin");
  }
  ~TempProject() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& Dir() const { return dir_; }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  void CopyFixture(const std::string& fixture, const std::string& name) const {
    std::filesystem::copy_file(std::filesystem::path(REZ_TEST_DATA) / "image" / fixture / name, dir_ / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::vector<uint8_t> Read(const std::string& relative) const {
    std::ifstream in(dir_ / relative, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path dir_;
};

// "01 00 E0" -> {0x01, 0x00, 0xE0}; anything but hex digit pairs separates bytes.
inline std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  std::istringstream in(text);
  std::string tok;
  while (in >> tok) out.push_back(static_cast<uint8_t>(std::stoul(tok, nullptr, 16)));
  return out;
}

inline std::vector<uint8_t> Slice(const std::vector<uint8_t>& b, size_t offset, size_t n) {
  if (offset + n > b.size()) return {};
  return std::vector<uint8_t>(b.begin() + static_cast<ptrdiff_t>(offset), b.begin() + static_cast<ptrdiff_t>(offset + n));
}

// A ParGen.xml as the parameters dialog writes it, with only the given child elements.
inline std::string ParGen(const std::string& children) {
  return "<Par_Gen>" + children + "</Par_Gen>\n<!--SW_VERSION = 1.000-->\n";
}

}  // namespace rez::test
