/*
 * Ties each ParGen.xml element to one TParGen member through a pointer-to-member, either a string
 * or a bool, so reading and writing are single loops over kElements in file order. Load_ParGen
 * resets the values to defaults, parses, and lets ParGenFromXml look each element up under the
 * document's first node; ParGenToXml writes all 30 elements, then the version comment.
 * Controllo_Dati runs the range checks in a fixed order and returns the message number of the
 * first that fails.
 */
#include "core/params/ParGen.h"

#include <cstring>

#include "core/common/Text.h"

namespace rez {
namespace {

using P = TParGen;

// The member name is stringified into the element name, so element and member always share one
// name; check boxes always fall back to "0".
#define REZ_TEXT(elem, control, fb) \
  TParGenElement { #elem, control, &P::elem, nullptr, fb }
#define REZ_CHECK(elem, control) \
  TParGenElement { #elem, control, nullptr, &P::elem, "0" }

// Order is the write order of the file; each fallback equals the default of its TParGen member.
const std::array<TParGenElement, kParGenElementCount> kElements = {
    REZ_TEXT(Eth_Conn_Device_Name, "E_EthConn_Device_Name", ""),
    REZ_CHECK(Eth_Conn_DHCP_Cable, "CB_EthConn_En_DHCP_Cable"),
    REZ_CHECK(Eth_Conn_DHCP_WiFi, "CB_EthConn_En_DHCP_WiFi"),
    REZ_CHECK(Eth_Conn_Enable_DNS, "CB_EthConn_Enable_DNS"),
    REZ_TEXT(Eth_Conn_Primary_DNS1, "E_EthConn_Pri_DNS_IP1", "8"),
    REZ_TEXT(Eth_Conn_Primary_DNS2, "E_EthConn_Pri_DNS_IP2", "8"),
    REZ_TEXT(Eth_Conn_Primary_DNS3, "E_EthConn_Pri_DNS_IP3", "8"),
    REZ_TEXT(Eth_Conn_Primary_DNS4, "E_EthConn_Pri_DNS_IP4", "8"),
    REZ_TEXT(Eth_Conn_Secondary_DNS1, "E_EthConn_Sec_DNS_IP1", "8"),
    REZ_TEXT(Eth_Conn_Secondary_DNS2, "E_EthConn_Sec_DNS_IP2", "8"),
    REZ_TEXT(Eth_Conn_Secondary_DNS3, "E_EthConn_Sec_DNS_IP3", "8"),
    REZ_TEXT(Eth_Conn_Secondary_DNS4, "E_EthConn_Sec_DNS_IP4", "8"),
    REZ_TEXT(NTP_Server_URL, "E_NTP_Server_URL", ""),
    REZ_TEXT(NTP_Poll_Time, "E_NTP_Poll_Time", ""),
    REZ_TEXT(OPC_UA_Server_IP1, "E_OPC_UA_Server_IP1", "192"),
    REZ_TEXT(OPC_UA_Server_IP2, "E_OPC_UA_Server_IP2", "168"),
    REZ_TEXT(OPC_UA_Server_IP3, "E_OPC_UA_Server_IP3", "0"),
    REZ_TEXT(OPC_UA_Server_IP4, "E_OPC_UA_Server_IP4", "10"),
    REZ_TEXT(OPC_UA_Server_SM1, "E_OPC_UA_Server_SM1", "255"),
    REZ_TEXT(OPC_UA_Server_SM2, "E_OPC_UA_Server_SM2", "255"),
    REZ_TEXT(OPC_UA_Server_SM3, "E_OPC_UA_Server_SM3", "255"),
    REZ_TEXT(OPC_UA_Server_SM4, "E_OPC_UA_Server_SM4", "0"),
    REZ_TEXT(OPC_UA_Server_GAT1, "E_OPC_UA_Server_GAT1", "192"),
    REZ_TEXT(OPC_UA_Server_GAT2, "E_OPC_UA_Server_GAT2", "168"),
    REZ_TEXT(OPC_UA_Server_GAT3, "E_OPC_UA_Server_GAT3", "0"),
    REZ_TEXT(OPC_UA_Server_GAT4, "E_OPC_UA_Server_GAT4", "1"),
    REZ_CHECK(OPC_UA_Server_EN_GAT, "CB_OPC_UA_Server_En_GAT"),
    REZ_TEXT(OPC_UA_Server_Port, "E_OPC_UA_Server_Port", "4840"),
    REZ_CHECK(OPC_UA_Server_Reset_Inactivity, "L_OPC_UA_Server_Reset_Inactivity"),
    REZ_TEXT(OPC_UA_Server_Reset_Inactivity_Time, "E_OPC_UA_Server_Reset_Inactivity", "1440"),
};

#undef REZ_TEXT
#undef REZ_CHECK

// Recognised by member pointer, not by name.
bool IsWiFi(const TParGenElement& e) { return e.check == &P::Eth_Conn_DHCP_WiFi; }

// The element's text, or nothing when it cannot stand for a value: missing, or holding
// elements of its own (a value element only ever holds text).
std::optional<std::string> ValueText(pugi::xml_node root, const char* name) {
  pugi::xml_node el = root.child(name);
  if (!el) return std::nullopt;
  // Example: an element holding <x/> yields nothing and takes its fallback, while an empty element
  // yields "".
  if (el.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; })) return std::nullopt;
  return std::string(el.text().get());
}

bool InRange(const std::string& text, int lo, int hi) {
  // A non-numeric or empty text reads as -1, which fails every range used here, all starting at 0
  // or 1.
  const int32_t v = StrToIntDef(text, -1);
  return v >= lo && v <= hi;
}

// The first of four octets that is not 0..255, as the message of octet 1 plus its index.
std::optional<int> BadOctet(const std::string* const (&octets)[4], int firstMessage) {
  for (int i = 0; i < 4; ++i)
    if (!InRange(*octets[i], 0, 255)) return firstMessage + i;
  return std::nullopt;
}

}  // namespace

const std::array<TParGenElement, kParGenElementCount>& ParGenElements() { return kElements; }

const TParGenElement* FindParGenElement(std::string_view name) {
  for (const auto& e : kElements)
    if (name == e.name) return &e;
  return nullptr;
}

void ParGenFromXml(const pugi::xml_document& doc, TParGen& values) {
  // The first node is the root whatever it is: a leading comment or declaration has no
  // children, so every element then takes its fallback.
  const pugi::xml_node root = doc.first_child();
  for (const auto& e : kElements) {
    // The WiFi box is forced off whatever the file holds.
    if (IsWiFi(e)) {
      values.*e.check = false;
      continue;
    }
    const std::optional<std::string> text = ValueText(root, e.name);
    if (e.text)
      values.*e.text = text ? *text : e.fallback;
    else
      values.*e.check = text ? *text == "1" : std::strcmp(e.fallback, "1") == 0;
  }
}

void ParGenToXml(const TParGen& values, pugi::xml_document& doc) {
  doc.reset();
  pugi::xml_node root = doc.append_child(kParGenRoot);
  doc.append_child(pugi::node_comment).set_value(kParGenVersionComment);
  for (const auto& e : kElements) {
    pugi::xml_node el = root.append_child(e.name);
    // WiFi is written "0" whatever the member holds; texts are written as stored.
    const char* text = e.text ? (values.*e.text).c_str() : (!IsWiFi(e) && values.*e.check) ? "1" : "0";
    // An empty text is written as an empty element, which reads back as "".
    if (*text) el.text().set(text);
  }
}

XmlLoadResult Load_ParGen(const std::filesystem::path& path, TParGen& values) {
  // Reset first, so on Missing or Unreadable the caller still gets the defaults.
  values = TParGen{};
  pugi::xml_document doc;
  // Keep a text of blanks only as typed (a lone whitespace text of an element).
  XmlLoadResult r = LoadXmlFile(path, doc, kProjectParseOptions | pugi::parse_ws_pcdata_single);
  if (r.status == XmlLoadResult::Ok) ParGenFromXml(doc, values);
  return r;
}

std::optional<std::string> Save_ParGen(const TParGen& values, const std::filesystem::path& path) {
  pugi::xml_document doc;
  ParGenToXml(values, doc);
  return SaveXmlFile(doc, path, false);
}

std::optional<int> Controllo_Dati(const TParGen& v) {
  // DNS octets count only when DNS is enabled; the server address and mask are always checked.
  if (v.Eth_Conn_Enable_DNS) {
    const std::string* pri[4] = {&v.Eth_Conn_Primary_DNS1, &v.Eth_Conn_Primary_DNS2, &v.Eth_Conn_Primary_DNS3,
                                 &v.Eth_Conn_Primary_DNS4};
    if (auto m = BadOctet(pri, kMsgPrimaryDns1)) return m;
    const std::string* sec[4] = {&v.Eth_Conn_Secondary_DNS1, &v.Eth_Conn_Secondary_DNS2,
                                 &v.Eth_Conn_Secondary_DNS3, &v.Eth_Conn_Secondary_DNS4};
    if (auto m = BadOctet(sec, kMsgSecondaryDns1)) return m;
  }
  // An empty poll time fails, since it reads as -1.
  if (!InRange(v.NTP_Poll_Time, 0, 10000000)) return kMsgNtpPollTime;
  const std::string* ip[4] = {&v.OPC_UA_Server_IP1, &v.OPC_UA_Server_IP2, &v.OPC_UA_Server_IP3,
                              &v.OPC_UA_Server_IP4};
  if (auto m = BadOctet(ip, kMsgServerIp1)) return m;
  const std::string* sm[4] = {&v.OPC_UA_Server_SM1, &v.OPC_UA_Server_SM2, &v.OPC_UA_Server_SM3,
                              &v.OPC_UA_Server_SM4};
  if (auto m = BadOctet(sm, kMsgServerMask1)) return m;
  if (v.OPC_UA_Server_EN_GAT) {
    const std::string* gat[4] = {&v.OPC_UA_Server_GAT1, &v.OPC_UA_Server_GAT2, &v.OPC_UA_Server_GAT3,
                                 &v.OPC_UA_Server_GAT4};
    if (auto m = BadOctet(gat, kMsgGateway1)) return m;
  }
  // Any port in 0..65535 passes except 10000: "10000" returns kMsgServerPort.
  if (!InRange(v.OPC_UA_Server_Port, 0, 65535) || StrToIntDef(v.OPC_UA_Server_Port, -1) == 10000)
    return kMsgServerPort;
  // The minutes must lie in 1..60000, and only when the reset is ticked.
  if (v.OPC_UA_Server_Reset_Inactivity && !InRange(v.OPC_UA_Server_Reset_Inactivity_Time, 1, 60000))
    return kMsgInactivityTime;
  return std::nullopt;
}

}  // namespace rez
