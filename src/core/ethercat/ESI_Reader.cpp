// Decode operations of the ESI model. Each element is read once, children in document
// order; comments are skipped, names compared with letter case significant, the first
// matching name decides, other names are ignored. Where an element's value cannot be read,
// EsiReadError is raised and contained as the model documents per element.
#include <pugixml.hpp>

#include <cstring>
#include <string>

#include "core/common/FileIO.h"
#include "core/ethercat/ESI_Reader.h"
#include "core/ethercat/EsiXml.h"

namespace rez {

namespace {

using pugi::xml_node;

// Element names are compared with literals inline: stops at the first differing byte and never
// reads past the end of `a`.
template <size_t N>
inline bool Is(const char* a, const char (&b)[N]) {
  // N counts the literal's terminating zero, so a match must be exact: "Name" against "NameX"
  // fails at the fifth byte ('X' against zero). Text and comment nodes have empty names, so they
  // fail at the first byte and never match an element name.
  for (size_t i = 0; i < N; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

inline bool IsComment(const xml_node& n) { return n.type() == pugi::node_comment; }

// The element's text: its text and CDATA content, comments left out. An element with
// element children has no readable text. With parse_embed_pcdata a leading text is the
// element's value, and a plain leaf has no child node at all.
EsiText Text(const xml_node& n, EsiReadContext& cx) {
  // Under parse_embed_pcdata a plain leaf such as <Index>5</Index> keeps its text in value() and
  // has no children, so this path copies it straight into the arena.
  const char* embedded = n.value();
  xml_node c = n.first_child();
  if (!c) return cx.Texts.Add(embedded);
  // Mixed content is gathered in document order: the embedded leading text first, then each later
  // text or CDATA child. For example, "ab" followed by a CDATA "c" reads as "abc".
  std::string acc = embedded;
  for (; c; c = c.next_sibling()) {
    switch (c.type()) {
      case pugi::node_pcdata:
      case pugi::node_cdata:
        acc += c.value();
        break;
      case pugi::node_element:
        // Any element child makes the whole text unreadable. The EsiReadError goes to the nearest
        // contained decoder, which returns false, or out through the uncontained decoders below.
        throw EsiReadError();
      default:
        break;
    }
  }
  // The result is copied into the arena, so the returned view outlives the pugixml document. This
  // keeps modules read from a separate InfoReference file valid after that file's local document
  // is gone.
  return cx.Texts.Add(acc);
}

// Whether a node has child nodes; a leading text embedded as its value counts as one.
bool HasChildNodes(const xml_node& n) { return n.first_child() || *n.value(); }

// Language rule: the text marked LcId 1033 wins, else the first non-empty one.
void Lang(const xml_node& n, EsiText& field, EsiReadContext& cx) {
  // Text is read before LcId is tested, so an unreadable element throws even when a text was
  // already chosen for the field.
  EsiText t = Text(n, cx);
  pugi::xml_attribute id = n.attribute("LcId");
  // The two tests in this order give the rule. Suppose Name LcId 7 "A", then LcId 1033 "B", then
  // an unmarked "C". The first fills the empty field with "A", the second overwrites it with "B",
  // and "C" is ignored because the field is no longer empty. An empty 1033 text leaves the field
  // empty, so a later non-empty text still fills it.
  if (id && Is(id.value(), "1033")) field = t;
  if (field.empty()) field = t;
}

// An empty attribute value gives an empty view without allocating, because TextArena::Add stores
// nothing for it.
inline EsiText Val(const pugi::xml_attribute& a, EsiReadContext& cx) { return cx.Texts.Add(a.value()); }

// Number of element children named `name`: lists are sized once, not grown step by step.
template <size_t N>
size_t CountNamed(const xml_node& n, const char (&name)[N]) {
  size_t k = 0;
  for (xml_node c = n.first_child(); c; c = c.next_sibling())
    if (Is(c.name(), name)) ++k;
  return k;
}
size_t CountNonComment(const xml_node& n) {
  // A leading text embedded as the value counts as one, matching the empty object callers append
  // for it. A reserve sized from this count therefore covers exactly what their loops append.
  size_t k = *n.value() ? 1 : 0;
  for (xml_node c = n.first_child(); c; c = c.next_sibling())
    if (!IsComment(c)) ++k;
  return k;
}

// Appends a new object decoded from `c`; `keepFailed` false drops it when decoding failed.
template <class T, class F>
void AddDecoded(std::vector<T>& list, const xml_node& c, EsiReadContext& cx, F decode, bool keepFailed) {
  // The object is built in place and decoded there. When it is then dropped, any texts it already
  // copied stay in the arena and still count in BytesHeld.
  list.emplace_back();
  if (!(list.back().*decode)(c, cx) && !keepFailed) list.pop_back();
}

// These macros wrap a decoder's whole body. An EsiReadError from any Text inside makes the decoder
// return false, but fields assigned before the error keep their values.
#define REZ_CONTAINED_BEGIN try {
#define REZ_CONTAINED_END \
  }                       \
  catch (const EsiReadError&) { return false; }

}  // namespace

// ---- Arena -------------------------------------------------------------------------------

EsiText TextArena::Add(std::string_view s) {
  // An empty text needs no storage and returns a view with no data, so empty attributes and
  // elements allocate nothing.
  if (s.empty()) return {};
  // Worked case: with 50 bytes left, a 100-byte text starts a fresh 65536-byte block and the 50
  // bytes are abandoned. held_ grows by whole blocks, not by bytes used. Before the first call,
  // cur_ is null and left_ is 0, so the first non-empty text always comes here.
  if (s.size() > left_) {
    size_t size = s.size() > 16384 ? s.size() : 65536;
    blocks_.push_back(std::unique_ptr<char[]>(new char[size]));  // not zero-filled
    held_ += size;
    // A text over 16384 bytes gets a block of exactly its size, and cur_ and left_ are left
    // untouched, so smaller texts keep filling the current block. For example, a 20000-byte text
    // adds 20000 to held_.
    if (s.size() > 16384) {
      std::memcpy(blocks_.back().get(), s.data(), s.size());
      return {blocks_.back().get(), s.size()};
    }
    cur_ = blocks_.back().get();
    left_ = size;
  }
  char* p = cur_;
  std::memcpy(p, s.data(), s.size());
  // A block never moves or grows, so views handed out earlier stay valid while the next text is
  // placed right after this one.
  cur_ += s.size();
  left_ -= s.size();
  return {p, s.size()};
}

// ---- Leaf elements (errors contained) ------------------------------------------------------

bool TDeviceType::DecodeDeviceType(const xml_node& node, EsiReadContext& cx) {
  // Attributes are read before the text. If the text throws, ProductCode, RevisionNo and SerialNo
  // stay set while DevType keeps its old value; TDevice ignores the false result.
  REZ_CONTAINED_BEGIN
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (Is(n, "ProductCode")) ProductCode = Val(a, cx);
    else if (Is(n, "RevisionNo")) RevisionNo = Val(a, cx);
    else if (Is(n, "SerialNo")) SerialNo = Val(a, cx);
  }
  DevType = Text(node, cx);
  return true;
  REZ_CONTAINED_END
}

bool TSm::Decode_Sm(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (Is(n, "MinSize")) MinSize = Val(a, cx);
    else if (Is(n, "MaxSize")) MaxSize = Val(a, cx);
    else if (Is(n, "DefaultSize")) DefaultSize = Val(a, cx);
    else if (Is(n, "StartAddress")) StartAddress = Val(a, cx);
    else if (Is(n, "ControlByte")) ControlByte = Val(a, cx);
    else if (Is(n, "Enable")) Enable = Val(a, cx);
    else if (Is(n, "OneByteMode")) OneByteMode = Val(a, cx);
    else if (Is(n, "Virtual")) Virtual_ = Val(a, cx);
    else if (Is(n, "Watchdog")) Watchdog = Val(a, cx);
    else if (Is(n, "OpOnly")) OpOnly = Val(a, cx);
    else if (Is(n, "FixedAssignment")) FixedAssignment = Val(a, cx);
  }
  // The element's own text fills Sm. A nested element makes this decode fail, and TDevice then
  // drops the whole Sm from Sm_List.
  Sm = Text(node, cx);
  return true;
  REZ_CONTAINED_END
}

