/*
 * Holds the model's few members that are not decoders. GetFixed reads the stored Fixed text
 * through EsiBool, GetDataType searches a dictionary's data types by name, and SameModuleIdent
 * compares module identifiers.
 */
#include "core/ethercat/ESI_Model.h"

#include "core/common/Text.h"

namespace rez {

bool TEntry::GetFixed() const { return EsiBool(Fixed); }
bool TPdoBase::GetFixed() const { return EsiBool(Fixed); }
bool TModulePdoBase::GetFixed() const { return EsiBool(Fixed); }

const TDicDataType* TDictionary::GetDataType(std::string_view NameDataType) const {
  for (const TDicDataType& t : DataTypes_List)
    if (t.Name == NameDataType) return &t;
  return nullptr;
}

bool SameModuleIdent(std::string_view a, std::string_view b) {
  int32_t x, y;
  if (TryStrToInt(EsiNumberText(a), x) && TryStrToInt(EsiNumberText(b), y)) return x == y;
  return a == b;
}

}  // namespace rez
