/*
 * Helpers for the EtherCAT master tests: a temporary folder holding a project and an outside
 * directory, file writing, the saved text of a device list, and a prompt that gives preset answers
 * while recording every call. TempProject owns its folder for its lifetime and removes it on
 * destruction. ScriptedPrompt's vectors let a test check which questions were asked and in what
 * order.
 */
#pragma once
// Shared by the EtherCAT master tests: a temporary project folder, a scripted prompt and
// small file helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/XmlFile.h"
#include "core/ethercat/EtherCAT_Master_File.h"
#include "core/ethercat/EtherCAT_Message.h"
#include "support/TestFiles.h"

namespace ecm {

namespace fs = std::filesystem;
using rez::test::Slurp;

inline fs::path Fixture(const char* name) { return fs::path(REZ_TEST_DATA) / "ecmaster" / name; }
inline fs::path EsiDir() { return fs::path(REZ_ESI_DIR); }

// GTEST_SKIP returns from the test when the shared ESI folder is absent; do/while(0) lets the
// macro stand as one statement followed by a semicolon.
#define REQUIRE_SHARED_ESI()                                                               \
  do {                                                                                     \
    if (!std::filesystem::is_directory(ecm::EsiDir())) GTEST_SKIP() << "no ../shared/esi"; \
  } while (0)

class TempProject {
 public:
  TempProject() {
    std::random_device rd;
    // Two random draws make the folder name, so separate instances get separate folders; "outside"
    // gives tests a location that is not under the project.
    root_ = fs::temp_directory_path() / ("rez_ecm_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_ / "project");
    fs::create_directories(root_ / "outside");
  }
  ~TempProject() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(root_, ec);
  }
  // Copying is deleted because each copy would remove the same folder.
  TempProject(const TempProject&) = delete;
  TempProject& operator=(const TempProject&) = delete;
  fs::path Root() const { return root_; }
  fs::path Dir() const { return root_ / "project"; }
  fs::path Outside() const { return root_ / "outside"; }
  // The paths come from the functions the code under test uses, so tests follow its layout.
  fs::path MasterFile() const { return rez::EtherCATMasterFile(Dir()); }
  fs::path EsiFiles() const { return rez::ESIFilesFolder(Dir()); }

 private:
  fs::path root_;
};

inline void WriteAll(const fs::path& p, const std::string& text) {
  // Missing parent folders are made first; binary mode writes the text's bytes without newline
  // translation.
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// The document the list would be saved as.
inline std::string DocumentText(const rez::TDevList& list) {
  // The document is built as saving would build it, so tests compare text without writing a file.
  pugi::xml_document doc;
  rez::BuildConfigurationDocument(list, doc);
  return rez::XmlToString(doc, true);
}

// Answers the questions from a script and records them.
class ScriptedPrompt : public rez::TEtherCATPrompt {
 public:
  // Each Confirm returns confirmAnswer and each SelectDevice returns deviceAnswer; every call also
  // stores its number, or a copy of the offered rows.
  bool confirmAnswer = true;
  int deviceAnswer = -1;
  std::vector<int> confirmed;
  std::vector<std::vector<rez::TDeviceChoiceRow>> selections;

  bool Confirm(int number) override {
    confirmed.push_back(number);
    return confirmAnswer;
  }
  int SelectDevice(const std::vector<rez::TDeviceChoiceRow>& rows) override {
    selections.push_back(rows);
    return deviceAnswer;
  }
};

}  // namespace ecm
