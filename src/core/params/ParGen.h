#pragma once
// ParGen.xml: the device's communication parameters, and the checks the communication
// parameters dialog runs before writing them.
//
//   TParGen v;
//   XmlLoadResult r = Load_ParGen(path, v);        // Missing/Ok: v is ready to show
//   if (r.status == XmlLoadResult::Unreadable) ... // ask UnreadableFileQuestion(r.description, path)
//   v.OPC_UA_Server_Port = "4841";
//   if (auto msg = Controllo_Dati(v)) ShowError(*msg); else if (auto err = Save_ParGen(v, path)) ...
#include <array>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "core/common/XmlFile.h"

namespace rez {

inline constexpr const char* kParGenRoot = "Par_Gen";
inline constexpr const char* kParGenVersionComment = "SW_VERSION = 1.000";

// The dialog's values, one member per element of the file, named after the element. Field
// texts are kept exactly as typed; check boxes as bools. A default-constructed TParGen holds
// the values the dialog shows when the file or an element is missing.
struct TParGen {
  std::string Eth_Conn_Device_Name;
  bool Eth_Conn_DHCP_Cable = false;
  bool Eth_Conn_DHCP_WiFi = false;  // this model never ticks it; always written "0"
  bool Eth_Conn_Enable_DNS = false;
  std::string Eth_Conn_Primary_DNS1 = "8";
  std::string Eth_Conn_Primary_DNS2 = "8";
  std::string Eth_Conn_Primary_DNS3 = "8";
  std::string Eth_Conn_Primary_DNS4 = "8";
  std::string Eth_Conn_Secondary_DNS1 = "8";
  std::string Eth_Conn_Secondary_DNS2 = "8";
  std::string Eth_Conn_Secondary_DNS3 = "8";
  std::string Eth_Conn_Secondary_DNS4 = "8";
  std::string NTP_Server_URL;
  std::string NTP_Poll_Time;
  std::string OPC_UA_Server_IP1 = "192";
  std::string OPC_UA_Server_IP2 = "168";
  std::string OPC_UA_Server_IP3 = "0";
  std::string OPC_UA_Server_IP4 = "10";
  std::string OPC_UA_Server_SM1 = "255";
  std::string OPC_UA_Server_SM2 = "255";
  std::string OPC_UA_Server_SM3 = "255";
  std::string OPC_UA_Server_SM4 = "0";
  std::string OPC_UA_Server_GAT1 = "192";
  std::string OPC_UA_Server_GAT2 = "168";
  std::string OPC_UA_Server_GAT3 = "0";
  std::string OPC_UA_Server_GAT4 = "1";
  bool OPC_UA_Server_EN_GAT = false;
  std::string OPC_UA_Server_Port = "4840";
  bool OPC_UA_Server_Reset_Inactivity = false;
  std::string OPC_UA_Server_Reset_Inactivity_Time = "1440";

  bool operator==(const TParGen&) const = default;
};

// One element of the file, in the order the file is written. Exactly one of `text` and
// `check` is set: the member of TParGen that holds the element's value.
struct TParGenElement {
  const char* name;     // XML element name
  const char* control;  // the dialog control that shows it
  std::string TParGen::*text;
  bool TParGen::*check;
  const char* fallback;  // value when missing: the text, or "1"/"0" for a check box
};
inline constexpr int kParGenElementCount = 30;
const std::array<TParGenElement, kParGenElementCount>& ParGenElements();
// The element of that name, or nullptr.
const TParGenElement* FindParGenElement(std::string_view name);

// Fills `values` from a parsed document: the document's first node is taken as the root and
// every element is looked up by name among its children, each on its own; a missing element,
// or one that holds other elements instead of a text, takes its fallback.
// Eth_Conn_DHCP_WiFi is never read.
void ParGenFromXml(const pugi::xml_document& doc, TParGen& values);
// Replaces the whole document: Par_Gen with the 30 elements, then the version comment.
void ParGenToXml(const TParGen& values, pugi::xml_document& doc);

// Reads ParGen.xml. Missing: `values` holds the defaults. Ok: read as ParGenFromXml says.
// Unreadable (not well-formed, cannot be read): `values` holds the defaults and the result's
// description names the file, line, column and reason; the file itself is left alone.
XmlLoadResult Load_ParGen(const std::filesystem::path& path, TParGen& values);
// Writes ParGen.xml atomically without an XML declaration. Returns the system's error text on
// failure; the old file is then untouched.
std::optional<std::string> Save_ParGen(const TParGen& values, const std::filesystem::path& path);

// Message numbers of the checks, in the order they run.
inline constexpr int kMsgPrimaryDns1 = 1051;    // ..1054, octets 1-4
inline constexpr int kMsgSecondaryDns1 = 1055;  // ..1058
inline constexpr int kMsgNtpPollTime = 1229;
inline constexpr int kMsgServerIp1 = 1243;    // ..1246
inline constexpr int kMsgServerMask1 = 1247;  // ..1250
inline constexpr int kMsgGateway1 = 1251;     // ..1254
inline constexpr int kMsgServerPort = 1255;
inline constexpr int kMsgInactivityTime = 1343;
inline constexpr int kMsgExitWithoutSaving = 1336;  // the Cancel question

// The dialog's checks before OK: the message number of the first failing check, or nothing
// when every check passes. Octets are checked even when DHCP greys them; DNS octets only with
// DNS enabled, gateway octets only with the gateway enabled, the minutes only when the reset
// is ticked. The host name and NTP server are free text.
std::optional<int> Controllo_Dati(const TParGen& values);

}  // namespace rez
