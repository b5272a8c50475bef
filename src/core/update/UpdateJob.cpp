/*
 * Builds the uploader's job XML with pugixml and either returns it as text or writes it to a file.
 * BuildUpdateJob empties the document and writes fixed device settings plus the job's address. It
 * then appends one Operation for each file to transfer: the firmware image from the master folder,
 * the three bank files from the project's bin folder, or both. AddOperation gives every Operation
 * the same fixed field set, with the start address, bank type, write flag and
 * switch-to-application flag that vary per file. WriteJobAndStartUploader writes the file first
 * and launches the uploader only when the write succeeded.
 */
#include "core/update/UpdateJob.h"

#include "core/common/FileIO.h"
#include "core/common/XmlFile.h"

namespace rez {

namespace {

// The values that differ between operations. The char pointers refer to string literals given at
// the call sites and are read only while AddOperation runs.
struct OperationKind {
  std::filesystem::path file;
  const char* startAddress;
  const char* bankType;
  const char* writeCss;
  const char* goToAppAfter;
};

// The element is appended even when the text is empty, so empty input such as an empty job address
// still produces an empty element rather than none.
void AddText(pugi::xml_node parent, const char* name, const std::string& text) {
  pugi::xml_node e = parent.append_child(name);
  if (!text.empty()) e.text().set(text.c_str());
}

void AddOperation(pugi::xml_node operations, const OperationKind& k, bool readBack) {
  pugi::xml_node op = operations.append_child("Operation");
  AddText(op, "Ope_Protection_Enabled", "");
  AddText(op, "Ope_GoToBoot_Before", "0");
  AddText(op, "Ope_GoToApp_Before", "0");
  AddText(op, "Ope_IP_Address", "");
  AddText(op, "Ope_Port", "2008");
  AddText(op, "Ope_Port_Sec", "2007");
  AddText(op, "Ope_Erase_Memory", "0");
  // The path is copied and converted to the platform's native separators, for example backslashes
  // on Windows, then written as UTF-8 text.
  AddText(op, "Ope_FileName", PathToUtf8(std::filesystem::path(k.file).make_preferred()));
  AddText(op, "Ope_Start_Address", k.startAddress);
  AddText(op, "Ope_Memory_Type", "0");
  AddText(op, "Ope_Bank_Type", k.bankType);
  AddText(op, "Ope_Read_Back", readBack ? "1" : "0");
  AddText(op, "Ope_Write_CSS", k.writeCss);
  AddText(op, "Ope_Address_CSS", "0x07A00");
  AddText(op, "Ope_Command_CSS", "0x02");
  AddText(op, "Ope_Write_Internal_Data", "0");
  AddText(op, "Ope_WID_Address", "0x07810");
  AddText(op, "Ope_WID_Command", "0x02");
  AddText(op, "Ope_WID_Data", "0x00, 0x00, 0x00, 0x01");
  AddText(op, "Ope_GoToApp_After", k.goToAppAfter);
}

}  // namespace

std::filesystem::path UpdateJobFile(const std::filesystem::path& programFolder) {
  return programFolder / kUpdateJobFileName;
}

std::filesystem::path UploaderFile(const std::filesystem::path& programFolder) {
  return programFolder / kUploaderFileName;
}

void BuildUpdateJob(const TUpdateJob& job, pugi::xml_document& doc) {
  // Resetting first means building twice into the same document does not pile up two roots.
  doc.reset();
  pugi::xml_node root = doc.append_child("Ethernet_Update");
  AddText(root, "Version", "1000");
  AddText(root, "Title", "Orvane - REZ4410 Ethernet Update");
  AddText(root, "IP_Address_Dev", job.address);
  AddText(root, "Application_Port", "10000");
  AddText(root, "Boot_Port", "2008");
  AddText(root, "Boot_Port_Sec", "2007");
  AddText(root, "Address_Protection", "0x07800");
  AddText(root.append_child("Protections"), "Protection", "0x5D3");
  pugi::xml_node operations = root.append_child("Operations");

  // Example: FirmwareAndConfiguration makes both flags true, giving four operations; Firmware
  // gives only the firmware operation; Configuration gives only the three bank operations.
  const bool firmware = job.option != TUpdateOption::Configuration;
  const bool configuration = job.option != TUpdateOption::Firmware;
  const std::filesystem::path bin = job.projectFolder / "bin";
  // Only the last operation switches the device to its application.
  if (firmware)
    AddOperation(operations,
                 {job.masterFolder / kFirmwareFileName, "0x8000", "1", "1", configuration ? "0" : "1"},
                 job.readBack);
  if (configuration) {
    // All operations share the job's single read-back flag.
    AddOperation(operations, {bin / "bank1.bin", "0x07000", "2", "0", "0"}, job.readBack);
    AddOperation(operations, {bin / "bank2.bin", "0x80000", "2", "0", "0"}, job.readBack);
    AddOperation(operations, {bin / "bank3.bin", "0xA0000", "2", "0", "1"}, job.readBack);
  }
}

std::string UpdateJobText(const TUpdateJob& job) {
  pugi::xml_document doc;
  BuildUpdateJob(job, doc);
  return XmlToString(doc, false);
}

std::optional<std::string> WriteUpdateJob(const TUpdateJob& job, const std::filesystem::path& file) {
  pugi::xml_document doc;
  BuildUpdateJob(job, doc);
  // Like the program's other XML files, the job file carries no XML declaration.
  return SaveXmlFile(doc, file, false);
}

std::optional<std::string> WriteJobAndStartUploader(const TUpdateJob& job,
                                                    const std::filesystem::path& programFolder,
                                                    TProgramLauncher& launcher) {
  // On a write error the uploader is never started, and the error text is passed back unchanged.
  if (auto error = WriteUpdateJob(job, UpdateJobFile(programFolder))) return error;
  // The uploader path is handed to the launcher as UTF-8 text. Its outcome is not checked, so the
  // function reports success once the file is written.
  launcher.Start_Program(PathToUtf8(UploaderFile(programFolder)), "", false);
  return std::nullopt;
}

}  // namespace rez
