// Loading EtherCAT_Master.xml: a project of 100 slaves made from one device of
// "Beckhoff EL1xxx.xml" (3.5 MB, 141 devices) with every PDO selected and every entry
// placed, against one decode of that ESI file in the same run (the target is at most 3x);
// and 20 slaves of the heaviest device ("Beckhoff ELM37xx.xml", some 29,000 CoE objects
// each) with and without the decode cache.
//
// BM_LoadVsDecode_* time the decode and the load in the same iteration and report their
// ratio as a counter, so the figure does not depend on how busy the shared machine was
// between two benchmarks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "core/common/FileIO.h"
#include "core/ethercat/ESI_DecodeCache.h"
#include "core/ethercat/EtherCAT_Master_File.h"
#include "core/ethercat/EtherCAT_Rules.h"
#include "core/ethercat/PDO_Mapping.h"

namespace {

namespace fs = std::filesystem;
using namespace rez;
using Clock = std::chrono::steady_clock;

fs::path EsiFile(const char* name) { return fs::path(REZ_ESI_DIR) / name; }

class NoPrompt : public TEtherCATPrompt {
 public:
  explicit NoPrompt(int device) : device_(device) {}
  bool Confirm(int) override { return true; }
  int SelectDevice(const std::vector<TDeviceChoiceRow>&) override { return device_; }

