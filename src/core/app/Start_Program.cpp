#include "core/app/Start_Program.h"

#include <thread>

#include "core/common/FileIO.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
extern char** environ;
#endif

namespace rez {

namespace {
constexpr std::chrono::milliseconds kPollInterval{10};
}

std::vector<std::string> SplitCommandLine(const std::string& Parameter) {
  std::vector<std::string> args;
  std::string current;
  bool inArg = false;  // "" is an argument of its own, so track it apart from `current`
  bool quoted = false;
  for (size_t i = 0; i < Parameter.size(); ++i) {
    const char c = Parameter[i];
    if (c == '\\' && i + 1 < Parameter.size() && Parameter[i + 1] == '"') {
      current += '"';
      inArg = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      inArg = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArg) args.push_back(current);
      current.clear();
      inArg = false;
    } else {
      current += c;
      inArg = true;
    }
  }
  if (inArg) args.push_back(current);
  return args;
}

#ifdef _WIN32

TStartProgramResult Start_Program(const std::string& NomeSW, const std::string& Parameter, bool tipo,
                                  std::chrono::milliseconds cap) {
  TStartProgramResult result;
  try {
    const std::wstring file = Utf8Path(NomeSW).wstring();
    std::wstring commandLine = L"\"" + file + L"\"";
    if (!Parameter.empty()) commandLine += L" " + Utf8Path(Parameter).wstring();
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = tipo ? SW_HIDE : SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(file.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
      return result;
    CloseHandle(pi.hThread);
    result.processId = pi.dwProcessId;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      DWORD code = 0;
      if (!GetExitCodeProcess(pi.hProcess, &code) || code != STILL_ACTIVE) {
        result.outcome = TStartProgramResult::Ended;
        break;
      }
      if (std::chrono::steady_clock::now() - start >= cap) {
        result.outcome = TStartProgramResult::StillRunning;
        break;
      }
      Sleep(static_cast<DWORD>(kPollInterval.count()));
    }
    // Closing the handle neither stops the program nor leaves anything behind.
    CloseHandle(pi.hProcess);
  } catch (...) {
  }
  return result;
}

#else

namespace {

// A program that outlives the cap is not ours to stop, but it is our child: without a
// waitpid it would stay a zombie until the configurator exits. A detached thread that only
// waits for that one process reaps it whenever it ends. (A double fork would avoid the
// thread but hide the exit from the 10 ms polling, which needs the direct child.)
void ReapWhenEnded(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
    // No thread to spare: the process stays a zombie until we exit, which is harmless.
  }
}

}  // namespace

TStartProgramResult Start_Program(const std::string& NomeSW, const std::string& Parameter, bool tipo,
                                  std::chrono::milliseconds cap) {
  TStartProgramResult result;
  try {
    std::vector<std::string> args = SplitCommandLine(Parameter);
    args.insert(args.begin(), NomeSW);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return result;
    if (tipo) {
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, NomeSW.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return result;
    result.processId = pid;

    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      int status = 0;
      const pid_t w = waitpid(pid, &status, WNOHANG);
      // Any error but an interruption means the process is no longer ours to wait for
      // (for example SIGCHLD ignored by someone else): treat it as ended.
      if (w == pid || (w < 0 && errno != EINTR)) {
        result.outcome = TStartProgramResult::Ended;
        break;
      }
      if (std::chrono::steady_clock::now() - start >= cap) {
        result.outcome = TStartProgramResult::StillRunning;
        ReapWhenEnded(pid);
        break;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
  } catch (...) {
    // Silent by design: a program that cannot be started is simply not run.
  }
  return result;
}

#endif

void TSystemProgramLauncher::Start_Program(const std::string& NomeSW, const std::string& Parameter,
                                           bool tipo) {
  rez::Start_Program(NomeSW, Parameter, tipo);
}

}  // namespace rez
