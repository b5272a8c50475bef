// libFuzzer target: the settings reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/app/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rez::TSettings s = rez::ParseSettings(std::string(reinterpret_cast<const char*>(data), size));
  // Every value either comes from the input or is its default.
  if (s.projectName.size() > 2 * size || (s.ipAddress.size() > 2 * size && s.ipAddress != "192.168.2.205") ||
      (s.language.size() > 2 * size && s.language != "English"))
    std::abort();
  return 0;
}