 private:
  int device_;
};

// Every PDO of the device selected where the rules allow it, every entry placed.
void MapAndPlace(TESI_File& f, int seed) {
  PDO_Mapping_Begin(f);
  for (int i = 0; i < PdoCount(f); ++i) PDO_Map_CheckBoxChange(f, i, true);
  PDO_Mapping_Commit(f);
  int n = 0;
  f.NodeAddress = std::to_string(1001 + seed);
  for (auto* list : {&f.PD_In_List, &f.PD_Out_List, &f.PD_In_Slot_List, &f.PD_Out_Slot_List})
    for (TPD_Def& pd : *list)
      for (TPD_Entry_Def& e : pd.Entry_List) {
        e.Position = std::to_string((seed * 16 + n / 8) % 2000);
        e.StartBit = std::to_string(n % 8);
        e.Mnemonic = "in " + std::to_string(n++);
      }
}

int DeviceNamed(const fs::path& esi, const std::string& prefix) {
  auto info = DecodeESIFile(esi, esi.parent_path());
  if (!info || !info->Descriptions) return -1;
  const auto& devices = info->Descriptions->Devices;
  for (size_t i = 0; i < devices.size(); ++i)
    if (std::string(devices[i].Name).rfind(prefix, 0) == 0) return static_cast<int>(i);
  return -1;
}

// A project folder with `count` slaves of one device, made once per process.
struct Project {
  fs::path dir;
  fs::path esi;
  size_t fileBytes = 0;
  size_t entries = 0;
  bool ok = false;
};

const Project& MakeProject(const char* esiName, const std::string& devicePrefix, int count) {
  static std::map<std::string, Project> made;
  auto it = made.find(esiName);
  if (it != made.end()) return it->second;
  Project& p = made[esiName];
  std::random_device rd;
  p.dir = fs::temp_directory_path() / ("rez_bench_ecm_" + std::to_string(rd()));
  fs::create_directories(p.dir);
  fs::path source = EsiFile(esiName);
  int device = DeviceNamed(source, devicePrefix);
  if (device < 0) return p;
  TDevList list;
  NoPrompt prompt(device);
  ESI_DecodeCache cache;
  if (Add_EtherCAT_Slave(list, p.dir, source, prompt, &cache).outcome != TAddSlaveResult::Added) return p;
  MapAndPlace(list[0], 0);
  for (int i = 1; i < count; ++i) {
    list.push_back(list[0]);
    MapAndPlace(list.back(), i);
  }
  if (Save_Configuration(list, p.dir)) return p;
  p.esi = p.dir / "ESI_Files" / source.filename();
  p.fileBytes = fs::file_size(EtherCATMasterFile(p.dir));
  for (const TESI_File& f : list)
    p.entries += static_cast<size_t>(f.GetPDInputEntryNum(true) + f.GetPDOutputEntryNum(true));
  p.ok = true;
  // Left behind would be hundreds of megabytes: removed at exit.
  static struct Cleanup {
    std::vector<fs::path> dirs;
    ~Cleanup() {
      std::error_code ec;
      for (const fs::path& d : dirs) fs::remove_all(d, ec);
    }
  } cleanup;
  cleanup.dirs.push_back(p.dir);
  return p;
}

bool Ready(benchmark::State& state, const Project& p) {
  if (p.ok) return true;
  state.SkipWithError("the ESI files of ../shared/esi are not available");
  return false;
}

void Describe(benchmark::State& state, const Project& p, size_t slaves) {
  state.counters["slaves"] = static_cast<double>(slaves);
  state.counters["entries"] = static_cast<double>(p.entries);
  state.counters["file_MB"] = static_cast<double>(p.fileBytes) / 1e6;
}

// ---- Benchmarks ------------------------------------------------------------------------------

void DecodeOnce(benchmark::State& state, const char* esiName, const char* prefix, int count) {
  const Project& p = MakeProject(esiName, prefix, count);
  if (!Ready(state, p)) return;
  for (auto _ : state) benchmark::DoNotOptimize(DecodeESIFile(p.esi, p.esi.parent_path()));
}

void Load(benchmark::State& state, const char* esiName, const char* prefix, int count, bool withCache) {
  const Project& p = MakeProject(esiName, prefix, count);
  if (!Ready(state, p)) return;
  size_t slaves = 0;
  for (auto _ : state) {
    ESI_DecodeCache cache;  // a fresh cache: the one decode of the file is part of the load
    TDevList list;
    Load_Configuration(list, p.dir, withCache ? &cache : nullptr);
    slaves = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  if (slaves != static_cast<size_t>(count)) state.SkipWithError("the project did not load whole");
  Describe(state, p, slaves);
}

void LoadVsDecode(benchmark::State& state, const char* esiName, const char* prefix, int count) {
  const Project& p = MakeProject(esiName, prefix, count);
  if (!Ready(state, p)) return;
  double decodeSeconds = 0, loadSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(DecodeESIFile(p.esi, p.esi.parent_path()));
    auto t1 = Clock::now();
    ESI_DecodeCache cache;
    TDevList list;
    Load_Configuration(list, p.dir, &cache);
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(list.data());
    decodeSeconds += std::chrono::duration<double>(t1 - t0).count();
    loadSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["decode_ms"] = 1e3 * decodeSeconds / static_cast<double>(state.iterations());
  state.counters["load_ms"] = 1e3 * loadSeconds / static_cast<double>(state.iterations());
  state.counters["load_per_decode"] = loadSeconds / decodeSeconds;
  Describe(state, p, static_cast<size_t>(count));
}

constexpr const char* kEL1 = "Beckhoff EL1xxx.xml";
constexpr const char* kEL1Device = "EL1008";
constexpr const char* kELM = "Beckhoff ELM37xx.xml";
constexpr const char* kELMDevice = "";

void BM_Decode_EL1xxx(benchmark::State& s) { DecodeOnce(s, kEL1, kEL1Device, 100); }
void BM_Load100_EL1008_Cache(benchmark::State& s) { Load(s, kEL1, kEL1Device, 100, true); }
void BM_Load100_EL1008_NoCache(benchmark::State& s) { Load(s, kEL1, kEL1Device, 100, false); }
void BM_LoadVsDecode_EL1008(benchmark::State& s) { LoadVsDecode(s, kEL1, kEL1Device, 100); }
void BM_Decode_ELM37xx(benchmark::State& s) { DecodeOnce(s, kELM, kELMDevice, 20); }
void BM_Load20_ELM37xx_Cache(benchmark::State& s) { Load(s, kELM, kELMDevice, 20, true); }
void BM_Load20_ELM37xx_NoCache(benchmark::State& s) { Load(s, kELM, kELMDevice, 20, false); }

}  // namespace

BENCHMARK(BM_Decode_EL1xxx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load100_EL1008_Cache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadVsDecode_EL1008)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load100_EL1008_NoCache)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Decode_ELM37xx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load20_ELM37xx_Cache)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Load20_ELM37xx_NoCache)->Unit(benchmark::kMillisecond)->Iterations(2);