bool TFmmu::Decode_Fmmu(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (Is(n, "OpOnly")) OpOnly = Val(a, cx);
    else if (Is(n, "Sm")) Sm = Val(a, cx);
    else if (Is(n, "Su")) Su = Val(a, cx);
  }
  // As with Sm, an unreadable text here makes TDevice drop this Fmmu from Fmmu_List.
  Fmmu = Text(node, cx);
  return true;
  REZ_CONTAINED_END
}

bool TInitCmd::DecodeInitCmd(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    // A repeated child of the same name overwrites the earlier value, so the last readable one
    // wins.
    if (Is(n, "Index")) Index_ = Text(c, cx);
    else if (Is(n, "SubIndex")) SubIndex = Text(c, cx);
    else if (Is(n, "Data")) Data = Text(c, cx);
  }
  return true;
  REZ_CONTAINED_END
}

bool TAoE::DecodeAoE(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (Is(n, "AdsRouter")) AdsRouter = Val(a, cx);
    else if (Is(n, "GenerateOwnNetId")) GenerateOwnNetId = Val(a, cx);
    else if (Is(n, "InitializeOwnNetId")) InitializeOwnNetId = Val(a, cx);
  }
  return true;
  REZ_CONTAINED_END
}

bool TCoE::DecodeCoE(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (Is(n, "SdoInfo")) SdoInfo = Val(a, cx);
    else if (Is(n, "PdoAssign")) PdoAssign = Val(a, cx);
    else if (Is(n, "PdoConfig")) PdoConfig = Val(a, cx);
    else if (Is(n, "PdoUpload")) PdoUpload = Val(a, cx);
    else if (Is(n, "CompleteAccess")) CompleteAccess = Val(a, cx);
    else if (Is(n, "EdsFile")) EdsFile = Val(a, cx);
    else if (Is(n, "DS402Channels")) DS402Channels = Val(a, cx);
    else if (Is(n, "SegmentedSdo")) SegmentedSdo = Val(a, cx);
    else if (Is(n, "DiagHistory")) DiagHistory = Val(a, cx);
    else if (Is(n, "SdoUploadWithMaxLength")) SdoUploadWithMaxLength = Val(a, cx);
    else if (Is(n, "TimeDistribution")) TimeDistribution = Val(a, cx);
  }
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    // Failing InitCmds are dropped (keepFailed false), so InitCmdList keeps only commands whose
    // child texts were all readable.
    if (Is(c.name(), "InitCmd")) AddDecoded(InitCmdList, c, cx, &TInitCmd::DecodeInitCmd, false);
  }
  return true;
  REZ_CONTAINED_END
}

