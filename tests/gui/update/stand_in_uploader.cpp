// Stand-in for Ethernet_Update.exe in the update dialog's tests. Like the real uploader it
// takes no parameters and reads Ethernet_Update.xml beside its own program file. It writes
// uploader_ran.txt there (with the number of parameters it got) and copies the job file to
// job_seen.xml, so the test can see what the uploader found when it started.
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

static fs::path ProgramFolder(const char* argv0) {
  std::error_code ec;
  fs::path self = fs::canonical("/proc/self/exe", ec);
  if (ec) self = fs::absolute(argv0);
  return self.parent_path();
}

int main(int argc, char** argv) {
  const fs::path folder = ProgramFolder(argv[0]);
  std::error_code ec;
  fs::copy_file(folder / "Ethernet_Update.xml", folder / "job_seen.xml", fs::copy_options::overwrite_existing,
                ec);
  std::ofstream(folder / "uploader_ran.txt") << "parameters " << (argc - 1) << "\n";
  return ec ? 1 : 0;
}
