// ESI reader and derivation benchmarks.
//
// DecodeVsBare/<file> measures, in the same iteration, bare pugixml parses of the file
// (load_file with pugixml's default options, and with the reader's options) and DecodeESIFile
// on it, and reports processor times, their ratios and the peak heap memory of each (every
// allocation counted, pugixml's included).
// PrepareDevice/<file> measures the derivation of one device from an already decoded tree.
//
// Files: the largest ones in ../shared/esi, and the synthetic file named by the environment
// variable REZ_ESI_SYNTHETIC (make one with tests/bench/make_esi_synthetic.py).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "core/ethercat/EsiXml.h"
#include "core/ethercat/TESI_File.h"

// ---- Counting allocator ------------------------------------------------------------------

namespace {
std::atomic<long long> g_current{0};
std::atomic<long long> g_peak{0};

void Count(void* p) {
  if (!p) return;
  long long now = g_current += static_cast<long long>(malloc_usable_size(p));
  long long peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}
void Uncount(void* p) {
  if (p) g_current -= static_cast<long long>(malloc_usable_size(p));
}
void* CountedAlloc(size_t n) {
  void* p = std::malloc(n ? n : 1);
  Count(p);
  return p;
}
void CountedFree(void* p) {
  Uncount(p);
  std::free(p);
}

// Peak heap growth while running f.
template <class F>
long long PeakOf(F&& f) {
  long long base = g_current.load();
  g_peak = base;
  f();
  return g_peak.load() - base;
}

const bool g_pugiCounted = [] {
  pugi::set_memory_management_functions(CountedAlloc, CountedFree);
  return true;
}();
}  // namespace

void* operator new(size_t n) {
  void* p = CountedAlloc(n);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }

// ---- Benchmarks --------------------------------------------------------------------------

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path EsiDir() { return fs::path(REZ_ESI_DIR); }

// Processor time of this thread: the machines are shared, wall time is not comparable.
double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void DecodeVsBare(benchmark::State& state, fs::path file) {
  if (!fs::exists(file)) {
    state.SkipWithError("file not found");
    return;
  }
  double bareDefault = 0, bare = 0, decode = 0;
  long long bareDefaultPeak = 0, barePeak = 0, decodePeak = 0;
  for (auto _ : state) {
    double t0 = CpuSeconds();
    long long p0 = PeakOf([&] {
      pugi::xml_document doc;
      pugi::xml_parse_result r = doc.load_file(file.c_str());
      benchmark::DoNotOptimize(r);
    });
    double t1 = CpuSeconds();
    long long p1 = PeakOf([&] {
      pugi::xml_document doc;
      pugi::xml_parse_result r = doc.load_file(file.c_str(), rez::kEsiParseOptions);
      benchmark::DoNotOptimize(r);
    });
    double t2 = CpuSeconds();
    long long p2 = PeakOf([&] {
      auto info = rez::DecodeESIFile(file, file.parent_path());
      if (!info) state.SkipWithError("not decoded");
      benchmark::DoNotOptimize(info);
    });
    double t3 = CpuSeconds();
    bareDefault += t1 - t0;
    bare += t2 - t1;
    decode += t3 - t2;
    bareDefaultPeak = std::max(bareDefaultPeak, p0);
    barePeak = std::max(barePeak, p1);
    decodePeak = std::max(decodePeak, p2);
  }
  double n = static_cast<double>(state.iterations());
  state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
  // bare: pugixml load_file with its default options; bare_opt: with the reader's options.
  state.counters["bare_ms"] = bareDefault / n * 1e3;
  state.counters["bare_opt_ms"] = bare / n * 1e3;
  state.counters["decode_ms"] = decode / n * 1e3;
  state.counters["time_ratio"] = decode / bareDefault;
  state.counters["time_ratio_opt"] = decode / bare;
  state.counters["bare_peak_MB"] = static_cast<double>(bareDefaultPeak) / 1e6;
  state.counters["decode_peak_MB"] = static_cast<double>(decodePeak) / 1e6;
  state.counters["mem_ratio"] = static_cast<double>(decodePeak) / static_cast<double>(bareDefaultPeak);
  state.counters["mem_ratio_opt"] = static_cast<double>(decodePeak) / static_cast<double>(barePeak);
}

void PrepareDevice(benchmark::State& state, fs::path file, int device) {
  auto info = rez::DecodeESIFile(file, file.parent_path());
  if (!info) {
    state.SkipWithError("not decoded");
    return;
  }
  size_t coe = 0, vars = 0;
  long long peak = 0;
  for (auto _ : state) {
    peak = PeakOf([&] {
      rez::TESI_File f;
      f.SetDecodedESI(info, file.filename().string());
      f.DeviceIndex = device;
      f.PrepareDevice();
      coe = f.COE_Objects_List.size();
      vars = f.List_In_Elemnts_PDO.size() + f.List_Out_Elemnts_PDO.size();
      benchmark::DoNotOptimize(f);
    });
  }
  state.counters["coe_objects"] = static_cast<double>(coe);
  state.counters["variables"] = static_cast<double>(vars);
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}

const bool g_registered = [] {
  for (const char* name : {"Beckhoff ELM37xx.xml", "Beckhoff EL1xxx.xml", "Beckhoff EL7xxx.xml",
                           "INOVANCE_GL20_RTU_ECT32_3.1.2.0.xml", "Beckhoff EL67xx.xml", "Beckhoff BKxxxx.xml"})
    benchmark::RegisterBenchmark(("DecodeVsBare/" + std::string(name)).c_str(), DecodeVsBare, EsiDir() / name)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
  if (const char* synthetic = std::getenv("REZ_ESI_SYNTHETIC"))
    benchmark::RegisterBenchmark("DecodeVsBare/synthetic", DecodeVsBare, fs::path(synthetic))
        ->Unit(benchmark::kMillisecond)
        ->MinTime(5.0);
  benchmark::RegisterBenchmark("PrepareDevice/ELM37xx", PrepareDevice, EsiDir() / "Beckhoff ELM37xx.xml", 0)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PrepareDevice/EL7xxx_0", PrepareDevice, EsiDir() / "Beckhoff EL7xxx.xml", 0)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PrepareDevice/C5-E-2-21", PrepareDevice, EsiDir() / "C5-E-2-21.xml", 0)
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