bool TMailbox::DecodeMailbox(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (Is(n, "DataLinkLayer")) DataLinkLayer = Val(a, cx);
    else if (Is(n, "RealTimeMode")) RealTimeMode = Val(a, cx);
  }
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    // Each sub-object is built apart and moved in only on success. A failed AoE or CoE leaves the
    // member as it was (absent, or set by an earlier element of that name), and a later successful
    // one replaces it.
    if (Is(n, "AoE")) {
      auto o = std::make_unique<TAoE>();
      if (o->DecodeAoE(c, cx)) AoE = std::move(o);
    } else if (Is(n, "CoE")) {
      auto o = std::make_unique<TCoE>();
      if (o->DecodeCoE(c, cx)) CoE = std::move(o);
    }
  }
  return true;
  REZ_CONTAINED_END
}

bool TFlags::Decode_Flags(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "Access")) {
      Access = Text(c, cx);
      // The restrictions come from the Access element's own attributes, and only when present, so
      // an Access element without them keeps values read earlier.
      if (pugi::xml_attribute a = c.attribute("ReadRestrictions")) AccReadRest = Val(a, cx);
      if (pugi::xml_attribute a = c.attribute("WriteRestrictions")) AccWriteRest = Val(a, cx);
    } else if (Is(n, "Category")) Category = Text(c, cx);
    else if (Is(n, "PdoMapping")) PdoMapping = Text(c, cx);
    else if (Is(n, "Attribute")) Attribute = Text(c, cx);
    else if (Is(n, "SdoAccess")) SdoAccess = Text(c, cx);
    else if (Is(n, "Backup")) Backup = Text(c, cx);
    else if (Is(n, "Setting")) Setting = Text(c, cx);
  }
  return true;
  REZ_CONTAINED_END
}

bool TUnitType::Decode_UnitType(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "NotationIndex")) NotationIndex = Text(c, cx);
    else if (Is(n, "Index")) Index = Text(c, cx);
    else if (Is(n, "Name")) Name = Text(c, cx);
    else if (Is(n, "Symbol")) Symbol = Text(c, cx);
  }
  return true;
  REZ_CONTAINED_END
}

bool TArrayInfo::Decode_ArrayInfo(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "LBound")) LBound = Text(c, cx);
    else if (Is(n, "Elements")) Elements = Text(c, cx);
  }
  return true;
  REZ_CONTAINED_END
}

bool TSubItem::Decode_SubItem(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "SubIdx")) SubIdx = Text(c, cx);
    else if (Is(n, "Name")) Name = Text(c, cx);
    else if (Is(n, "DisplayName")) Lang(c, DisplayName, cx);
    else if (Is(n, "Type")) SIType = Text(c, cx);
    else if (Is(n, "Comment")) Lang(c, Comment, cx);
    else if (Is(n, "BitSize")) BitSize = Text(c, cx);
    else if (Is(n, "BitOffs")) BitOffs = Text(c, cx);
    else if (Is(n, "Flags")) Flags.Decode_Flags(c, cx);
  }
  return true;
  REZ_CONTAINED_END
}

bool TEnumInfo::Decode_EnumInfo(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    // Inside this class the member Text hides the free function, hence the qualified rez::Text for
    // Enum. Lang receives the member itself as its target field.
    if (Is(n, "Text")) Lang(c, Text, cx);
    else if (Is(n, "Enum")) Enum = rez::Text(c, cx);
    else if (Is(n, "Comment")) Lang(c, Comment, cx);
  }
  return true;
  REZ_CONTAINED_END
}

