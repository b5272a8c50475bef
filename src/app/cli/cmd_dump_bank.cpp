// rez4410-cli dump-bank {1|2|3} FILE [--json]: every field of a bank file by name, where it
// lies (absolute device address and bank offset), what addresses point at, and whether the
// layout and the checksum hold. Exit code 1 when something does not.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/cli/CliRegistry.h"
#include "core/common/FileIO.h"
#include "core/image/BankDump.h"

namespace {

// Produces 0x, then uppercase hex zero-padded to at least `digits` digits. For example, Hex(0x1A,
// 5) gives "0x0001A"; wider values are printed in full.
std::string Hex(uint64_t v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%0*llX", digits, static_cast<unsigned long long>(v));
  return buf;
}

// Prints a header, then one line per field with its absolute address (base + offset), its bank
// offset, its name and its value formatted by kind. The checksum and problem lines follow.
void PrintText(const rez::TBankDump& d) {
  std::cout << "bank " << d.bank << ": " << d.length << " bytes at " << Hex(d.base, 5) << "\n";
  std::cout << "address  offset   field = value\n";
  for (const rez::TBankField& f : d.fields) {
    std::cout << Hex(d.base + f.offset, 5) << "  +" << Hex(f.offset, 5) << "  " << f.name << " = ";
    switch (f.kind) {
      case rez::TBankField::Number:
        // The hex width is two digits per byte of the field: value 300 with size 2 prints "300
        // (0x012C)".
        std::cout << f.value << " (" << Hex(f.value, static_cast<int>(2 * f.size)) << ")";
        break;
      case rez::TBankField::Address:
        std::cout << Hex(f.value, 5);
        // The bank offset is added only for a target from base up to and including base + length.
        // The first test keeps the unsigned subtraction from wrapping. For example, base 0x20000
        // and value 0x20100 print "(+0x00100)".
        if (f.value >= d.base && f.value - d.base <= d.length) std::cout << " (+" << Hex(f.value - d.base, 5) << ")";
        break;
      case rez::TBankField::Text:
        std::cout << '"' << f.text << '"';
        break;
      case rez::TBankField::Bytes:
        std::cout << "[" << f.text << "]";
        break;
    }
    std::cout << "\n";
  }
  if (d.hasChecksum)
    std::cout << "checksum: stored " << d.storedChecksum << ", computed " << d.computedChecksum << ": "
              << (d.storedChecksum == d.computedChecksum ? "OK" : "WRONG") << "\n";
  for (const std::string& p : d.problems) std::cout << "problem: " << p << "\n";
  // "layout: OK" depends only on the problems list; a checksum mismatch is reported on its own
  // line above.
  if (d.problems.empty()) std::cout << "layout: OK\n";
}

void PrintJson(const rez::TBankDump& d) {
  // ordered_json keeps insertion order, so the JSON fields appear in the same order as the text
  // output.
  nlohmann::ordered_json j;
  j["bank"] = d.bank;
  j["base"] = Hex(d.base, 5);
  j["length"] = d.length;
  nlohmann::ordered_json fields = nlohmann::ordered_json::array();
  for (const rez::TBankField& f : d.fields) {
    nlohmann::ordered_json o;
    o["name"] = f.name;
    o["address"] = Hex(d.base + f.offset, 5);
    o["offset"] = Hex(f.offset, 5);
    o["size"] = f.size;
    switch (f.kind) {
      case rez::TBankField::Number:
        o["value"] = f.value;
        break;
      case rez::TBankField::Address:
        o["points_to"] = Hex(f.value, 5);
        if (f.value >= d.base && f.value - d.base <= d.length) o["points_to_offset"] = Hex(f.value - d.base, 5);
        break;
      case rez::TBankField::Text:
        o["text"] = f.text;
        break;
      case rez::TBankField::Bytes:
        o["bytes"] = f.text;
        break;
    }
    fields.push_back(std::move(o));
  }
  j["fields"] = std::move(fields);
  if (d.hasChecksum)
    j["checksum"] = {{"stored", d.storedChecksum},
                     {"computed", d.computedChecksum},
                     {"ok", d.storedChecksum == d.computedChecksum}};
  // Always present, as an empty array when the layout holds.
  j["problems"] = d.problems;
  std::cout << j.dump(2) << "\n";
}

struct Options {
  int bank = 0;
  std::string file;
  bool json = false;
};

rez::cli::Registrar reg("dump-bank", "Decode a bank file (bank 1, 2 or 3) field by field",
                        [](CLI::App& sub) -> std::function<int()> {
                          auto o = std::make_shared<Options>();
                          // CLI::Range rejects any bank other than 1, 2 or 3 before the action
                          // runs.
                          sub.add_option("BANK", o->bank, "Bank number")->required()->check(CLI::Range(1, 3));
                          sub.add_option("FILE", o->file, "Bank file")->required();
                          sub.add_flag("--json", o->json, "Print JSON instead of text");
                          return [o] {
                            std::string bytes, error;
                            // A bank is at most 0x80000 bytes; anything far larger is not a bank.
                            if (!rez::ReadFileBytes(rez::Utf8Path(o->file), bytes, error, 0x100000)) {
                              std::cerr << "error: " << o->file << ": " << error << "\n";
                              return rez::cli::kExitFailure;
                            }
                            // The file contents are copied byte for byte into the vector that
                            // DumpBank decodes.
                            rez::TBankDump d = rez::DumpBank(o->bank, std::vector<uint8_t>(bytes.begin(), bytes.end()));
                            if (o->json)
                              PrintJson(d);
                            else
                              PrintText(d);
                            // Exits with 1 whenever DumpBank reported a problem, after the full
                            // dump has been printed.
                            return d.problems.empty() ? rez::cli::kExitOk : rez::cli::kExitFailure;
                          };
                        });

}  // namespace
