// Building the English message table and applying a language file that sets every entry.
// Baseline: storing 5,900 texts of the same size into a vector, the least any table costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/common/TextCodec.h"
#include "core/lang/ULanguage.h"

namespace {

// The text has one "STR<i> = ..." line, ending in CR LF, for each index up to kTableSize, so
// applying it sets every entry; both the in-memory and the on-disk benchmarks use it.
std::string FullLanguageText() {
  std::string text = "\xEF\xBB\xBF";
  for (int i = 0; i < rez::TMessageTable::kTableSize; ++i)
    text += "STR" + std::to_string(i) + " = \xC2\xB6Testo tradotto numero " + std::to_string(i) +
            " con qualche parola \xC2\xB6 /#/ commento\r\n";
  return text;
}

// The source texts are built before the loop and are not timed; each iteration then pays for one
// vector of one-space strings plus one string assignment per text.
void BM_Baseline_Store5900Texts(benchmark::State& state) {
  std::vector<std::string> source;
  for (int i = 0; i < rez::TMessageTable::kTableSize; ++i)
    source.push_back("Testo tradotto numero " + std::to_string(i) + " con qualche parola ");
  for (auto _ : state) {
    std::vector<std::string> v(source.size(), " ");
    for (size_t i = 0; i < source.size(); ++i) v[i] = source[i];
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_Baseline_Store5900Texts)->Unit(benchmark::kMicrosecond);

// The same table is rebuilt in place on every iteration, and reading an entry keeps the work from
// being optimised away.
void BM_BuildEnglish(benchmark::State& state) {
  rez::TMessageTable table;
  for (auto _ : state) {
    table.BuildEnglish();
    benchmark::DoNotOptimize(table.Get(5611).data());
  }
}
BENCHMARK(BM_BuildEnglish)->Unit(benchmark::kMicrosecond);

void BM_ApplyLanguageText_AllEntries(benchmark::State& state) {
  // The text is decoded once before the loop, so the timing covers only ApplyLanguageText; bytes
  // processed are iterations times the decoded size.
  const std::string text = rez::DecodeTextFile(FullLanguageText());
  rez::TMessageTable table;
  for (auto _ : state) {
    table.ApplyLanguageText(text);
    benchmark::DoNotOptimize(table.Get(5899).data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ApplyLanguageText_AllEntries)->Unit(benchmark::kMicrosecond);

// The whole language change as the program does it: English first, then the file from disk.
void BM_SelectLanguage_FileSettingAllEntries(benchmark::State& state) {
  // The process id in the folder name keeps runs in separate processes apart; the file is written
  // once, every iteration reads it again through SelectLanguage, and the folder is removed after
  // the loop.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("rez_bench_lang_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "Italiano.lng", std::ios::binary) << FullLanguageText();
  rez::TMessageTable table;
  for (auto _ : state) {
    std::string name = "Italiano";
    table.SelectLanguage(dir, name);
    benchmark::DoNotOptimize(table.Get(5899).data());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SelectLanguage_FileSettingAllEntries)->Unit(benchmark::kMicrosecond);

}  // namespace
