// libFuzzer target: language files of any encoding and content through the loader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/common/TextCodec.h"
#include "core/lang/ULanguage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One table for the whole run: applying files on top of each other is what a language
  // change does, and rebuilding 5,900 entries per input would only slow the search down.
  static rez::TMessageTable table;
  const std::string text = rez::DecodeTextFile(std::string_view(reinterpret_cast<const char*>(data), size));
  table.ApplyLanguageText(text);
  if (table.Size() != rez::TMessageTable::kTableSize) std::abort();
  return 0;
}
