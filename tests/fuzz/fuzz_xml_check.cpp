// libFuzzer target: the quick well-formedness check against the whole one. Where the quick
// check accepts and pugixml parses, the whole check must accept exactly when the top of the
// document is one element and comments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "core/ethercat/EsiXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool latin1 : {false, true}) {
    const bool quick = rez::QuickXmlWellFormed(text, latin1);
    const bool whole = rez::CheckXmlWellFormed(text, nullptr, latin1);
    if (!quick) continue;
    // As the file loader does: UTF-8 in place, Latin-1 converted by pugixml.
    pugi::xml_document doc;
    std::string bytes(text);
    pugi::xml_parse_result r =
        latin1 ? doc.load_buffer(bytes.data(), bytes.size(), rez::kEsiLoadOptions, pugi::encoding_latin1)
               : doc.load_buffer_inplace(bytes.data(), bytes.size(), rez::kEsiLoadOptions, pugi::encoding_utf8);
    if (!r) continue;
    if (rez::TopLevelIsOneElement(doc) != whole) std::abort();
  }
  return 0;
}
