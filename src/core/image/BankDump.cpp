/*
 * Turns the bytes of a bank file back into named fields and a list of layout problems. TDecoder
 * holds the bytes and the dump being filled: each field read appends a TBankField, and each
 * mismatch appends a problem text. Each bank walker follows the layout its builder writes with a
 * running offset and checks every stored address against base plus that offset. A walker keeps
 * decoding at the running offset when an address disagrees, and stops early only when the next
 * part cannot be located or lies past the end of the file.
 */
#include "core/image/BankDump.h"

#include <cstdio>

#include "core/common/Text.h"
#include "core/image/Bank1.h"
#include "core/image/Bank2.h"
#include "core/image/Bank3.h"

namespace rez {

namespace {

// The result has at least `digits` digits and is never truncated: HexText(0x30, 4) gives "0x0030",
// and HexText(0x123456, 4) gives "0x123456".
std::string HexText(uint64_t v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%0*llX", digits, static_cast<unsigned long long>(v));
  return buf;
}

// The decoder keeps references only, so the byte vector and the dump must outlive it. Its members
// are public so the walkers can read raw bytes and note problems directly.
class TDecoder {
 public:
  TDecoder(const std::vector<uint8_t>& bytes, TBankDump& dump) : b_(bytes), d_(dump) {}

  // Walkers call this before Get, Raw or a table loop, since those read without bounds checks.
  bool Has(uint64_t offset, uint64_t n) const { return offset + n <= b_.size(); }

  // Reads little-endian: bytes 34 12 at `offset` give 0x1234. There is no bounds check; the caller
  // has already checked with Has.
  uint64_t Get(size_t offset, size_t n) const {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint64_t{b_[offset + i]} << (8 * i);
    return v;
  }

  // A little-endian unsigned field; false (with a problem noted) when the file ends before it.
  bool Num(const std::string& name, size_t offset, size_t size, uint64_t* out = nullptr,
           TBankField::Kind kind = TBankField::Number) {
    if (!Has(offset, size)) {
      Problem(name + " at offset " + HexText(offset, 4) + " lies past the end of the file");
      return false;
    }
    TBankField f;
    f.name = name;
    f.offset = static_cast<uint32_t>(offset);
    f.size = static_cast<uint32_t>(size);
    f.kind = kind;
    f.value = Get(offset, size);
    if (out) *out = f.value;
    d_.fields.push_back(std::move(f));
    return true;
  }
  bool Addr(const std::string& name, size_t offset, uint64_t* out) {
    return Num(name, offset, 4, out, TBankField::Address);
  }

  void Dotted(const std::string& name, size_t offset) {
    TBankField f;
    f.name = name;
    f.offset = static_cast<uint32_t>(offset);
    f.size = 4;
    f.kind = TBankField::Text;
    f.value = Get(offset, 4);
    for (size_t i = 0; i < 4; ++i) {
      if (i) f.text += '.';
      f.text += std::to_string(b_[offset + i]);
    }
    d_.fields.push_back(std::move(f));
  }

  // Produces upper-case hex pairs separated by spaces, so bytes 0A FF give "0A FF". Callers make
  // sure the range lies inside the file.
  void Raw(const std::string& name, size_t offset, size_t size) {
    TBankField f;
    f.name = name;
    f.offset = static_cast<uint32_t>(offset);
    f.size = static_cast<uint32_t>(size);
    f.kind = TBankField::Bytes;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < size; ++i) {
      if (i) f.text += ' ';
      f.text += kDigits[b_[offset + i] >> 4];
      f.text += kDigits[b_[offset + i] & 0xF];
    }
    d_.fields.push_back(std::move(f));
  }

  // A fixed-width, zero-padded text field.
  void FixedText(const std::string& name, size_t offset, size_t size) {
    TBankField f;
    f.name = name;
    f.offset = static_cast<uint32_t>(offset);
    f.size = static_cast<uint32_t>(size);
    f.kind = TBankField::Text;
    // Stops at the first zero byte, so any bytes after it are ignored; a field without a zero uses
    // all `size` bytes.
    for (size_t i = 0; i < size && b_[offset + i] != 0; ++i) AppendUtf8(f.text, b_[offset + i]);
    d_.fields.push_back(std::move(f));
  }

