/*
 * Turns EtherCAT_Master.xml into records of the enabled slaves and writes them as one contiguous
 * image. Load gives every table an absolute address as it reads. The running address starts just
 * past the table of slave records and then advances over each device's PDO records, entries, EDS
 * name, CoE objects, start-up command records and command data, in that order. Serialize writes
 * the slave records first, then each device's blocks in the same order, so the addresses stored
 * inside the records point at the bytes that follow. Changing the order or the size of any record
 * in one function needs the same change in the other. The free functions convert text fields into
 * the codes used in the records.
 */
#include "core/image/Bank2.h"

#include <array>
#include <utility>

#include "core/common/Text.h"
#include "core/image/BankWriter.h"
#include "core/image/ProjectXml.h"

namespace rez {

// After trimming, "TRUE" in any letter case gives 1; any other text goes through the integer rule
// with 0 as fallback, so "2" gives 2 and "false" gives 0.
int32_t CoEFlag(std::string_view text) {
  if (SameUpperCase(TrimView(text), "TRUE")) return 1;
  return StrToIntDef(text, 0);
}

// Compared without regard to case and without trimming, so "udint" gives 7; empty or unknown names
// give 1, the same as BIT.
uint8_t EntryTypeCode(std::string_view datatype) {
  static constexpr std::array<std::pair<std::string_view, uint8_t>, 9> kCodes{{
      {"BIT", 1}, {"SINT", 2}, {"INT", 3}, {"DINT", 4}, {"USINT", 5},
      {"UINT", 6}, {"UDINT", 7}, {"FLOAT32", 8}, {"STRING", 9},
  }};
  for (const auto& [name, code] : kCodes)
    if (SameUpperCase(datatype, name)) return code;
  return 1;
}

// "RO" gives 2 and "WO" gives 1; "RW", empty text and anything else give 3.
uint8_t CoEAccessCode(std::string_view access) {
  std::string_view a = TrimView(access);
  if (SameUpperCase(a, "RO")) return 2;
  if (SameUpperCase(a, "WO")) return 1;
  return 3;
}

// Reads the text two characters per byte, prefixing each pair with "0x" and falling back to 0 when
// the pair does not parse. Odd-length text gains a leading '0', so "ABC" becomes the pairs "0A"
// and "BC".
std::vector<uint8_t> InitCommandData(std::string_view text) {
  std::u32string cps = ToCodePoints(text);
  if (cps.size() % 2 != 0) cps.insert(cps.begin(), U'0');
  std::vector<uint8_t> data;
  data.reserve(cps.size() / 2);
  for (size_t i = 0; i + 1 < cps.size(); i += 2) {
    std::string pair = "0x";
    AppendUtf8(pair, cps[i]);
    AppendUtf8(pair, cps[i + 1]);
    data.push_back(static_cast<uint8_t>(StrToIntDef(pair, 0)));
  }
  return data;
}

namespace {

// Reads one project file into the records; a missing required element throws TImageFileError,
// which Load turns into its error result.
class TLoader {
 public:
  explicit TLoader(const TProjectXml& file) : file_(file) {}

  // Looks the child up itself; Need instead checks a node found earlier by a batch lookup.
  pugi::xml_node Required(pugi::xml_node parent, const char* name) const {
    pugi::xml_node n = parent.child(name);
    if (!n) throw TImageFileError{file_.MissingElement(parent, name)};
    return n;
  }

  pugi::xml_node Need(pugi::xml_node found, pugi::xml_node parent, const char* name) const {
    if (!NodeExists(found)) throw TImageFileError{file_.MissingElement(parent, name)};
    return found;
  }

  // Children that are missing give 0; all values are read as hex, and the control and enable
  // values keep only their low 8 bits.
  static void SmConf(pugi::xml_node conf, TEtherCAT_Master_SM_Conf& sm) {
    static const char* const kNames[] = {"Start_Address_In", "Start_Address_Out", "Min_Size_In",     "Max_Size_In",
                                         "Min_Size_Out",     "Max_Size_Out",      "Default_Size_In", "Default_Size_Out",
                                         "Control_Byte_In",  "Control_Byte_Out",  "Enable_In",       "Enable_Out"};
    static const TChildNames kFind(kNames);
    auto f = kFind.Find(conf);
    auto hex = [&](size_t i) { return static_cast<uint32_t>(NodeHex(f[i], 0)); };
    sm.start_address_in = hex(0);
    sm.start_address_out = hex(1);
    sm.min_size_in = hex(2);
    sm.max_size_in = hex(3);
    sm.min_size_out = hex(4);
    sm.max_size_out = hex(5);
    sm.def_size_in = hex(6);
    sm.def_size_out = hex(7);
    sm.control_byte_in = static_cast<uint8_t>(hex(8));
    sm.control_byte_out = static_cast<uint8_t>(hex(9));
    sm.enable_in = static_cast<uint8_t>(hex(10));
    sm.enable_out = static_cast<uint8_t>(hex(11));
  }

