// rez4410-cli update-job on a temporary project folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/common/FileIO.h"
#include "support/TestFiles.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;
using rez::test::Slurp;

namespace {

class UpdateJobCli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("rez_cli_job_" + std::to_string(rd()));
    // The name holds a markup character and a non-ASCII letter, so escaping and non-ASCII paths
    // are exercised. The literal is split because "d" would otherwise be read as part of the
    // preceding hex escape.
    project_ = dir_ / "PROJECTS" /
               rez::Utf8Path(
                   "R&D S\xC3\xBC"
                   "d");
    fs::create_directories(project_ / "bin");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Runs the tool with its output kept out of the test log; returns its exit code.
  int Run(const std::string& args) {
    // The arguments are spliced in unescaped, so callers quote paths themselves. Both output
    // streams go to out.txt, which the tests read when they fail.
    const std::string command = std::string("\"") + REZ_CLI + "\" update-job " + args + " >\"" +
                                (dir_ / "out.txt").string() + "\" 2>&1";
    const int status = std::system(command.c_str());
#ifdef _WIN32
    return status;
#else
    // On POSIX, system returns a wait status. The exit code is taken from it, and -1 stands for a
    // tool ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  }
  fs::path dir_, project_;
};

// With option 2 and no read-back, the tool must write the hand-written file byte for byte.
TEST_F(UpdateJobCli, WritesTheSameFileAsExecuteUpdate) {
  const fs::path out = dir_ / "job.xml";
  ASSERT_EQ(Run("\"" + project_.string() + "\" --address 192.168.2.205 --option 2 --no-read-back --out \"" +
                out.string() + "\""),
            0)
      << Slurp(dir_ / "out.txt");
  // The hand-written file for this option, with the test's project folder in place of /prog.
  std::string expected = Slurp(fs::path(REZ_TEST_DATA) / "update" / "job_option2_no_readback.xml");
  const std::string from = "/prog/PROJECTS", to = (dir_ / "PROJECTS").string();
  // The search resumes after the inserted text, so a replacement that itself contains the pattern
  // is never rescanned.
  for (size_t p = expected.find(from); p != std::string::npos; p = expected.find(from, p + to.size()))
    expected.replace(p, from.size(), to);
  EXPECT_EQ(Slurp(out), expected);
  // A missing bank file is only reported, and the run still exits with 0.
  EXPECT_NE(Slurp(dir_ / "out.txt").find("bank1.bin does not exist yet"), std::string::npos);
}

// An out-of-range address, a host name, option 3 or a missing option exits with 2; a missing
// project folder exits with 1.
TEST_F(UpdateJobCli, RefusesBadInputWithoutWriting) {
  const std::string p = "\"" + project_.string() + "\"";
  const std::string out = " --out \"" + (dir_ / "job.xml").string() + "\"";
  const std::pair<std::string, int> cases[] = {
      {p + " --address 300.1.1.1 --option 0", 2},
      {p + " --address localhost --option 0", 2},
      {p + " --address 10.0.0.7 --option 3", 2},
      {p + " --address 10.0.0.7", 2},
      {"\"" + (dir_ / "missing").string() + "\" --address 10.0.0.7 --option 1", 1},
  };
  for (const auto& [args, code] : cases) {
    EXPECT_EQ(Run(args + out), code) << args;
    // Checked after each case, so a job file written by any single case is caught.
    EXPECT_FALSE(fs::exists(dir_ / "job.xml")) << args;
  }
}

}  // namespace
