/*
 * Carries out the EtherCAT master window's edits on DevList and reports back only through returned
 * TEtherCATMessage values and TEtherCATPrompt questions. Adding a slave first copies the picked
 * ESI file and its InfoReference files into the project's ESI_Files folder, unless the file
 * already lies there. It then decodes the file, directly or through ESI_DecodeCache, asks for a
 * device only when the file has several, and appends a prepared, enabled TESI_File. Rows count
 * from 1, as in the grids. Process-data rows run through the device PDO list and then the slot
 * list, the order that ProcessDataRows, ProcessDataEntry and Check_Configuration all share.
 */
#include "core/ethercat/EtherCAT_Rules.h"

#include <array>
#include <pugixml.hpp>

#include "core/common/FileIO.h"
#include "core/common/Text.h"
#include "core/ethercat/ESI_Reader.h"
#include "core/ethercat/EsiXml.h"

namespace rez {

namespace fs = std::filesystem;

namespace {

// Drops a namespace prefix, so "xs:InfoReference" gives "InfoReference"; a name without a colon
// comes back whole.
std::string_view LocalName(const char* name) {
  std::string_view n(name);
  size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// On failure `error`, when given, gets the failing path followed by the reason, so the caller can
// tell whether reading the source or writing the target failed.
bool CopyFileAtomic(const fs::path& from, const fs::path& to, std::string* error) {
  std::string bytes, err;
  if (!ReadFileBytes(from, bytes, err, kMaxEsiFileBytes)) {
    if (error) *error = PathToUtf8(from) + ": " + err;
    return false;
  }
  if (auto e = WriteFileAtomic(to, bytes)) {
    if (error) *error = PathToUtf8(to) + ": " + *e;
    return false;
  }
  return true;
}

// When absolute() fails the path is kept as given, so callers still get a normalized path to
// compare.
fs::path Absolute(const fs::path& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  return (ec ? p : a).lexically_normal();
}

// Text that is no number becomes -1, below every range checked here, so an empty or garbled cell
// counts as out of range; "2000" against 0..1999 is out too.
bool OutOf(const std::string& text, int lo, int hi) {
  int v = StrToIntDef(text, -1);
  return v < lo || v > hi;
}

// Arguments in "%d" order: slave row, grid row, then 1999 for position messages; RowMessage(5406,
// 2, 5, true) carries 2, 5, 1999.
TEtherCATMessage RowMessage(int number, int slaveRow, int gridRow, bool withLimit) {
  TEtherCATMessage m = TEtherCATMessage::Of(number);
  m.Arg(slaveRow).Arg(gridRow);
  if (withLimit) m.Arg(kLastArrayPosition);
  return m;
}

// Position then StartBit of every entry of `list`; `gridRow` counts on across lists.
TEtherCATMessage CheckEntries(const std::vector<TPD_Def>& list, int slaveRow, int& gridRow, int positionMsg,
                              int startBitMsg) {
  // gridRow is taken by reference and raised before each check, so the slot-list call numbers on
  // after the device list: three device entries and a bad first slot entry report grid row 4.
  for (const TPD_Def& pd : list)
    for (const TPD_Entry_Def& e : pd.Entry_List) {
      ++gridRow;
      if (OutOf(e.Position, 0, kLastArrayPosition)) return RowMessage(positionMsg, slaveRow, gridRow, true);
      if (OutOf(e.StartBit, 0, 7)) return RowMessage(startBitMsg, slaveRow, gridRow, false);
    }
  return {};
}

}  // namespace

// ---- Adding a slave --------------------------------------------------------------------------

bool CopyInfoReferenceFile(const fs::path& esiFile, const fs::path& esiFilesFolder, std::string* error) {
  // A missing or unreadable ESI file returns false without error text, which Add_EtherCAT_Slave
  // reports as refusal 5420 rather than as a failure.
  std::error_code ec;
  if (!fs::is_regular_file(esiFile, ec)) return false;
  EsiXmlDocument xml;
  if (!LoadEsiXmlFile(esiFile, xml, nullptr)) return false;
  pugi::xml_node root;
  // Only a top-level element named exactly EtherCATInfo is the root; without one there is nothing
  // to copy, and that counts as success.
  for (pugi::xml_node n = xml.doc.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_element && std::string_view(n.name()) == "EtherCATInfo") {
      root = n;
      break;
    }
  if (!root) return true;
  fs::path from = esiFile.parent_path();
  bool result = true;
  for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
    // Children are matched by local name, so a prefixed InfoReference counts as well.
    if (c.type() == pugi::node_comment || LocalName(c.name()) != "InfoReference") continue;
    std::string name = c.child_value();
    // An unresolved name makes the result false, but the loop goes on so that the other references
    // are still copied.
    std::optional<fs::path> src = ResolveInfoReference(from, name);
    if (!src) {
      result = false;
      continue;
    }
    fs::path dest = esiFilesFolder;
    // The destination repeats the reference's own sub-folders under esiFilesFolder.
    for (const std::string& part : InfoReferenceParts(name)) dest /= Utf8Path(part);
    fs::create_directories(dest.parent_path(), ec);
    if (ec) {
      if (error) *error = PathToUtf8(dest.parent_path()) + ": " + ec.message();
      result = false;
      continue;
    }
    // When source and destination are already the same file, nothing is copied, so a file is never
    // written onto itself.
    if (fs::exists(dest, ec) && fs::equivalent(*src, dest, ec)) continue;
    if (!CopyFileAtomic(*src, dest, error)) result = false;
  }
  return result;
}

// The folder test tries a case-blind text match first, then the file system's own equivalence for
// other spellings of the same folder.
bool IsInESIFilesFolder(const fs::path& file, const fs::path& projectFolder) {
  fs::path f = Absolute(file);
  fs::path folder = f.parent_path();
  fs::path esi = Absolute(ESIFilesFolder(projectFolder));
  std::error_code ec;
  bool sameFolder =
      SameTextIgnoreCase(PathToUtf8(folder), PathToUtf8(esi)) || fs::equivalent(folder, esi, ec);
  if (!sameFolder) return false;
  // On a file system that tells letter cases apart, "esi_files" is another folder: the file
  // must really be the one in ESI_Files, or the saved slave would name a file that is not there.
  return fs::equivalent(f, esi / f.filename(), ec);
}

// One row per device in file order, so a row's position is the device index that SelectDevice
// hands back; every row repeats the vendor name, and there are no rows when the file has no
// Descriptions.
std::vector<TDeviceChoiceRow> DeviceChoiceRows(const TEtherCATInfo& info) {
  std::vector<TDeviceChoiceRow> rows;
  if (!info.Descriptions) return rows;
  std::string vendor = info.Vendor ? std::string(info.Vendor->Name) : std::string();
  for (const TDevice& d : info.Descriptions->Devices)
    rows.push_back({std::string(d.Name), vendor, std::string(d.DeviceType.ProductCode),
                    std::string(d.DeviceType.RevisionNo)});
  return rows;
}

TAddSlaveResult Add_EtherCAT_Slave(TDevList& DevList, const fs::path& projectFolder,
                                   const fs::path& pickedFile, TEtherCATPrompt& prompt,
                                   ESI_DecodeCache* cache) {
  TAddSlaveResult r;
  // The folder is created before anything else; if that fails, the result is Failed with the
  // system's text.
  fs::path esiDir = ESIFilesFolder(projectFolder);
  std::error_code ec;
  fs::create_directories(esiDir, ec);
  if (ec) {
    r.outcome = TAddSlaveResult::Failed;
    r.error = PathToUtf8(esiDir) + ": " + ec.message();
    return r;
  }
  fs::path picked = Absolute(pickedFile);
  if (!fs::is_regular_file(picked, ec)) {
    r.outcome = TAddSlaveResult::Failed;
    r.error = PathToUtf8(picked) + ": file not found";
    return r;
  }
  fs::path fileName = picked.filename();
  fs::path decodeFile = picked;
  // Only a file outside ESI_Files is copied, and decoding then reads the copy. An InfoReference
  // failure without text means a missing referenced file, which is Refused with 5420; a failure
  // with text is Failed.
  if (!IsInESIFilesFolder(picked, projectFolder)) {
    decodeFile = esiDir / fileName;
    if (!CopyFileAtomic(picked, decodeFile, &r.error)) {
      r.outcome = TAddSlaveResult::Failed;
      return r;
    }
    std::string copyError;
    if (!CopyInfoReferenceFile(picked, esiDir, &copyError)) {
      if (!copyError.empty()) {
        r.outcome = TAddSlaveResult::Failed;
        r.error = copyError;
      } else {
        r.outcome = TAddSlaveResult::Refused;
        r.message = TEtherCATMessage::Of(5420);
      }
      return r;
    }
  }
  // The module files are read from where the engineer picked the file.
  fs::path origin = picked.parent_path();
  std::shared_ptr<const TEtherCATInfo> info =
      cache ? cache->Get(decodeFile, origin) : DecodeESIFile(decodeFile, origin);
  // Decoding failure or a file without devices leaves the result NotAdded, with no message.
  if (!info || !info->Descriptions || info->Descriptions->Devices.empty()) return r;
  size_t count = info->Descriptions->Devices.size();
  // With one device nothing is asked. The answer is checked against the device count, so Cancel
  // (-1) or a position past the end returns NotAdded.
  int index = count == 1 ? 0 : prompt.SelectDevice(DeviceChoiceRows(*info));
  if (index < 0 || static_cast<size_t>(index) >= count) return r;

  TESI_File f;
  // Only the file name is stored, not its path, which is why the file must lie in ESI_Files;
  // DeviceIndex is set before PrepareDevice is called.
  f.SetDecodedESI(std::move(info), PathToUtf8(fileName));
  f.DeviceIndex = index;
  f.PrepareDevice();
  f.Enable = true;
  f.NodeAddress.clear();
  f.Mnemonic.clear();
  DevList.push_back(std::move(f));
  r.outcome = TAddSlaveResult::Added;
  return r;
}

// ---- Removing and moving ---------------------------------------------------------------------

bool Remove_EtherCAT_Slave(TDevList& DevList, int row, TEtherCATPrompt& prompt) {
  // An out-of-range row, or any answer but Yes, leaves the list unchanged and returns false.
  if (row < 1 || static_cast<size_t>(row) > DevList.size()) return false;
  if (!prompt.Confirm(5421)) return false;
  DevList.erase(DevList.begin() + (row - 1));
  return true;
}

// Row 3 swaps indexes 2 and 1 and returns 2; row 1 or a row past the end returns 0.
int EtherCAT_Slave_Move_Up(TDevList& DevList, int row) {
  if (row < 2 || static_cast<size_t>(row) > DevList.size()) return 0;
  std::swap(DevList[static_cast<size_t>(row - 1)], DevList[static_cast<size_t>(row - 2)]);
  return row - 1;
}

// Row 2 of 4 swaps indexes 1 and 2 and returns 3; the last row returns 0.
int EtherCAT_Slave_Move_Down(TDevList& DevList, int row) {
  if (row < 1 || static_cast<size_t>(row) >= DevList.size()) return 0;
  std::swap(DevList[static_cast<size_t>(row - 1)], DevList[static_cast<size_t>(row)]);
  return row + 1;
}

// ---- What the window shows -------------------------------------------------------------------

TSlaveRow SlaveRow(const TESI_File& slave) {
  // The vendor and device columns stay empty when the slave has no decoded file or no valid
  // device.
  TSlaveRow r;
  r.Enable = std::string(1, slave.Enable ? 'Y' : 'N');
  r.NodeAddress = slave.NodeAddress;
  r.Mnemonic = slave.Mnemonic;
  if (slave.EtherCATInfo && slave.EtherCATInfo->Vendor)
    r.VendorName = std::string(slave.EtherCATInfo->Vendor->Name);
  if (slave.HasDevice()) {
    const TDevice& d = slave.Device();
    r.DeviceName = std::string(d.Name);
    r.ProductCode = std::string(d.DeviceType.ProductCode);
    r.RevisionNumber = std::string(d.DeviceType.RevisionNo);
  }
  return r;
}

// Each name joins device, PDO and entry name with "_": device "D", PDO "P" and entry "E" give
// "D_P_E".
std::vector<TProcessDataRow> ProcessDataRows(const TESI_File& slave, bool input) {
  std::vector<TProcessDataRow> rows;
  std::string device = SlaveRow(slave).DeviceName;
  const std::array<const std::vector<TPD_Def>*, 2> lists =
      input ? std::array<const std::vector<TPD_Def>*, 2>{&slave.PD_In_List, &slave.PD_In_Slot_List}
            : std::array<const std::vector<TPD_Def>*, 2>{&slave.PD_Out_List, &slave.PD_Out_Slot_List};
  for (const auto* list : lists)
    for (const TPD_Def& pd : *list)
      for (const TPD_Entry_Def& e : pd.Entry_List)
        rows.push_back({pd.Is_Slot ? "Slot" : "", device + "_" + pd.Name + "_" + e.Name, e.Datatype,
                        e.Bit_Len, e.Position, e.StartBit, e.Mnemonic});
  return rows;
}

// Walks the lists in ProcessDataRows order, subtracting each PDO's entry count. With PDOs of 2 and
// 3 entries, row 4 gives k = 3, then 1, which is the second PDO's entry 1. The pointer goes into
// the slave's vectors, so it holds only until they change.
TPD_Entry_Def* ProcessDataEntry(TESI_File& slave, bool input, int row) {
  if (row < 1) return nullptr;
  size_t k = static_cast<size_t>(row - 1);
  const std::array<std::vector<TPD_Def>*, 2> lists =
      input ? std::array<std::vector<TPD_Def>*, 2>{&slave.PD_In_List, &slave.PD_In_Slot_List}
            : std::array<std::vector<TPD_Def>*, 2>{&slave.PD_Out_List, &slave.PD_Out_Slot_List};
  for (auto* list : lists)
    for (TPD_Def& pd : *list) {
      if (k < pd.Entry_List.size()) return &pd.Entry_List[k];
      k -= pd.Entry_List.size();
    }
  return nullptr;
}

// ---- Check_Configuration ---------------------------------------------------------------------

TEtherCATMessage Check_Configuration(const TDevList& DevList) {
  for (size_t i = 0; i < DevList.size(); ++i) {
    const TESI_File& f = DevList[i];
    // Disabled slaves are not checked at all.
    if (!f.Enable) continue;
    int row = static_cast<int>(i) + 1;
    if (OutOf(f.NodeAddress, 0, 65535)) return TEtherCATMessage::Of(5405).Arg(row);
    // The input grid numbers device and then slot entries together; the output grid starts again
    // from 1.
    int gridRow = 0;
    if (auto m = CheckEntries(f.PD_In_List, row, gridRow, 5406, 5407)) return m;
    if (auto m = CheckEntries(f.PD_In_Slot_List, row, gridRow, 5408, 5409)) return m;
    gridRow = 0;
    if (auto m = CheckEntries(f.PD_Out_List, row, gridRow, 5410, 5411)) return m;
    if (auto m = CheckEntries(f.PD_Out_Slot_List, row, gridRow, 5412, 5413)) return m;
    // coeRow also counts disabled objects, so it stays equal to the CoE grid row even though those
    // objects are skipped.
    int coeRow = 0;
    for (const TCOE_Object& o : f.COE_Objects_List) {
      ++coeRow;
      if (!o.Enable) continue;
      // Access is trimmed and upper-cased, so " rw" counts as RW; RW checks both the read and the
      // write fields, and any other access value checks nothing.
      std::string access = UpperCase(Trim(o.Access));
      if (access == "RO" || access == "RW") {
        if (OutOf(o.PositionRead, 0, kLastArrayPosition)) return RowMessage(5414, row, coeRow, true);
        if (OutOf(o.BitAddressRead, 0, 7)) return RowMessage(5415, row, coeRow, false);
        if (OutOf(o.TimeRead, 0, 1000000000)) return RowMessage(5416, row, coeRow, false);
      }
      if (access == "WO" || access == "RW") {
        if (OutOf(o.PositionWrite, 0, kLastArrayPosition)) return RowMessage(5417, row, coeRow, true);
        if (OutOf(o.BitAddressWrite, 0, 8)) return RowMessage(5418, row, coeRow, false);
        if (OutOf(o.TimeWrite, 0, 1000000000)) return RowMessage(5419, row, coeRow, false);
      }
    }
  }
  // An empty message converts to false, meaning the list may be saved.
  return {};
}

}  // namespace rez