  // Index and SubIndex are read as hex. Position and StartBit are read as integers with 0 as
  // fallback, and a missing Bit_Len gives 8.
  static TEtherCAT_Master_Entry Entry(pugi::xml_node e) {
    auto f = TChildSet<"Index", "SubIndex", "Datatype", "Bit_Len", "Position", "StartBit">::Find(e);
    TEtherCAT_Master_Entry en;
    en.index = static_cast<uint16_t>(NodeHex(f[0], 0));
    en.subindex = static_cast<uint8_t>(NodeHex(f[1], 0));
    en.type_ = EntryTypeCode(f.Has(2) ? f[2].child_value() : "");
    // Bit_Len is upper-cased before it is read; the integer rule takes either letter case, so
    // reading it as it stands gives the same number.
    en.bit_length = static_cast<uint16_t>(NodeInt(f[3], 8));
    en.position = static_cast<uint16_t>(NodeInt(f[4], 0));
    en.bit_address = static_cast<uint8_t>(NodeInt(f[5], 0));
    return en;
  }

  // One ProcessData_Input or ProcessData_Output list; `a` is the running address.
  void PdoList(pugi::xml_node list, const char* pdoName, uint8_t alignment, std::vector<TEtherCAT_Master_PD>& out,
               uint32_t& count, uint32_t& tableAddress, uint64_t& a) {
    // The first pass only counts the PDOs, so the record table's size is known before any entry
    // gets an address. With start address A, record size R, entry size E and two PDOs of 3 and 1
    // entries, the table sits at A. The entries then sit at A+2R and A+2R+3E, and `a` ends at
    // A+2R+4E.
    out.clear();
    for (pugi::xml_node pdo = NamedFrom(list.first_child(), pdoName); NodeExists(pdo);
         pdo = NamedFrom(pdo.next_sibling(), pdoName))
      out.emplace_back();
    count = static_cast<uint32_t>(out.size());
    tableAddress = static_cast<uint32_t>(a);
    a += kPdRecordSize * out.size();
    size_t i = 0;
    static const char* const kNames[] = {"Fixed", "Is_Slot", "Mandatory", "Index", "Entry_List"};
    static const TChildNames kFind(kNames);
    for (pugi::xml_node pdo = NamedFrom(list.first_child(), pdoName); NodeExists(pdo);
         pdo = NamedFrom(pdo.next_sibling(), pdoName), ++i) {
      auto f = kFind.Find(pdo);
      TEtherCAT_Master_PD& pd = out[i];
      pd.fixed = static_cast<uint8_t>(NodeInt(f[0], 0));
      pd.is_slot = static_cast<uint8_t>(NodeInt(f[1], 0));
      pd.mandatory = static_cast<uint8_t>(NodeInt(f[2], 0));
      pd.Alignment = alignment;
      pd.index = static_cast<uint16_t>(NodeHex(f[3], 0));
      // A PDO without Entry_List aborts the whole load; Fixed, Is_Slot and Mandatory fall back to
      // 0.
      pugi::xml_node entries = Need(f[4], pdo, "Entry_List");
      // Collected in a vector kept across lists, then copied once at its final size.
      scratch_.clear();
      for (pugi::xml_node e = NamedFrom(entries.first_child(), "Entry"); NodeExists(e);
           e = NamedFrom(e.next_sibling(), "Entry"))
        scratch_.push_back(Entry(e));
      pd.entry.assign(scratch_.begin(), scratch_.end());
      pd.n_entry = static_cast<uint32_t>(pd.entry.size());
      pd.entry_Address = static_cast<uint32_t>(a);
      a += kEntryRecordSize * pd.entry.size();
    }
  }