bool TDicDataType::Decode_DataType(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "Index")) Index_ = Text(c, cx);
    else if (Is(n, "Name")) Name = Text(c, cx);
    else if (Is(n, "BaseType")) BaseType = Text(c, cx);
    else if (Is(n, "Comment")) Lang(c, Comment, cx);
    else if (Is(n, "BitSize")) BitSize = Text(c, cx);
    else if (Is(n, "ArrayInfo")) AddDecoded(ArrayInfoList, c, cx, &TArrayInfo::Decode_ArrayInfo, true);
    else if (Is(n, "SubItem")) {
      AddDecoded(SubItemList, c, cx, &TSubItem::Decode_SubItem, true);
    } else if (Is(n, "EnumInfo")) AddDecoded(EnumInfoList, c, cx, &TEnumInfo::Decode_EnumInfo, true);
  }
  return true;
  REZ_CONTAINED_END
}

bool TDicObject::Decode_Object(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "Index")) Index_ = Text(c, cx);
    else if (Is(n, "Name")) Lang(c, Name, cx);
    else if (Is(n, "Comment")) Lang(c, Comment, cx);
    else if (Is(n, "Type")) Type_ = Text(c, cx);
    else if (Is(n, "BitSize")) BitSize = Text(c, cx);
    else if (Is(n, "Flags")) Flags.Decode_Flags(c, cx);
  }
  return true;
  REZ_CONTAINED_END
}

bool TDictionary::Decode_UnitTypes(const xml_node& node, EsiReadContext& cx) {
  for (xml_node c = node.first_child(); c; c = c.next_sibling())
    if (Is(c.name(), "UnitType")) AddDecoded(UnitTypes_List, c, cx, &TUnitType::Decode_UnitType, true);
  return true;
}

// These loops are not contained; every per-item decoder they call contains its own errors, so each
// loop always finishes and returns true.
bool TDictionary::Decode_DataTypes(const xml_node& node, EsiReadContext& cx) {
  for (xml_node c = node.first_child(); c; c = c.next_sibling())
    if (Is(c.name(), "DataType")) AddDecoded(DataTypes_List, c, cx, &TDicDataType::Decode_DataType, true);
  return true;
}

bool TDictionary::Decode_Objects(const xml_node& node, EsiReadContext& cx) {
  for (xml_node c = node.first_child(); c; c = c.next_sibling())
    if (Is(c.name(), "Object")) AddDecoded(Objects_List, c, cx, &TDicObject::Decode_Object, true);
  return true;
}

// Repeated UnitTypes, DataTypes or Objects sections append to the same lists instead of replacing
// them.
bool TDictionary::Decode_Dictionary(const xml_node& node, EsiReadContext& cx) {
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "UnitTypes")) Decode_UnitTypes(c, cx);
    else if (Is(n, "DataTypes")) Decode_DataTypes(c, cx);
    else if (Is(n, "Objects")) Decode_Objects(c, cx);
  }
  return true;
}

bool TProfile::Decode_Profile(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "ProfileNo")) ProfileNo = Text(c, cx);
    else if (Is(n, "AddInfo")) AddInfo = Text(c, cx);
    else if (Is(n, "Dictionary")) Dictionary.Decode_Dictionary(c, cx);
  }
  return true;
  REZ_CONTAINED_END
}

bool TDataType::Decode_DataType(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (Is(n, "DScale")) DScale = Val(a, cx);
    else if (Is(n, "SwapData")) SwapData = Val(a, cx);
  }
  // If the text is unreadable, DataType keeps the "INT" that Decode_Entry reset it to, while
  // DScale and SwapData read above remain.
  DataType = Text(node, cx);
  return true;
  REZ_CONTAINED_END
}

bool TEntry::Decode_Entry(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  if (pugi::xml_attribute a = node.attribute("Fixed")) Fixed = Val(a, cx);
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "Index")) Index_ = Text(c, cx);
    else if (Is(n, "SubIndex")) SubIndex = Text(c, cx);
    else if (Is(n, "BitLen")) BitLen = Text(c, cx);
    else if (Is(n, "Name")) Lang(c, Name, cx);
    else if (Is(n, "Comment")) Comment = Text(c, cx);
    else if (Is(n, "DataType")) {
      // DataType is reset to its defaults first, so each DataType element starts from "INT" with
      // empty attributes and keeps nothing of an earlier one.
      DataType = TDataType();
      DataType.Decode_DataType(c, cx);
    }
  }
  return true;
  REZ_CONTAINED_END
}

