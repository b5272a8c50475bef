// libFuzzer target: the bank decoder behind `rez4410-cli dump-bank` on arbitrary bytes. The
// first byte picks the bank (1, 2 or 3), the rest is the bank file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/image/BankDump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int bank = data[0] % 3 + 1;
  std::vector<uint8_t> bytes(data + 1, data + size);
  rez::TBankDump d = rez::DumpBank(bank, bytes);
  // Every decoded field lies inside the file, and the dump describes the file it was given.
  if (d.bank != bank || d.length != bytes.size() || d.base != rez::BankBase(bank)) std::abort();
  for (const rez::TBankField& f : d.fields)
    if (uint64_t{f.offset} + f.size > bytes.size()) std::abort();
  if (d.hasChecksum != (bank == 1 && bytes.size() >= 2048)) std::abort();
  return 0;
}