  // f[0] (Enable) has already been checked by the caller. The three write options form bits 1, 2
  // and 4, so OnChangeWrite and OnTimerWrite together give 5.
  static TEtherCAT_Master_Object Object(const TFoundNodes<15>& f) {
    TEtherCAT_Master_Object ob;
    ob.index = static_cast<uint16_t>(NodeHex(f[1], 0));
    ob.subindex = static_cast<uint8_t>(NodeHex(f[2], 0));
    ob.access = CoEAccessCode(f.Has(3) ? f[3].child_value() : "");
    ob.bit_size = static_cast<uint32_t>(NodeHex(f[4], 0));
    ob.bit_offset = static_cast<uint32_t>(NodeHex(f[5], 0));
    ob.position_read = static_cast<uint16_t>(NodeInt(f[6], 0));
    ob.bit_address_read = static_cast<uint8_t>(NodeInt(f[7], 0));
    ob.time_read = static_cast<uint32_t>(NodeInt(f[8], 0));
    ob.position_write = static_cast<uint16_t>(NodeInt(f[9], 0));
    ob.bit_address_write = static_cast<uint8_t>(NodeInt(f[10], 0));
    ob.options_write = static_cast<uint8_t>((NodeIs(f[11], "1") ? 1 : 0) | (NodeIs(f[12], "1") ? 2 : 0) |
                                            (NodeIs(f[13], "1") ? 4 : 0));
    ob.time_write = static_cast<uint32_t>(NodeInt(f[14], 0));
    return ob;
  }

  void CoE(pugi::xml_node coe, TEtherCAT_Master_CoE& c, uint64_t& a) const {
    static const char* const kNames[] = {"SdoInfo",        "PdoAssign",       "PdoConfig",    "PdoUpload",
                                         "CompleteAccess", "SegmentedSdo",    "DiagHistory",  "SdoUploadWithMaxLength",
                                         "TimeDistribution", "EdsFile",       "DS402Channels", "CoE_Object_List",
                                         "InitCmd_List"};
    static const TChildNames kFind(kNames);
    auto f = kFind.Find(coe);
    // All thirteen children are required; the first one missing throws and names itself.
    for (size_t i = 0; i < std::size(kNames); ++i) Need(f[i], coe, kNames[i]);
    auto flag = [&](size_t i) { return static_cast<uint8_t>(CoEFlag(f[i].child_value())); };
    c.SdoInfo = flag(0);
    c.PdoAssign = flag(1);
    c.PdoConfig = flag(2);
    c.PdoUpload = flag(3);
    c.CompleteAccess = flag(4);
    c.SegmentedSdo = flag(5);
    c.DiagHistory = flag(6);
    c.SdoUploadWithMaxLength = flag(7);
    c.TimeDistribution = flag(8);
    // The name is trimmed. The address then advances by its code-point count plus one for the
    // terminating zero that Serialize writes.
    c.EdsFile = ToCodePoints(Trim(f[9].child_value()));
    c.EdsFileExists = true;
    c.EdeFileAddress = static_cast<uint32_t>(a);
    a += c.EdsFile.size() + 1;
    c.DS402Channels = static_cast<uint32_t>(CoEFlag(f[10].child_value()));

    for (pugi::xml_node o = NamedFrom(f[11].first_child(), "CoE_Object"); NodeExists(o);
         o = NamedFrom(o.next_sibling(), "CoE_Object")) {
      auto of = TChildSet<"Enable", "Index", "SubIndex", "Access", "BitLength", "BitOffset", "PositionRead",
                          "BitAddressRead", "TimeRead", "PositionWrite", "BitAddressWrite", "OnChangeWrite",
                          "OnCMDWrite", "OnTimerWrite", "TimeWrite">::Find(o);
      // Disabled objects are left out of the table and of its count.
      if (NodeIs(of[0], "1")) c.ObjectList.push_back(Object(of));
    }
    // Counts only the enabled objects kept above.
    c.n_object = static_cast<uint32_t>(c.ObjectList.size());
    c.ObjectListAddress = static_cast<uint32_t>(a);
    a += kObjectRecordSize * c.ObjectList.size();

    static const char* const kCommand[] = {"Index", "SubIndex", "Data"};
    static const TChildNames kFindCommand(kCommand);
    for (pugi::xml_node cmd = NamedFrom(f[12].first_child(), "InitCmd"); NodeExists(cmd);
         cmd = NamedFrom(cmd.next_sibling(), "InitCmd")) {
      auto cf = kFindCommand.Find(cmd);
      TEtherCAT_Master_Init_Command ic;
      ic.index = static_cast<uint16_t>(NodeHex(cf[0], 0));
      ic.subindex = static_cast<uint8_t>(NodeHex(cf[1], 0));
      // Data is required; Index and SubIndex fall back to 0.
      ic.data = InitCommandData(Need(cf[2], cmd, "Data").child_value());
      ic.data_length = static_cast<uint32_t>(ic.data.size());
      c.init_command.push_back(std::move(ic));
    }
    c.n_init_command = static_cast<uint32_t>(c.init_command.size());
    c.init_command_address = static_cast<uint32_t>(a);
    a += kInitCommandRecordSize * c.init_command.size();
    // Data addresses are handed out only after the whole command record table is reserved, so each
    // command's bytes follow that table in command order.
    for (TEtherCAT_Master_Init_Command& ic : c.init_command) {
      ic.dataAddress = static_cast<uint32_t>(a);
      a += ic.data.size();
    }
  }