bool TPdoBase::DecodePdo(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (Is(n, "Fixed")) Fixed = Val(a, cx);
    else if (Is(n, "Mandatory")) Mandatory = Val(a, cx);
    else if (Is(n, "Virtual")) Virtual_ = Val(a, cx);
    else if (Is(n, "Sm")) Sm = Val(a, cx);
    else if (Is(n, "Su")) Su = Val(a, cx);
    else if (Is(n, "PdoOrder")) PdoOrder = Val(a, cx);
    else if (Is(n, "OSFac")) OSFac = Val(a, cx);
    else if (Is(n, "OSMin")) OSMin = Val(a, cx);
    else if (Is(n, "OSMax")) OSMax = Val(a, cx);
    else if (Is(n, "OSIndexInc")) OSIndexInc = Val(a, cx);
    else if (Is(n, "OverwrittenByModule")) OverwrittenByModule = Val(a, cx);
  }
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "Index")) Index_ = Text(c, cx);
    else if (Is(n, "Name")) Lang(c, Name, cx);
    else if (Is(n, "Exclude")) ExcludeList.push_back(Text(c, cx));
    else if (Is(n, "Entry")) {
      // Failed entries are kept, with whatever fields they read before the error.
      AddDecoded(EntryList, c, cx, &TEntry::Decode_Entry, true);
    } else if (Is(n, "ExcludedSm")) ExcludeSmList.push_back(Text(c, cx));
  }
  return true;
  REZ_CONTAINED_END
}

bool TModuleIdent::Decode_ModuleIdent(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  if (pugi::xml_attribute a = node.attribute("Default")) Default_ = Val(a, cx);
  DataType = Text(node, cx);
  return true;
  REZ_CONTAINED_END
}

bool TModuleClass::Decode_ModuleClass(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "Name")) Lang(c, Name, cx);
    else if (Is(n, "Class")) Class_ = Text(c, cx);
    else if (Is(n, "VendorId")) VendorId = Text(c, cx);
  }
  return true;
  REZ_CONTAINED_END
}

bool TSlot::Decode_Slot(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (Is(n, "SlotGroup")) SlotGroup = Val(a, cx);
    else if (Is(n, "MinInstances")) MinInstances = Val(a, cx);
    else if (Is(n, "MaxInstances")) MaxInstances = Val(a, cx);
    else if (Is(n, "SlotPdoIncrement")) SlotPdoIncrement = Val(a, cx);
    else if (Is(n, "SlotGroupPdoIncrement")) SlotGroupPdoIncrement = Val(a, cx);
    else if (Is(n, "SlotIndexIncrement")) SlotIndexIncrement = Val(a, cx);
    else if (Is(n, "SlotGroupIndexIncrement")) SlotGroupIndexIncrement = Val(a, cx);
    else if (Is(n, "TreeView")) TreeView = Val(a, cx);
  }
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "Name")) Lang(c, Name, cx);
    else if (Is(n, "ModuleIdent")) AddDecoded(ModuleIdent_List, c, cx, &TModuleIdent::Decode_ModuleIdent, false);
    else if (Is(n, "ModuleClass")) AddDecoded(ModuleClass_List, c, cx, &TModuleClass::Decode_ModuleClass, false);
  }
  return true;
  REZ_CONTAINED_END
}

bool TSlotGroupData::Decode_SlotGroupData(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  if (pugi::xml_attribute a = node.attribute("SlotGroup")) SlotGroup = Val(a, cx);
  for (xml_node c = node.first_child(); c; c = c.next_sibling())
    if (Is(c.name(), "Name")) Lang(c, Name, cx);
  return true;
  REZ_CONTAINED_END
}

bool TModulePdoGroup::Decode_ModulePdoGroup(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (Is(n, "Alignment")) Alignment = Val(a, cx);
    else if (Is(n, "RxPdo")) RxPdo = Val(a, cx);
    else if (Is(n, "TxPdo")) TxPdo = Val(a, cx);
  }
  DataType = Text(node, cx);
  return true;
  REZ_CONTAINED_END
}

bool TSlotSelections::Decode_SlotSelections(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "Name")) Lang(c, Name, cx);
    else if (Is(n, "ModuleIdent")) ModuleIdent = Text(c, cx);
  }
  return true;
  REZ_CONTAINED_END
}

bool TSlots::Decode_Slots(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (Is(n, "DownloadModuleIdentList")) DownloadModuleIdentList = Val(a, cx);
    else if (Is(n, "DownloadModuleAddressList")) DownloadModuleAddressList = Val(a, cx);
    else if (Is(n, "DownloadModuleListTransition")) DownloadModuleListTransition = Val(a, cx);
    else if (Is(n, "MaxSlotCount")) MaxSlotCount = Val(a, cx);
    else if (Is(n, "MaxSlotGroupCount")) MaxSlotGroupCount = Val(a, cx);
    else if (Is(n, "SlotPdoIncrement")) SlotPdoIncrement = Val(a, cx);
    else if (Is(n, "SlotGroupPdoIncrement")) SlotGroupPdoIncrement = Val(a, cx);
    else if (Is(n, "SlotIndexIncrement")) SlotIndexIncrement = Val(a, cx);
    else if (Is(n, "SlotGroupIndexIncrement")) SlotGroupIndexIncrement = Val(a, cx);
    else if (Is(n, "IdentifyModuleBy")) IdentifyModuleBy = Val(a, cx);
  }
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    // All four lists keep failed items, which hold the fields read before the error.
    if (Is(n, "Slot")) AddDecoded(Slot_List, c, cx, &TSlot::Decode_Slot, true);
    else if (Is(n, "SlotGroupData")) AddDecoded(SlotGroupData_List, c, cx, &TSlotGroupData::Decode_SlotGroupData, true);
    else if (Is(n, "ModulePdoGroup"))
      AddDecoded(ModulePdoGroup_List, c, cx, &TModulePdoGroup::Decode_ModulePdoGroup, true);
    else if (Is(n, "SlotSelections"))
      AddDecoded(SlotSelections_List, c, cx, &TSlotSelections::Decode_SlotSelections, true);
  }
  return true;
  REZ_CONTAINED_END
}

