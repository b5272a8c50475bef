#pragma once
// Bank 2: the EtherCAT master image at 0x80000, from EtherCAT_Master.xml.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rez {

inline constexpr uint32_t kBank2Base = 0x80000;
inline constexpr size_t kBank2BufferSize = 0x80000;
// Bank 2 sits directly below bank 3 in the device, so this is all the room it has.
inline constexpr size_t kBank2DeviceRoom = 0xA0000 - 0x80000;

inline constexpr size_t kSlaveRecordSize = 140;
inline constexpr size_t kPdRecordSize = 16;
inline constexpr size_t kEntryRecordSize = 12;
inline constexpr size_t kObjectRecordSize = 28;
inline constexpr size_t kInitCommandRecordSize = 12;

struct TEtherCAT_Master_SM_Conf {
  uint32_t start_address_in = 0, start_address_out = 0;
  uint32_t min_size_in = 0, max_size_in = 0, min_size_out = 0, max_size_out = 0;
  uint32_t def_size_in = 0, def_size_out = 0;
  uint8_t control_byte_in = 0, control_byte_out = 0, enable_in = 0, enable_out = 0;
};

struct TEtherCAT_Master_Entry {
  uint16_t index = 0;
  uint8_t subindex = 0;
  uint8_t type_ = 0;
  uint16_t bit_length = 0;
  uint16_t position = 0;
  uint8_t bit_address = 0;
};

struct TEtherCAT_Master_PD {
  uint8_t fixed = 0, is_slot = 0, mandatory = 0, Alignment = 0;
  uint16_t index = 0;
  uint32_t n_entry = 0;
  std::vector<TEtherCAT_Master_Entry> entry;
  uint32_t entry_Address = 0;
};

struct TEtherCAT_Master_Object {
  uint16_t index = 0;
  uint8_t subindex = 0;
  uint8_t access = 0;
  uint32_t bit_size = 0, bit_offset = 0;
  uint16_t position_read = 0, position_write = 0;
  uint8_t bit_address_read = 0, bit_address_write = 0, options_write = 0;
  uint32_t time_read = 0, time_write = 0;
};

struct TEtherCAT_Master_Init_Command {
  uint16_t index = 0;
  uint8_t subindex = 0;
  uint32_t data_length = 0;
  std::vector<uint8_t> data;
  uint32_t dataAddress = 0;
};

struct TEtherCAT_Master_CoE {
  uint8_t SdoInfo = 0, PdoAssign = 0, PdoConfig = 0, PdoUpload = 0, CompleteAccess = 0, SegmentedSdo = 0,
          DiagHistory = 0, SdoUploadWithMaxLength = 0, TimeDistribution = 0;
  std::u32string EdsFile;  // code points; each is stored as its low 8 bits
  bool EdsFileExists = false;
  uint32_t EdeFileAddress = 0;
  uint32_t DS402Channels = 0;
  uint32_t n_object = 0;
  std::vector<TEtherCAT_Master_Object> ObjectList;
  uint32_t ObjectListAddress = 0;
  uint32_t n_init_command = 0;
  std::vector<TEtherCAT_Master_Init_Command> init_command;
  uint32_t init_command_address = 0;
};

struct TEtherCAT_Master_Device {
  uint32_t vendor_id = 0, product_code = 0, revision_number = 0, node_address = 0;
  TEtherCAT_Master_SM_Conf pd_conf, mailbox_conf;
  uint32_t n_pd_in = 0, n_pd_out = 0;
  std::vector<TEtherCAT_Master_PD> ProcessDataIn, ProcessDataOut;
  uint32_t ProcessDataInAdd = 0, ProcessDataOutAdd = 0;
  TEtherCAT_Master_CoE CoE;
};

class TEtherCAT_Master_Image {
 public:
  // Empties the list of slave records.
  void Reset();
  // Reads EtherCAT_Master.xml of the project folder (if it exists) into one record per enabled
  // slave and assigns every address from `base`. The number of enabled slaves, or the error
  // text of a file that is unreadable or lacks a required element (the list is then empty).
  std::optional<std::string> Load(const std::filesystem::path& projectFolder, uint32_t base, uint32_t& enabledSlaves);
  // Length of the bank that Load laid out.
  uint64_t Size() const { return size_; }
  // Writes the records in the order Load assigned their addresses; the new position, or nothing
  // when a byte would go past `highestIndex`.
  std::optional<size_t> Serialize(uint8_t* buffer, size_t position, size_t highestIndex) const;

  const std::vector<TEtherCAT_Master_Device>& Devices() const { return devices_; }

 private:
  std::vector<TEtherCAT_Master_Device> devices_;
  uint64_t size_ = 0;
};

// Value rules of bank 2.
// Flag rule: trimmed and upper-cased "TRUE" gives 1, otherwise the integer of the text (0 if none).
int32_t CoEFlag(std::string_view text);
// Data-type code of an entry's Datatype (upper-cased, exact names; anything else gives 1).
uint8_t EntryTypeCode(std::string_view datatype);
// Access code of a CoE object: "RO" 2, "WO" 1, anything else 3.
uint8_t CoEAccessCode(std::string_view access);
// Start-up command data: hexadecimal digit pairs, a "0" put in front of an odd count; a pair
// that is not hexadecimal gives 0.
std::vector<uint8_t> InitCommandData(std::string_view text);

}  // namespace rez