  void Device(pugi::xml_node dev, TEtherCAT_Master_Device& d, uint64_t& a) {
    static const char* const kNames[] = {"Vendor_ID",     "Product_Code",         "Revision_Number",
                                         "Node_Address",  "ProcessData_Conf",     "Mailbox_Conf",
                                         "Alignment",     "ProcessData_List_Input", "ProcessData_List_Output",
                                         "CoE"};
    static const TChildNames kFind(kNames);
    auto f = kFind.Find(dev);
    // Each identifier is required. Text that is not a number yields -1, which is stored as
    // 0xFFFFFFFF.
    auto id = [&](size_t i) { return static_cast<uint32_t>(StrToIntDef(Need(f[i], dev, kNames[i]).child_value(), -1)); };
    d.vendor_id = id(0);
    d.product_code = id(1);
    d.revision_number = id(2);
    d.node_address = id(3);
    SmConf(Need(f[4], dev, kNames[4]), d.pd_conf);
    SmConf(Need(f[5], dev, kNames[5]), d.mailbox_conf);
    // A single alignment, defaulting to 0, is applied to every PDO of both lists.
    auto alignment = static_cast<uint8_t>(NodeInt(f[6], 0));
    pugi::xml_node in = Need(f[7], dev, kNames[7]);
    pugi::xml_node out = Need(f[8], dev, kNames[8]);
    PdoList(in, "ProcessData_Input", alignment, d.ProcessDataIn, d.n_pd_in, d.ProcessDataInAdd, a);
    PdoList(out, "ProcessData_Output", alignment, d.ProcessDataOut, d.n_pd_out, d.ProcessDataOutAdd, a);
    // CoE is optional; without it, no address space is reserved for this device beyond its PDO
    // tables.
    if (f[9]) CoE(f[9], d.CoE, a);
  }