bool TModuleType::DecodeModuleType(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (Is(n, "ModuleIdent")) ModuleIdent = Val(a, cx);
    else if (Is(n, "ModuleClass")) ModuleClass = Val(a, cx);
    else if (Is(n, "ModulePdoGroup")) ModulePdoGroup = Val(a, cx);
    else if (Is(n, "SRA_ParameterSupported")) SRA_ParameterSupported = Val(a, cx);
  }
  ModType = Text(node, cx);
  return true;
  REZ_CONTAINED_END
}

bool TModCoE::DecodeCoE(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (Is(n, "EdsFile")) EdsFile = Val(a, cx);
    else if (Is(n, "ModuleOD")) ModuleOD = Val(a, cx);
  }
  for (xml_node c = node.first_child(); c; c = c.next_sibling())
    if (Is(c.name(), "InitCmd")) AddDecoded(InitCmdList, c, cx, &TInitCmd::DecodeInitCmd, false);
  return true;
  REZ_CONTAINED_END
}

bool TModMailbox::DecodeMailbox(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (Is(c.name(), "CoE")) {
      auto o = std::make_unique<TModCoE>();
      // As in TMailbox, CoE is replaced only by a successful decode.
      if (o->DecodeCoE(c, cx)) CoE = std::move(o);
    }
  }
  return true;
  REZ_CONTAINED_END
}

bool TModuleExclude::DecodeModuleExclude(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (Is(n, "DependOnSlot")) DependOnSlot = Val(a, cx);
    else if (Is(n, "DependOnSlotGroup")) DependOnSlotGroup = Val(a, cx);
  }
  DataType = Text(node, cx);
  return true;
  REZ_CONTAINED_END
}

bool TModulePdoBase::DecodePdo(const xml_node& node, EsiReadContext& cx) {
  REZ_CONTAINED_BEGIN
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (Is(n, "Fixed")) Fixed = Val(a, cx);
    else if (Is(n, "Mandatory")) Mandatory = Val(a, cx);
    else if (Is(n, "Virtual")) Virtual_ = Val(a, cx);
    else if (Is(n, "Sm")) Sm = Val(a, cx);
    else if (Is(n, "Su")) Su = Val(a, cx);
    else if (Is(n, "PdoOrder")) PdoOrder = Val(a, cx);
    else if (Is(n, "OSFac")) OSFac = Val(a, cx);
    else if (Is(n, "OSMin")) OSMin = Val(a, cx);
    else if (Is(n, "OSMax")) OSMax = Val(a, cx);
    else if (Is(n, "OSIndexInc")) OSIndexInc = Val(a, cx);
    else if (Is(n, "SafetyPdoType")) SafetyPdoType = Val(a, cx);
    else if (Is(n, "SafetyConnNumber")) SafetyConnNumber = Val(a, cx);
  }
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "Index")) Index_ = Text(c, cx);
    else if (Is(n, "Name")) Lang(c, Name, cx);
    else if (Is(n, "Exclude")) AddDecoded(ExcludeList, c, cx, &TModuleExclude::DecodeModuleExclude, true);
    else if (Is(n, "Entry")) {
      AddDecoded(EntryList, c, cx, &TEntry::Decode_Entry, true);
    } else if (Is(n, "ExcludedSm")) ExcludeSmList.push_back(Text(c, cx));
  }
  return true;
  REZ_CONTAINED_END
}

// ---- Elements whose errors end the whole decode ---------------------------------------------

bool TVendor::DecodeVendor(const xml_node& node, EsiReadContext& cx) {
  // Not contained: an EsiReadError from Text or Lang here is caught neither in this function nor
  // in DecodeEtherCATInfo, so it ends the whole decode.
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "Id")) Id = Text(c, cx);
    else if (Is(n, "Name")) Lang(c, Name, cx);
    else if (Is(n, "Comment")) Lang(c, Comment, cx);
    else if (Is(n, "URL")) Lang(c, URL, cx);
    else if (Is(n, "DescriptionURL")) DescriptionURL = Text(c, cx);
  }
  return true;
}

