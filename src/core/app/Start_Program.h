#pragma once
// Starting an external program (the uploader) and waiting for it, with a cap.
#include <chrono>
#include <string>
#include <vector>

namespace rez {

// How long Start_Program waits for the program before giving up on it.
inline constexpr std::chrono::milliseconds kStartProgramCap{150000};

// What Start_Program saw. Callers of the configurator ignore it (a launch failure and a
// time-out are silent); tests and the command-line tool look at it.
struct TStartProgramResult {
  enum Outcome {
    NotStarted,   // the program could not be started
    Ended,        // the program ended within the cap
    StillRunning  // the cap passed; the program keeps running on its own
  };
  Outcome outcome = NotStarted;
  long long processId = 0;  // valid when the program started
};

// Starts the program file `NomeSW` with the command-line parameters `Parameter` (may be
// empty; blanks separate parameters, double quotes group them), its window shown normally
// (`tipo` false) or hidden (`tipo` true), and waits for its end, looking at it about every
// 10 ms, for at most `cap`. The program is never stopped: one that outlives the cap keeps
// running and is reaped in the background when it ends. Shows nothing, throws nothing.
// On Linux a hidden program gets /dev/null for its standard input and output, the nearest
// thing to a hidden window there.
TStartProgramResult Start_Program(const std::string& NomeSW, const std::string& Parameter, bool tipo,
                                  std::chrono::milliseconds cap = kStartProgramCap);

// The parameter text split the way the program will receive its arguments: blanks separate,
// double quotes group (and are removed), a backslash before a double quote makes it literal.
std::vector<std::string> SplitCommandLine(const std::string& Parameter);

// The launcher as a service, so windows can be tested with a fake that records the launch.
class TProgramLauncher {
 public:
  virtual ~TProgramLauncher() = default;
  virtual void Start_Program(const std::string& NomeSW, const std::string& Parameter, bool tipo) = 0;
};

// The real launcher (150 s cap).
class TSystemProgramLauncher : public TProgramLauncher {
 public:
  void Start_Program(const std::string& NomeSW, const std::string& Parameter, bool tipo) override;
};

}  // namespace rez