 private:
  const TProjectXml& file_;
  // Reused across every PDO so that collecting entries does not allocate each time.
  std::vector<TEtherCAT_Master_Entry> scratch_;
};

}  // namespace

void TEtherCAT_Master_Image::Reset() {
  devices_.clear();
  size_ = 0;
}

std::optional<std::string> TEtherCAT_Master_Image::Load(const std::filesystem::path& projectFolder, uint32_t base,
                                                        uint32_t& enabledSlaves) {
  Reset();
  enabledSlaves = 0;
  TProjectXml file;
  if (auto err = LoadProjectXml(projectFolder / "EtherCAT_Master.xml", file)) return err;
  if (!file.exists) return std::nullopt;
  TLoader loader(file);
  try {
    pugi::xml_node root = loader.Required(file.doc, "EtherCAT_Master");
    pugi::xml_node list = loader.Required(root, "EtherCAT_List_Devices");
    std::vector<pugi::xml_node> enabled;
    for (pugi::xml_node dev = NamedFrom(list.first_child(), "EtherCAT_Device"); NodeExists(dev);
         dev = NamedFrom(dev.next_sibling(), "EtherCAT_Device"))
      if (NodeIs(loader.Required(dev, "Enable"), "True")) enabled.push_back(dev);
    devices_.resize(enabled.size());
    // Counted in 64 bits, so the sum cannot wrap before each address is cast to 32 bits. Device
    // data starts after one record per enabled slave.
    uint64_t a = uint64_t{base} + kSlaveRecordSize * enabled.size();
    for (size_t i = 0; i < enabled.size(); ++i) loader.Device(enabled[i], devices_[i], a);
    size_ = a - base;
  } catch (const TImageFileError& e) {
    // Any failure drops every device read so far, leaving size 0 and enabledSlaves 0.
    Reset();
    return e.message;
  }
  enabledSlaves = static_cast<uint32_t>(devices_.size());
  return std::nullopt;
}

std::optional<size_t> TEtherCAT_Master_Image::Serialize(uint8_t* buffer, size_t position, size_t highestIndex) const {
  TBankWriter w(buffer, position, highestIndex);
  auto sm = [&](const TEtherCAT_Master_SM_Conf& c) {
    w.U32(c.start_address_in);
    w.U32(c.start_address_out);
    w.U32(c.min_size_in);
    w.U32(c.max_size_in);
    w.U32(c.min_size_out);
    w.U32(c.max_size_out);
    w.U32(c.def_size_in);
    w.U32(c.def_size_out);
    w.U8(c.control_byte_in);
    w.U8(c.control_byte_out);
    w.U8(c.enable_in);
    w.U8(c.enable_out);
  };
  // Every slave record takes 140 bytes, written in the order of the enabled devices.
  for (const TEtherCAT_Master_Device& d : devices_) {
    w.U32(d.vendor_id);
    w.U32(d.product_code);
    w.U32(d.revision_number);
    w.U32(d.node_address);
    sm(d.pd_conf);
    sm(d.mailbox_conf);
    w.U32(d.n_pd_in);
    w.U32(d.n_pd_out);
    w.U32(d.ProcessDataInAdd);
    w.U32(d.ProcessDataOutAdd);
    const TEtherCAT_Master_CoE& c = d.CoE;
    w.U8(c.SdoInfo);
    w.U8(c.PdoAssign);
    w.U8(c.PdoConfig);
    w.U8(c.PdoUpload);
    w.U8(c.CompleteAccess);
    w.U8(c.SegmentedSdo);
    w.U8(c.DiagHistory);
    w.U8(c.SdoUploadWithMaxLength);
    w.U8(c.TimeDistribution);
    // Pads the nine flag bytes out to twelve.
    w.Zero(3);
    w.U32(c.EdeFileAddress);
    w.U32(c.DS402Channels);
    w.U32(c.n_object);
    w.U32(c.ObjectListAddress);
    w.U32(c.n_init_command);
    w.U32(c.init_command_address);
  }
  // Writes all PDO records of a list (16 bytes each), then all their entries (12 bytes each) in
  // the same PDO order. This is the layout that PdoList assumed when it gave out addresses.
  auto pdos = [&](const std::vector<TEtherCAT_Master_PD>& list) {
    for (const TEtherCAT_Master_PD& pd : list) {
      w.U8(pd.fixed);
      w.U8(pd.is_slot);
      w.U8(pd.mandatory);
      w.U8(pd.Alignment);
      w.Zero(2);
      w.U16(pd.index);
      w.U32(pd.n_entry);
      w.U32(pd.entry_Address);
    }
    for (const TEtherCAT_Master_PD& pd : list) {
      for (const TEtherCAT_Master_Entry& e : pd.entry) {
        w.U16(e.index);
        w.U8(e.subindex);
        w.U8(e.type_);
        w.U16(e.bit_length);
        w.U16(e.position);
        w.U8(e.bit_address);
        w.Zero(3);
      }
    }
  };
  for (const TEtherCAT_Master_Device& d : devices_) {
    pdos(d.ProcessDataIn);
    pdos(d.ProcessDataOut);
    const TEtherCAT_Master_CoE& c = d.CoE;
    if (c.EdsFileExists) {
      PutLow8Text(w, c.EdsFile);
      w.U8(0);
    }
    // The fields are written in a different order from Object's, with both positions first and
    // then both bit addresses; each record takes 28 bytes.
    for (const TEtherCAT_Master_Object& o : c.ObjectList) {
      w.U16(o.index);
      w.U8(o.subindex);
      w.U8(o.access);
      w.U32(o.bit_size);
      w.U32(o.bit_offset);
      w.U16(o.position_read);
      w.U16(o.position_write);
      w.U8(o.bit_address_read);
      w.U8(o.bit_address_write);
      w.U8(o.options_write);
      w.U8(0);
      w.U32(o.time_read);
      w.U32(o.time_write);
    }
    for (const TEtherCAT_Master_Init_Command& ic : c.init_command) {
      w.U16(ic.index);
      w.U8(ic.subindex);
      w.U8(0);
      w.U32(ic.data_length);
      w.U32(ic.dataAddress);
    }
    for (const TEtherCAT_Master_Init_Command& ic : c.init_command) w.Bytes(ic.data.data(), ic.data.size());
  }
  // On overflow no position is returned.
  if (w.Overflow()) return std::nullopt;
  return w.Position();
}

}  // namespace rez