bool TGroup::DecodeGroup(const xml_node& node, EsiReadContext& cx) {
  // Not contained either, like TVendor: an unreadable Type, Name or Comment leaves through
  // DecodeDescriptions.
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (Is(n, "SortOrder")) SortOrder = Val(a, cx);
    else if (Is(n, "ParentGroup")) ParentGroup = Val(a, cx);
  }
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "Type")) GroupType = Text(c, cx);
    else if (Is(n, "Name")) Lang(c, Name, cx);
    else if (Is(n, "Comment")) Lang(c, Comment, cx);
  }
  return true;
}

// Here an EsiReadError can escape only from Name, Comment or URL. Every other child goes through a
// contained decoder, whose failure either drops the item or is ignored.
bool TDevice::DecodeDevice(const xml_node& node, EsiReadContext& cx) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (Is(n, "Invisible")) Invisible = Val(a, cx);
    else if (Is(n, "Physics")) Physics = Val(a, cx);
    else if (Is(n, "Crc32")) CRC = Val(a, cx);
  }
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "Type")) DeviceType.DecodeDeviceType(c, cx);
    else if (Is(n, "Name")) Lang(c, Name, cx);
    else if (Is(n, "Comment")) Lang(c, Comment, cx);
    else if (Is(n, "URL")) Lang(c, URL, cx);
    else if (Is(n, "Sm")) AddDecoded(Sm_List, c, cx, &TSm::Decode_Sm, false);
    else if (Is(n, "Fmmu")) AddDecoded(Fmmu_List, c, cx, &TFmmu::Decode_Fmmu, false);
    else if (Is(n, "Profile")) AddDecoded(Profile_List, c, cx, &TProfile::Decode_Profile, false);
    else if (Is(n, "RxPdo")) {
      AddDecoded(RxPdo_List, c, cx, &TRxPdo::Decode_RxPdo, false);
    } else if (Is(n, "TxPdo")) {
      AddDecoded(TxPdo_List, c, cx, &TTxPdo::Decode_TxPdo, false);
    } else if (Is(n, "Mailbox")) Mailbox.DecodeMailbox(c, cx);
    else if (Is(n, "Slots")) Slots.Decode_Slots(c, cx);
  }
  return true;
}

bool TModule::DecodeModule(const xml_node& node, EsiReadContext& cx) {
  if (pugi::xml_attribute a = node.attribute("Crc32")) CRC = Val(a, cx);
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "Type")) {
      // ModuleType is reset first, so a second Type element carries nothing over from the first.
      ModuleType = TModuleType();
      ModuleType.DecodeModuleType(c, cx);
    } else if (Is(n, "Name")) Lang(c, Name, cx);
    else if (Is(n, "RxPdo")) AddDecoded(ModuleRxPdo_List, c, cx, &TModuleRxPdo::Decode_ModuleRxPdo, false);
    else if (Is(n, "TxPdo")) AddDecoded(ModuleTxPdo_List, c, cx, &TModuleTxPdo::Decode_ModuleTxPdo, false);
    else if (Is(n, "Mailbox")) {
      auto o = std::make_unique<TModMailbox>();
      // A later successful Mailbox replaces an earlier one; a failed one leaves the member as it
      // was.
      if (o->DecodeMailbox(c, cx)) Mailbox = std::move(o);
    }
  }
  return true;
}

namespace {

// Modules of a module file: EtherCATModule / Modules, every child that is not a comment.
void AddInfoReferenceModules(TDescriptions& d, const std::vector<EsiText>& InfoRef_SL, EsiReadContext& cx) {
  // The module file is looked up at most once per context, and only through the first reference.
  // Without an origin directory nothing is looked up.
  if (cx.InfoRefLoaded || cx.OriginDir.empty() || InfoRef_SL.empty()) return;
  std::optional<std::filesystem::path> path = ResolveInfoReference(cx.OriginDir, InfoRef_SL.front());
  if (!path) return;  // tried again after the next child of Descriptions
  // The context is marked as loaded before the file is read, so a reference that resolves but then
  // fails to load is not tried again.
  cx.InfoRefLoaded = true;
  EsiXmlDocument xml;
  if (!LoadEsiXmlFile(*path, xml, nullptr)) return;  // an unreadable module file is no error
  // Only the first EtherCATModule element is used; the function returns after it whether or not it
  // has a Modules child.
  for (xml_node top = xml.doc.first_child(); top; top = top.next_sibling()) {
    if (top.type() != pugi::node_element || !Is(top.name(), "EtherCATModule")) continue;
    xml_node modules = top.child("Modules");
    if (!modules) return;
    d.Modules.reserve(d.Modules.size() + CountNonComment(modules));
    // An embedded leading text yields an empty module, as in DecodeDescriptions.
    if (*modules.value()) d.Modules.emplace_back();
    for (xml_node m = modules.first_child(); m; m = m.next_sibling()) {
      if (IsComment(m)) continue;
      d.Modules.emplace_back();
      // DecodeModule is not contained, so an unreadable Name or Type text here leaves through
      // DecodeDescriptions. Its texts go through cx.Texts, so they outlive the local xml document.
      d.Modules.back().DecodeModule(m, cx);
    }
    return;
  }
}

}  // namespace