  // A zero-terminated text at `offset`; its size includes the zero byte. Returns that size, or
  // 0 when the text is not terminated inside the file.
  size_t ZeroText(const std::string& name, size_t offset) {
    size_t end = offset;
    while (end < b_.size() && b_[end] != 0) ++end;
    // Reaching the end means there is no terminator. Returning 0 tells the caller to stop, since
    // the start of the next part is unknown.
    if (end >= b_.size()) {
      Problem(name + " at offset " + HexText(offset, 4) + " is not terminated inside the file");
      return 0;
    }
    TBankField f;
    f.name = name;
    f.offset = static_cast<uint32_t>(offset);
    // Example: "ab" followed by a zero at offset 5 gives size 3, so the caller's next part starts
    // at offset 8.
    f.size = static_cast<uint32_t>(end - offset + 1);
    f.kind = TBankField::Text;
    for (size_t i = offset; i < end; ++i) AppendUtf8(f.text, b_[i]);
    d_.fields.push_back(std::move(f));
    // f has been moved into the list, but its integer size keeps its value, so this returns the
    // stored size.
    return f.size;
  }

  // Checks that an address field points at the running position of the layout.
  void Expect(const std::string& name, uint64_t address, uint64_t expectedOffset) {
    // This only notes the mismatch. The caller goes on at the running offset, so one wrong address
    // does not misplace the rest of the decode.
    if (address != d_.base + expectedOffset)
      Problem(name + " is " + HexText(address, 5) + " where the layout continues at " +
              HexText(d_.base + expectedOffset, 5));
  }

  void Problem(std::string p) { d_.problems.push_back(std::move(p)); }

