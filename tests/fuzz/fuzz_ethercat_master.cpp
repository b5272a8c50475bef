// libFuzzer target: EtherCAT_Master.xml of a project whose ESI_Files folder holds the small
// ESI file of the EtherCAT master tests (three devices). Load_Configuration must never crash;
// what it loaded must build a document that loads again to as many slaves, with none
// dropped, and builds to the same document.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <random>
#include <string>

#include "core/common/XmlFile.h"
#include "core/ethercat/EtherCAT_Master_File.h"

namespace {

namespace fs = std::filesystem;

// A project folder of its own under the temporary folder, removed at exit.
class Project {
 public:
  Project() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("rez_fuzz_ecm_" + std::to_string(rd()) + std::to_string(rd()));
    std::error_code ec;
    fs::create_directories(rez::ESIFilesFolder(dir_), ec);
    fs::path esi = fs::path(__FILE__).parent_path().parent_path() / "data" / "ecmaster" / "station.xml";
    if (ec || !fs::copy_file(esi, rez::ESIFilesFolder(dir_) / "station.xml", ec)) {
      std::fprintf(stderr, "cannot prepare %s from %s\n", dir_.c_str(), esi.c_str());
      std::abort();
    }
  }
  ~Project() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& Dir() const { return dir_; }

 private:
  fs::path dir_;
};

const Project& TheProject() {
  static Project p;
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& dir = TheProject().Dir();
  {
    std::ofstream out(rez::EtherCATMasterFile(dir), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }
  rez::TDevList list;
  rez::TConfigurationLoad load = rez::Load_Configuration(list, dir);
  if (!load) {
    if (!list.empty() || load.description.empty()) std::abort();
    return 0;
  }
  pugi::xml_document doc;
  rez::BuildConfigurationDocument(list, doc);
  rez::TDevList again;
  rez::TConfigurationLoad reload = rez::ReadConfigurationDocument(doc, again, dir);
  if (!reload || reload.dropped != 0 || again.size() != list.size()) std::abort();
  pugi::xml_document doc2;
  rez::BuildConfigurationDocument(again, doc2);
  if (rez::XmlToString(doc, false) != rez::XmlToString(doc2, false)) std::abort();
  return 0;
}