bool TDescriptions::DecodeDescriptions(const xml_node& node, const std::vector<EsiText>& InfoRef_SL,
                                       EsiReadContext& cx) {
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    if (Is(n, "Groups")) {
      if (*c.value()) Groups.emplace_back();  // a text node: an object with nothing read
      for (xml_node g = c.first_child(); g; g = g.next_sibling()) {
        if (IsComment(g)) continue;
        Groups.emplace_back();
        Groups.back().DecodeGroup(g, cx);
      }
    } else if (Is(n, "Devices")) {
      // The reserve covers the embedded-text object and every non-comment child. Device indexes
      // are positions in this vector, and each text or element child takes one.
      Devices.reserve(Devices.size() + CountNonComment(c));
      if (*c.value()) Devices.emplace_back();
      for (xml_node g = c.first_child(); g; g = g.next_sibling()) {
        if (IsComment(g)) continue;
        Devices.emplace_back();
        Devices.back().DecodeDevice(g, cx);
      }
    } else if (Is(n, "Modules")) {
      Modules.reserve(Modules.size() + CountNonComment(c));
      if (*c.value()) Modules.emplace_back();
      for (xml_node g = c.first_child(); g; g = g.next_sibling()) {
        if (IsComment(g)) continue;
        Modules.emplace_back();
        Modules.back().DecodeModule(g, cx);
      }
    }
    // The check runs after every child, not once at the end. The reference is tried as soon as any
    // child has been read while Modules is still empty: with children Groups, Devices, Modules,
    // the first try comes right after Groups. If Descriptions has no children, it is never tried.
    if (Modules.empty()) AddInfoReferenceModules(*this, InfoRef_SL, cx);
  }
  return true;
}

bool TEtherCATInfo::DecodeEtherCATInfo(const xml_node& node, EsiReadContext& cx) {
  if (pugi::xml_attribute a = node.attribute("Version")) Version = Val(a, cx);
  // A first pass collects every InfoReference, so Descriptions sees them even when they come after
  // it in the file.
  for (xml_node c = node.first_child(); c; c = c.next_sibling())
    if (Is(c.name(), "InfoReference")) InfoRef_SL.push_back(Text(c, cx));
  for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const char* n = c.name();
    // A repeated Vendor or Descriptions element replaces the earlier object.
    if (Is(n, "Vendor")) {
      Vendor = std::make_unique<TVendor>();
      Vendor->DecodeVendor(c, cx);
    } else if (Is(n, "Descriptions")) {
      Descriptions = std::make_unique<TDescriptions>();
      Descriptions->DecodeDescriptions(c, InfoRef_SL, cx);
    }
  }
  // The result depends only on whether the root has any child node or leading text. A root with
  // only unknown children still gives true, and an empty root gives false.
  return HasChildNodes(node);
}

// ---- InfoReference paths -------------------------------------------------------------------

std::vector<std::string> InfoReferenceParts(std::string_view name) {
  // Names that are empty or start with a slash or backslash are refused.
  if (name.empty() || name.front() == '/' || name.front() == '\\') return {};
  if (name.size() >= 2 && name[1] == ':') return {};  // drive letter
  std::vector<std::string> parts;
  size_t b = 0;
  // Using b <= size lets the part after the last separator be read. A trailing separator gives an
  // empty part, which is skipped, and then b moves past the end.
  while (b <= name.size()) {
    size_t e = name.find_first_of("\\/", b);
    if (e == std::string_view::npos) e = name.size();
    std::string_view part = name.substr(b, e - b);
    // A ".." part anywhere refuses the whole name. "." and empty parts are dropped:
    // "sub\\./mods.xml" gives {"sub", "mods.xml"}, and "./" gives no parts.
    if (part == "..") return {};
    if (!part.empty() && part != ".") parts.emplace_back(part);
    b = e + 1;
  }
  return parts;
}

std::optional<std::filesystem::path> ResolveInfoReference(const std::filesystem::path& dir, std::string_view name) {
  std::vector<std::string> parts = InfoReferenceParts(name);
  // An empty parts list covers refused names and also names made only of separators and dots.
  if (parts.empty()) return std::nullopt;
  std::filesystem::path p = dir;
  for (const std::string& part : parts) p /= Utf8Path(part);
  // The error_code overloads report failures as false instead of throwing; the same ec is reused
  // for both checks.
  std::error_code ec;
  if (std::filesystem::is_regular_file(p, ec)) return p;
  // The fallback is the last part placed directly in dir. For example, "mods/a.xml" is tried as
  // dir/mods/a.xml, then as dir/a.xml. A one-part name gets no fallback, since that would be the
  // same path.
  std::filesystem::path flat = dir / Utf8Path(parts.back());
  if (parts.size() > 1 && std::filesystem::is_regular_file(flat, ec)) return flat;
  return std::nullopt;
}

}  // namespace rez
