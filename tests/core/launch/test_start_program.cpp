// Start_Program on real processes: small shell scripts in a temporary folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "core/app/Start_Program.h"

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Blanks and tabs separate arguments. A quote switches grouping on or off even inside a word, so
// say" it "loud is one argument, and an empty pair gives an empty argument. Only a backslash
// before a quote escapes it, so the path keeps its backslashes.
TEST(SplitCommandLine, SplitsLikeTheProgramReceivesIt) {
  struct Case {
    const char* text;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"a b\tc", {"a", "b", "c"}},
      {"  -x   file  ", {"-x", "file"}},
      {"\"C:\\Program Files\\a.xml\" -v", {"C:\\Program Files\\a.xml", "-v"}},
      {"say\" it \"loud", {"say it loud"}},
      {"\"\" x", {"", "x"}},
      {"a\\\"b", {"a\"b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(rez::SplitCommandLine(c.text), c.args) << c.text;
}

#ifndef _WIN32

class StartProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own folder named from a random number, so tests do not share scripts or
    // output files.
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("rez_launch_" + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The error_code form keeps a failed removal from throwing during teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // An executable shell script in the temporary folder.
  std::string Script(const std::string& name, const std::string& body) {
    const fs::path p = dir_ / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    // owner_all gives the owner read, write and execute, and execute is what lets the system run
    // the script through its #! line.
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir_;
};

// A missing file, an empty name, a file without execute permission and a folder all give
// NotStarted, in well under a second although the cap is five seconds.
TEST_F(StartProgramTest, MissingOrUnstartableProgramReturnsAtOnce) {
  const fs::path notExecutable = dir_ / "plain.txt";
  std::ofstream(notExecutable) << "echo no\n";
  const std::string cases[] = {(dir_ / "Ethernet_Update.exe").string(), "", notExecutable.string(),
                               dir_.string()};
  for (const auto& program : cases) {
    const auto t0 = Clock::now();
    const auto r = rez::Start_Program(program, "", false, 5000ms);
    EXPECT_EQ(r.outcome, rez::TStartProgramResult::NotStarted) << program;
    EXPECT_LT(Clock::now() - t0, 1s) << program;
  }
}

// The script sleeps 0.2 s, writes each argument in brackets and exits 3. A wait of at least 200 ms
// shows that Start_Program waited for the end, and "my file.xml" must arrive as one argument.
TEST_F(StartProgramTest, WaitsForTheEndAndPassesTheParameters) {
  const std::string out = (dir_ / "args.txt").string();
  const std::string program = Script(
      "Ethernet_Update.exe", "sleep 0.2\nfor a in \"$@\"; do echo \"[$a]\"; done > '" + out + "'\nexit 3");
  const auto t0 = Clock::now();
  const auto r = rez::Start_Program(program, "-job \"my file.xml\" x", false, 10000ms);
  const auto waited = Clock::now() - t0;
  EXPECT_EQ(r.outcome, rez::TStartProgramResult::Ended);  // the exit code is not looked at
  EXPECT_GE(waited, 200ms);
  EXPECT_LT(waited, 5s);
  EXPECT_EQ(Read("args.txt"), "[-job]\n[my file.xml]\n[x]\n");
}

TEST_F(StartProgramTest, HiddenProgramWritesNowhere) {
  // The script records where its standard output goes.
  const std::string program = Script(
      "where.sh", "where=$(readlink /proc/$$/fd/1)\necho \"$where\" > '" + (dir_ / "fd1.txt").string() + "'");
  ASSERT_EQ(rez::Start_Program(program, "", true, 10000ms).outcome, rez::TStartProgramResult::Ended);
  EXPECT_EQ(Read("fd1.txt"), "/dev/null\n");

  // With hidden set to false the child inherits the test's own standard output, read here from
  // /proc/self/fd/1; with true it got /dev/null.
  const std::string ours = fs::read_symlink("/proc/self/fd/1").string();
  ASSERT_EQ(rez::Start_Program(program, "", false, 10000ms).outcome, rez::TStartProgramResult::Ended);
  EXPECT_EQ(Read("fd1.txt"), ours + "\n");
}

// The state letter of a process from /proc, or 0 when the process is gone.
char ProcessState(long long pid) {
  // The state letter sits two characters after the last ")", because the command name in
  // parentheses may itself hold spaces or ")". An unreadable stat file, as for a reaped process,
  // gives 0.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

TEST_F(StartProgramTest, ProgramOutlivingTheCapKeepsRunningAndIsReapedLater) {
  // Its output goes nowhere, so it cannot hold the test run's output open.
  const std::string program = Script("slow.sh", "exec sleep 30 </dev/null >/dev/null 2>&1");
  const auto t0 = Clock::now();
  const auto r = rez::Start_Program(program, "", false, 300ms);
  const auto waited = Clock::now() - t0;
  // After the 300 ms cap Start_Program returns StillRunning with the process id instead of waiting
  // for the 30 s sleep.
  ASSERT_EQ(r.outcome, rez::TStartProgramResult::StillRunning);
  ASSERT_GT(r.processId, 0);
  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 3s);

  // Not stopped by Start_Program: still alive well after the cap.
  std::this_thread::sleep_for(200ms);
  const char state = ProcessState(r.processId);
  EXPECT_TRUE(state == 'S' || state == 'R') << "state " << state;

  // The test ends it itself; it must then vanish rather than linger as a zombie.
  ASSERT_EQ(kill(static_cast<pid_t>(r.processId), SIGKILL), 0);
  char last = 'Z';
  // Polls up to 200 times at 10 ms intervals. A zombie keeps its stat file with state Z, so only a
  // reaped process reaches 0.
  for (int i = 0; i < 200 && (last = ProcessState(r.processId)) != 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(last, 0) << "process " << r.processId << " left in state " << last;
}

#endif

}  // namespace
