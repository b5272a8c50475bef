// The update job file against texts written by hand, and the write-then-launch order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/common/FileIO.h"
#include "support/TestFiles.h"
#include "core/update/UpdateJob.h"

namespace fs = std::filesystem;
using rez::test::Slurp;

namespace {

// The expected files spell paths with "/"; the job file uses the platform's separator.
std::string NativeFileNames(std::string text) {
#ifdef _WIN32
  const std::string open = "<Ope_FileName>", close = "</Ope_FileName>";
  for (size_t p = text.find(open); p != std::string::npos; p = text.find(open, p + 1)) {
    const size_t end = text.find(close, p);
    for (size_t i = p + open.size(); i < end; ++i)
      if (text[i] == '/') text[i] = '\\';
  }
#endif
  return text;
}

class UpdateJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("rez_job_" + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(UpdateJobTest, WritesTheDocumentedFileForEachOption) {
  struct Case {
    rez::TUpdateOption option;
    bool readBack;
    const char* project;
    const char* expected;
  };
  const Case cases[] = {
      {rez::TUpdateOption::FirmwareAndConfiguration, true, "/prog/PROJECTS/Plant",
       "job_option0_readback.xml"},
      {rez::TUpdateOption::Firmware, false, "/prog/PROJECTS/Plant", "job_option1_no_readback.xml"},
      // A project name with a markup character and a non-ASCII letter survives as text.
      {rez::TUpdateOption::Configuration, false,
       "/prog/PROJECTS/R&D S\xC3\xBC"
       "d",
       "job_option2_no_readback.xml"},
  };
  for (const auto& c : cases) {
    rez::TUpdateJob job;
    job.address = "192.168.2.205";
    job.option = c.option;
    job.readBack = c.readBack;
    job.masterFolder = rez::Utf8Path("/prog/MASTER");
    job.projectFolder = rez::Utf8Path(c.project);
    const fs::path file = rez::UpdateJobFile(dir_);
    ASSERT_FALSE(rez::WriteUpdateJob(job, file).has_value()) << c.expected;
    EXPECT_EQ(Slurp(file), NativeFileNames(Slurp(fs::path(REZ_TEST_DATA) / "update" / c.expected)))
        << c.expected;
  }
}

TEST_F(UpdateJobTest, AddressIsWrittenAsTyped) {
  // The job carries the joined field texts; the reachability check has already vetted them.
  rez::TUpdateJob job;
  job.address = "10.0.0.7";
  EXPECT_NE(rez::UpdateJobText(job).find("\t<IP_Address_Dev>10.0.0.7</IP_Address_Dev>\n"), std::string::npos);
}

struct RecordingLauncher : rez::TProgramLauncher {
  void Start_Program(const std::string& NomeSW, const std::string& Parameter, bool tipo) override {
    calls.push_back({NomeSW, Parameter, tipo});
  }
  struct Call {
    std::string program, parameter;
    bool hidden;
  };
  std::vector<Call> calls;
};

TEST_F(UpdateJobTest, UploaderStartsOnlyAfterTheJobFileIsWritten) {
  rez::TUpdateJob job;
  job.address = "127.0.0.1";
  job.masterFolder = dir_ / "MASTER";
  job.projectFolder = dir_ / "PROJECTS" / "P";

  RecordingLauncher launcher;
  ASSERT_FALSE(rez::WriteJobAndStartUploader(job, dir_, launcher).has_value());
  ASSERT_EQ(launcher.calls.size(), 1u);
  EXPECT_EQ(launcher.calls[0].program, rez::PathToUtf8(dir_ / "Ethernet_Update.exe"));
  EXPECT_EQ(launcher.calls[0].parameter, "");
  EXPECT_FALSE(launcher.calls[0].hidden);
  EXPECT_EQ(Slurp(dir_ / "Ethernet_Update.xml"), rez::UpdateJobText(job));

  // A program folder that cannot take the file: the error is returned, nothing starts.
  RecordingLauncher second;
  const auto error = rez::WriteJobAndStartUploader(job, dir_ / "missing", second);
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->empty());
  EXPECT_TRUE(second.calls.empty());
}

}  // namespace