  const std::vector<uint8_t>& b_;
  TBankDump& d_;
};

void DumpBank1(TDecoder& r, TBankDump& d) {
  // A longer file is still decoded over the block's first bytes, and its extra bytes get no
  // further check. Only a shorter file stops here, because every fixed offset below must lie
  // inside the file.
  if (d.length != kBank1BlockSize) {
    r.Problem("bank 1 is " + std::to_string(d.length) + " bytes, not " + std::to_string(kBank1BlockSize));
    if (d.length < kBank1BlockSize) return;
  }
  struct Part {
    size_t offset, size;
  };
  // These are the byte ranges that carry a field. The loop at the end requires every other byte of
  // the block to be zero.
  std::vector<Part> named;
  auto num = [&](const char* name, size_t off, size_t size) {
    r.Num(name, off, size);
    named.push_back({off, size});
  };
  num("fixed_000", 0x000, 4);
  num("fixed_004", 0x004, 4);
  num("fixed_00C", 0x00C, 4);
  r.Dotted("ip_address", bank1::kIpAddress);
  r.Dotted("subnet_mask", bank1::kSubnetMask);
  r.Dotted("default_gateway", bank1::kGateway);
  // Marks these 12 bytes as covered so the reserved-byte check skips them; nothing is decoded from
  // this range here.
  named.push_back({0x028, 12});
  num("fixed_034", 0x034, 2);
  num("fixed_036", 0x036, 2);
  num("fixed_038", 0x038, 2);
  num("inactivity_reset_ms", bank1::kInactivityMs, 4);
  r.Raw("fixed_1B4", 0x1B4, 8);
  named.push_back({0x1B4, 8});
  num("network_flags", bank1::kNetworkFlags, 2);
  r.FixedText("host_name", bank1::kHostName, bank1::kHostNameSize);
  named.push_back({bank1::kHostName, bank1::kHostNameSize});
  r.Dotted("secondary_dns", bank1::kSecondaryDns);
  named.push_back({bank1::kSecondaryDns, 4});
  r.Dotted("primary_dns", bank1::kPrimaryDns);
  named.push_back({bank1::kPrimaryDns, 4});
  uint64_t a;
  r.Addr("bank3_address", bank1::kBank3Address, &a);
  named.push_back({bank1::kBank3Address, 4});
  r.Addr("bank2_address", bank1::kBank2Address, &a);
  named.push_back({bank1::kBank2Address, 4});
  num("enabled_slaves", bank1::kSlaveCount, 4);
  r.FixedText("version", bank1::kVersion, bank1::kVersionSize);
  named.push_back({bank1::kVersion, bank1::kVersionSize});
  num("checksum", bank1::kChecksum, 4);
  d.hasChecksum = true;
  d.storedChecksum = static_cast<uint32_t>(r.Get(bank1::kChecksum, 4));
  // The checksum is recomputed from the file's bytes and compared with the stored one. A mismatch
  // is noted as a problem, but decoding goes on.
  d.computedChecksum = Bank1Checksum(r.b_.data());
  if (d.storedChecksum != d.computedChecksum)
    r.Problem("checksum is " + std::to_string(d.storedChecksum) + " but the bytes add up to " +
              std::to_string(d.computedChecksum));
  // Each byte is tested against every range, so the cost is the block size times the number of
  // named ranges.
  for (size_t i = 0; i < kBank1BlockSize; ++i) {
    bool inField = false;
    for (const Part& p : named) inField = inField || (i >= p.offset && i < p.offset + p.size);
    if (!inField && r.b_[i] != 0) r.Problem("reserved byte at offset " + HexText(i, 3) + " is not zero");
  }
}

void DumpBank2(TDecoder& r, TBankDump& d) {
  // An empty file is accepted, with no fields and no problems.
  if (d.length == 0) return;
  // The slave count is in bank 1; here it follows from where the first slave's PDO table starts,
  // right after the slave table.
  if (!r.Has(0, kSlaveRecordSize)) {
    r.Problem("the file is shorter than one slave record");
    return;
  }
  // Offset 96 of the first record holds its ProcessDataInAdd. Example at base 0x80000: 0x80118 is
  // 280 bytes past the base, which is two 140-byte records, so there are two slaves and the PDO
  // tables start at offset 280. A value below one record, not a whole number of records, or past
  // the end of the file cannot end a slave table.
  uint64_t first = r.Get(96, 4);
  if (first < d.base + kSlaveRecordSize || (first - d.base) % kSlaveRecordSize != 0 ||
      !r.Has(0, first - d.base)) {
    r.Problem("the first slave's ProcessDataInAdd " + HexText(first, 5) + " does not end a slave table");
    return;
  }
  size_t slaves = static_cast<size_t>((first - d.base) / kSlaveRecordSize);
  uint64_t pos = kSlaveRecordSize * slaves;
  static const char* kSm[] = {"start_address_in", "start_address_out", "min_size_in", "max_size_in",
                              "min_size_out",     "max_size_out",      "def_size_in", "def_size_out"};
  static const char* kSm8[] = {"control_byte_in", "control_byte_out", "enable_in", "enable_out"};
  static const char* kCoE[] = {"SdoInfo",      "PdoAssign",   "PdoConfig",
                               "PdoUpload",    "CompleteAccess", "SegmentedSdo",
                               "DiagHistory",  "SdoUploadWithMaxLength", "TimeDistribution"};
  struct Slave {
    uint64_t n_pd_in, n_pd_out, inAdd, outAdd, edeAdd, n_object, objAdd, n_init, initAdd;
    bool coe;
  };
  // First pass: decode every slave record and keep the counts and addresses needed to walk the
  // data blocks, which only start after the last record.
  std::vector<Slave> list(slaves);
  for (size_t s = 0; s < slaves; ++s) {
    std::string p = "slave[" + std::to_string(s) + "].";
    size_t o = kSlaveRecordSize * s;
    Slave& sl = list[s];
    r.Num(p + "vendor_id", o + 0, 4);
    r.Num(p + "product_code", o + 4, 4);
    r.Num(p + "revision_number", o + 8, 4);
    r.Num(p + "node_address", o + 12, 4);
    for (int c = 0; c < 2; ++c) {
      std::string cp = p + (c == 0 ? "pd_conf." : "mailbox_conf.");
      // Each sync-manager block is 36 bytes, eight 32-bit values followed by four single bytes.
      // pd_conf starts at 16, mailbox_conf at 52, and n_pd_in follows at 88.
      size_t co = o + 16 + 36 * static_cast<size_t>(c);
      for (size_t i = 0; i < 8; ++i) r.Num(cp + kSm[i], co + 4 * i, 4);
      for (size_t i = 0; i < 4; ++i) r.Num(cp + kSm8[i], co + 32 + i, 1);
    }
    r.Num(p + "n_pd_in", o + 88, 4, &sl.n_pd_in);
    r.Num(p + "n_pd_out", o + 92, 4, &sl.n_pd_out);
    r.Addr(p + "ProcessDataInAdd", o + 96, &sl.inAdd);
    r.Addr(p + "ProcessDataOutAdd", o + 100, &sl.outAdd);
    // The nine flag bytes lie at 104 to 112; bytes 113 to 115 are not decoded.
    for (size_t i = 0; i < 9; ++i) r.Num(p + "CoE." + kCoE[i], o + 104 + i, 1);
    r.Addr(p + "CoE.EdeFileAddress", o + 116, &sl.edeAdd);
    r.Num(p + "CoE.DS402Channels", o + 120, 4);
    r.Num(p + "CoE.n_object", o + 124, 4, &sl.n_object);
    r.Addr(p + "CoE.ObjectListAddress", o + 128, &sl.objAdd);
    r.Num(p + "CoE.n_init_command", o + 132, 4, &sl.n_init);
    r.Addr(p + "CoE.init_command_address", o + 136, &sl.initAdd);
    // A slave without CoE has the whole CoE part zero and no name block.
    sl.coe = false;
    // Any non-zero byte from 104 to the end of the record, whether a flag, count or address, marks
    // the slave as having a CoE part whose blocks are then expected.
    for (size_t i = 104; i < kSlaveRecordSize; ++i) sl.coe = sl.coe || r.b_[o + i] != 0;
  }
  // Second pass, in slave order: the In PDO table and its entry tables, the Out PDO table and its
  // entry tables, then, for a CoE slave, the EDS text, the object table, the start-up command
  // table and each command's data.
  for (size_t s = 0; s < slaves; ++s) {
    std::string p = "slave[" + std::to_string(s) + "].";
    const Slave& sl = list[s];
    // Returning false ends the whole dump, because nothing after a broken table can be located.
    auto pdos = [&](const char* kind, uint64_t n, uint64_t add) -> bool {
      r.Expect(p + kind + "Add", add, pos);
      // This check comes before the vectors are sized from n, so a count read from the file never
      // asks for more records than the file can hold.
      if (!r.Has(pos, kPdRecordSize * n)) {
        r.Problem(p + kind + " table runs past the end of the file");
        return false;
      }
      std::vector<uint64_t> entries(n), entryAdd(n);
      for (uint64_t i = 0; i < n; ++i) {
        std::string q = p + kind + "[" + std::to_string(i) + "].";
        size_t o = static_cast<size_t>(pos + kPdRecordSize * i);
        r.Num(q + "fixed", o, 1);
        r.Num(q + "is_slot", o + 1, 1);
        r.Num(q + "mandatory", o + 2, 1);
        r.Num(q + "Alignment", o + 3, 1);
        // The PDO record has two spare bytes at 4, which must be zero; index follows at 6.
        if (r.Get(o + 4, 2) != 0) r.Problem(q + "spare is not zero");
        r.Num(q + "index", o + 6, 2);
        r.Num(q + "n_entry", o + 8, 4, &entries[i]);
        r.Addr(q + "entry_Address", o + 12, &entryAdd[i]);
      }
      pos += kPdRecordSize * n;
      // Entry tables follow the whole PDO table, one per PDO in table order, so each table's
      // address is checked against the running offset.
      for (uint64_t i = 0; i < n; ++i) {
        std::string q = p + kind + "[" + std::to_string(i) + "].";
        r.Expect(q + "entry_Address", entryAdd[i], pos);
        if (!r.Has(pos, kEntryRecordSize * entries[i])) {
          r.Problem(q + "entry table runs past the end of the file");
          return false;
        }
        for (uint64_t e = 0; e < entries[i]; ++e) {
          std::string en = q + "entry[" + std::to_string(e) + "].";
          size_t o = static_cast<size_t>(pos + kEntryRecordSize * e);
          r.Num(en + "index", o, 2);
          r.Num(en + "subindex", o + 2, 1);
          r.Num(en + "type_", o + 3, 1);
          r.Num(en + "bit_length", o + 4, 2);
          r.Num(en + "position", o + 6, 2);
          r.Num(en + "bit_address", o + 8, 1);
          // The 12-byte entry record holds 9 bytes of fields, then three spare bytes that must be
          // zero.
          if (r.Get(o + 9, 3) != 0) r.Problem(en + "spare is not zero");
        }
        pos += kEntryRecordSize * entries[i];
      }
      return true;
    };
    if (!pdos("ProcessDataIn", sl.n_pd_in, sl.inAdd)) return;
    if (!pdos("ProcessDataOut", sl.n_pd_out, sl.outAdd)) return;
    if (!sl.coe) continue;
    // The EDS file name is a zero-terminated text placed right after the Out PDO entry tables.
    r.Expect(p + "CoE.EdeFileAddress", sl.edeAdd, pos);
    size_t n = r.ZeroText(p + "CoE.EdsFile", static_cast<size_t>(pos));
    if (n == 0) return;
    pos += n;
    r.Expect(p + "CoE.ObjectListAddress", sl.objAdd, pos);
    if (!r.Has(pos, kObjectRecordSize * sl.n_object)) {
      r.Problem(p + "CoE object table runs past the end of the file");
      return;
    }
    // In the 28-byte object record, byte 19 is spare and must be zero.
    for (uint64_t i = 0; i < sl.n_object; ++i) {
      std::string q = p + "CoE.ObjectList[" + std::to_string(i) + "].";
      size_t o = static_cast<size_t>(pos + kObjectRecordSize * i);
      r.Num(q + "index", o, 2);
      r.Num(q + "subindex", o + 2, 1);
      r.Num(q + "access", o + 3, 1);
      r.Num(q + "bit_size", o + 4, 4);
      r.Num(q + "bit_offset", o + 8, 4);
      r.Num(q + "position_read", o + 12, 2);
      r.Num(q + "position_write", o + 14, 2);
      r.Num(q + "bit_address_read", o + 16, 1);
      r.Num(q + "bit_address_write", o + 17, 1);
      r.Num(q + "options_write", o + 18, 1);
      if (r.b_[o + 19] != 0) r.Problem(q + "spare is not zero");
      r.Num(q + "time_read", o + 20, 4);
      r.Num(q + "time_write", o + 24, 4);
    }
    pos += kObjectRecordSize * sl.n_object;
    r.Expect(p + "CoE.init_command_address", sl.initAdd, pos);
    if (!r.Has(pos, kInitCommandRecordSize * sl.n_init)) {
      r.Problem(p + "start-up command table runs past the end of the file");
      return;
    }
    // These vectors are sized only after the Has check above, which bounds the count by the file
    // length.
    std::vector<uint64_t> len(sl.n_init), add(sl.n_init);
    for (uint64_t i = 0; i < sl.n_init; ++i) {
      std::string q = p + "CoE.init_command[" + std::to_string(i) + "].";
      size_t o = static_cast<size_t>(pos + kInitCommandRecordSize * i);
      r.Num(q + "index", o, 2);
      r.Num(q + "subindex", o + 2, 1);
      if (r.b_[o + 3] != 0) r.Problem(q + "spare is not zero");
      r.Num(q + "data_length", o + 4, 4, &len[i]);
      r.Addr(q + "dataAddress", o + 8, &add[i]);
    }
    pos += kInitCommandRecordSize * sl.n_init;
    // Command data blocks follow the whole command table in command order. Each is data_length
    // bytes long, with no terminator.
    for (uint64_t i = 0; i < sl.n_init; ++i) {
      std::string q = p + "CoE.init_command[" + std::to_string(i) + "].";
      r.Expect(q + "dataAddress", add[i], pos);
      if (!r.Has(pos, len[i])) {
        r.Problem(q + "data runs past the end of the file");
        return;
      }
      r.Raw(q + "data", static_cast<size_t>(pos), static_cast<size_t>(len[i]));
      pos += len[i];
    }
  }
  // Every advance of pos was checked against the file length, so pos is at most the length here,
  // and the difference is the number of unread trailing bytes.
  if (pos != d.length)
    r.Problem(std::to_string(d.length - pos) + " bytes follow the last slave's last block");
}

void DumpBank3(TDecoder& r, TBankDump& d) {
  uint64_t port, num, addNum, addNtp, ntpTime;
  // Stops at the first header field that lies past the end; the fields read before it stay in the
  // dump.
  if (!r.Num("Port", 0, 2, &port) || !r.Num("Num_Var", 2, 2, &num) || !r.Addr("Add_Num_Var", 4, &addNum) ||
      !r.Addr("Add_NTP", 8, &addNtp) || !r.Num("NTP_Time", 12, 4, &ntpTime))
    return;
  r.Expect("Add_Num_Var", addNum, 16);
  uint64_t pos = 16;
  // The extra byte covers the shared zero byte, so reading it below stays inside the file.
  if (!r.Has(pos, 16 * num + 1)) {
    r.Problem("the variable table runs past the end of the file");
    return;
  }
  std::vector<uint64_t> names(num);
  for (uint64_t i = 0; i < num; ++i) {
    std::string q = "Variables[" + std::to_string(i) + "].";
    size_t o = static_cast<size_t>(pos + 16 * i);
    r.Num(q + "VarType", o, 4);
    r.Num(q + "Position", o + 4, 2);
    r.Num(q + "Length", o + 6, 2);
    r.Num(q + "BitStart", o + 8, 2);
    r.Num(q + "Options", o + 10, 2);
    r.Addr(q + "Add_Name", o + 12, &names[i]);
  }
  pos += 16 * num;
  const uint64_t zero = pos;
  if (r.b_[static_cast<size_t>(zero)] != 0) r.Problem("the byte after the variable table is not zero");
  // The zero byte is also recorded as a field. If that byte is not zero, this text runs on, yet
  // pos still advances by one only.
  r.ZeroText("empty_text", static_cast<size_t>(zero));
  pos += 1;
  auto text = [&](const std::string& name, uint64_t address) -> bool {
    // An address equal to the zero byte's consumes no bytes. Every other text must start at the
    // running offset, NTP first and then the names in table order, as the writer places them.
    if (address == d.base + zero) return true;  // the shared empty text
    r.Expect(name, address, pos);
    size_t n = r.ZeroText(name, static_cast<size_t>(pos));
    if (n == 0) return false;
    pos += n;
    return true;
  };
  if (!text("NTP", addNtp)) return;
  for (uint64_t i = 0; i < num; ++i)
    if (!text("Variables[" + std::to_string(i) + "].Name", names[i])) return;
  if (pos != d.length) r.Problem(std::to_string(d.length - pos) + " bytes follow the last name");
}

}  // namespace

// Any number other than 1 or 2 gives the bank-3 base, matching the dispatch in DumpBank.
uint32_t BankBase(int bank) {
  switch (bank) {
    case 1: return kBank1Base;
    case 2: return kBank2Base;
    default: return kBank3Base;
  }
}

TBankDump DumpBank(int bank, const std::vector<uint8_t>& bytes) {
  TBankDump d;
  d.bank = bank;
  d.base = BankBase(bank);
  d.length = bytes.size();
  TDecoder r(bytes, d);
  // Any bank number other than 1 or 2 is decoded as bank 3.
  if (bank == 1) DumpBank1(r, d);
  else if (bank == 2) DumpBank2(r, d);
  else DumpBank3(r, d);
  return d;
}

}  // namespace rez
