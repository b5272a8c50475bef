#pragma once
// Decodes a bank file back into named fields, so an engineer can read what the device will
// get and compare two builds. Used by `rez4410-cli dump-bank`.
#include <cstdint>
#include <string>
#include <vector>

namespace rez {

struct TBankField {
  enum Kind { Number, Address, Text, Bytes };
  std::string name;     // e.g. "slave[0].ProcessDataInAdd"
  uint32_t offset = 0;  // where the field lies, as a bank offset (absolute = base + offset)
  uint32_t size = 0;
  Kind kind = Number;
  uint64_t value = 0;   // Number and Address (absolute device address)
  std::string text;     // Text (UTF-8 of the stored 8-bit characters), Bytes (hex), dotted addresses
};

struct TBankDump {
  int bank = 0;
  uint32_t base = 0;
  size_t length = 0;
  std::vector<TBankField> fields;
  // Bank 1 only: the stored and the recomputed checksum.
  bool hasChecksum = false;
  uint32_t storedChecksum = 0, computedChecksum = 0;
  // Anything that does not match the layout (wrong checksum, an address that is not where the
  // next part begins, a part past the end of the file, trailing bytes, non-zero reserved bytes).
  std::vector<std::string> problems;
};

// `bank` is 1, 2 or 3.
TBankDump DumpBank(int bank, const std::vector<uint8_t>& bytes);

// Base address of bank n in the device.
uint32_t BankBase(int bank);

}  // namespace rez
