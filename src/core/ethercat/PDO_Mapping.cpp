/*
 * Edits a slave's PDO assignment in two stages. The mapping dialog works on the App_ copies in
 * each TPdoMapState (selection, removed entries, added variables), and only PDO_Mapping_Commit
 * moves them into the saved fields and rebuilds the process-data lists. PDO numbers run over the
 * device's TxPdo list (inputs) first, then its RxPdo list (outputs). TxPdo_Map and RxPdo_Map hold
 * one state per PDO, with one entry state per PDO entry, and EnsureMapState keeps them in step
 * with the device. The expected order is Begin, then checks and edits, then Commit or Cancel.
 */
#include "core/ethercat/PDO_Mapping.h"

#include "core/common/Text.h"

namespace rez {

namespace {

// `r` must come from PdoOfNumber, which keeps the index within the slave's device lists.
const TPdoBase& PdoAt(const TESI_File& f, TPdoRef r) {
  const TDevice& D = f.Device();
  if (r.Input) return D.TxPdo_List[static_cast<size_t>(r.Index)];
  return D.RxPdo_List[static_cast<size_t>(r.Index)];
}

size_t GroupSize(const TESI_File& f, bool input) {
  return input ? f.Device().TxPdo_List.size() : f.Device().RxPdo_List.size();
}

std::vector<TPdoMapState>& MapOf(TESI_File& f, bool input) { return input ? f.TxPdo_Map : f.RxPdo_Map; }
const std::vector<TPdoMapState>& MapOf(const TESI_File& f, bool input) {
  return input ? f.TxPdo_Map : f.RxPdo_Map;
}

// The mapping state always matches the device's PDO lists once the slave is prepared; a
// slave that was not leaves its lists unmapped rather than out of step.
void EnsureMapState(TESI_File& f) {
  const TDevice& D = f.Device();
  bool ok = f.TxPdo_Map.size() == D.TxPdo_List.size() && f.RxPdo_Map.size() == D.RxPdo_List.size();
  for (size_t i = 0; ok && i < D.TxPdo_List.size(); ++i)
    ok = f.TxPdo_Map[i].Entries.size() == D.TxPdo_List[i].EntryList.size();
  for (size_t i = 0; ok && i < D.RxPdo_List.size(); ++i)
    ok = f.RxPdo_Map[i].Entries.size() == D.RxPdo_List[i].EntryList.size();
  if (!ok) f.Init_PDO_Map_State();
}

// Null when the map is shorter than the PDO list; callers then treat the PDO as unselected and
// unchanged.
const TPdoMapState* StateOf(const TESI_File& f, TPdoRef r) {
  const auto& map = MapOf(f, r.Input);
  return static_cast<size_t>(r.Index) < map.size() ? &map[static_cast<size_t>(r.Index)] : nullptr;
}

// An index past the entry states counts as not removed.
bool EntryRemoved(const TPdoMapState& st, size_t j) { return j < st.Entries.size() && st.Entries[j].App_Rem; }

// A padding entry (index 0) reserves bits, it is no object: two PDOs with gaps of their own
// do not use the same object.
bool IsPadding(const TEntry& e) { return EsiNumber(e.Index_, -1) == 0; }

// Sub indexes are compared by value ("1" and "01"); a text that is no number counts as 0.
int WholeNumber(std::string_view text) { return StrToIntDef(text, 0); }

}  // namespace

int PdoCount(const TESI_File& slave) {
  // Without a device the count is 0, so PdoOfNumber then rejects every number.
  if (!slave.HasDevice()) return 0;
  const TDevice& D = slave.Device();
  return static_cast<int>(D.TxPdo_List.size() + D.RxPdo_List.size());
}

// With 3 TxPdos and 2 RxPdos, number 4 gives output index 1, and number 5 gives an empty reference
// that tests false.
TPdoRef PdoOfNumber(const TESI_File& slave, int pdoNumber) {
  if (pdoNumber < 0 || pdoNumber >= PdoCount(slave)) return {};
  int tx = static_cast<int>(slave.Device().TxPdo_List.size());
  if (pdoNumber < tx) return {true, pdoNumber};
  return {false, pdoNumber - tx};
}

std::vector<TPdoMapRow> PDO_Map_Rows(const TESI_File& slave) {
  std::vector<TPdoMapRow> rows;
  int n = PdoCount(slave);
  rows.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    TPdoRef r = PdoOfNumber(slave, i);
    const TPdoBase& p = PdoAt(slave, r);
    const TPdoMapState* st = StateOf(slave, r);
    // Columns are the dialog's working selection, the name, the direction, and "True" for a PDO
    // that is not fixed (editable).
    rows.push_back({st && st->App_PDO_Map_Select ? "Y" : "N", std::string(p.Name),
                    r.Input ? "Input" : "Output", p.GetFixed() ? "False" : "True"});
  }
  return rows;
}

// Kept device entries come first, in order, then the added variables; Remove_PDO counts entryRow
// in this same order. kNone stands in for a missing state.
std::vector<TPdoEntryRow> Show_Data_PDO(const TESI_File& slave, int pdoNumber) {
  std::vector<TPdoEntryRow> rows;
  TPdoRef r = PdoOfNumber(slave, pdoNumber);
  if (!r) return rows;
  const TPdoBase& p = PdoAt(slave, r);
  static const TPdoMapState kNone;
  const TPdoMapState* st = StateOf(slave, r);
  if (!st) st = &kNone;
  for (size_t j = 0; j < p.EntryList.size(); ++j) {
    if (EntryRemoved(*st, j)) continue;
    const TEntry& e = p.EntryList[j];
    rows.push_back({std::string(e.Name), std::string(e.Index_), std::string(e.SubIndex),
                    std::string(e.BitLen), std::string(e.DataType.DataType)});
  }
  for (const auto& v : st->List_AppAddPDO)
    if (v) rows.push_back({v->Name, v->Index_, v->SubIndex, v->BitSize, v->DataType});
  return rows;
}

bool PdoEditable(const TESI_File& slave, int pdoNumber) {
  TPdoRef r = PdoOfNumber(slave, pdoNumber);
  return r && !PdoAt(slave, r).GetFixed();
}

// Copies the saved state into the App_ fields. It must come before the dialog's edits, which work
// only on those fields.
void PDO_Mapping_Begin(TESI_File& slave) {
  if (!slave.HasDevice()) return;
  EnsureMapState(slave);
  for (auto* map : {&slave.TxPdo_Map, &slave.RxPdo_Map})
    for (TPdoMapState& st : *map) {
      st.App_PDO_Map_Select = st.PDO_Map_Select;
      for (TEntryMapState& e : st.Entries) e.App_Rem = e.Removed;
      st.List_AppAddPDO = st.List_AddPDO;
    }
}

bool PDO_Mapping_Commit(TESI_File& slave) {
  if (!slave.HasDevice()) return false;
  // Each working value is compared with the saved one before it is copied over, so the
  // process-data lists are rebuilt only when something differs.
  bool changed = false;
  for (auto* map : {&slave.TxPdo_Map, &slave.RxPdo_Map})
    for (TPdoMapState& st : *map) {
      changed |= st.PDO_Map_Select != st.App_PDO_Map_Select;
      st.PDO_Map_Select = st.App_PDO_Map_Select;
      for (TEntryMapState& e : st.Entries) {
        changed |= e.Removed != e.App_Rem;
        e.Removed = e.App_Rem;
      }
      // Same objects in the same order: comparing the pointers is comparing the lists.
      changed |= st.List_AddPDO != st.List_AppAddPDO;
      st.List_AddPDO = std::move(st.List_AppAddPDO);
      st.List_AppAddPDO.clear();
    }
  if (changed) {
    slave.Delete_List_PDO_In();
    slave.Create_List_PDO_In();
    slave.Delete_List_PDO_Out();
    slave.Create_List_PDO_Out();
  }
  return changed;
}

// Clears only the added-variable working lists; the App_ selection and removal flags stay until
// the next PDO_Mapping_Begin copies the saved state over them.
void PDO_Mapping_Cancel(TESI_File& slave) {
  for (auto* map : {&slave.TxPdo_Map, &slave.RxPdo_Map})
    for (TPdoMapState& st : *map) st.List_AppAddPDO.clear();
}

TEtherCATMessage PDO_Map_CheckBoxChange(TESI_File& slave, int pdoNumber, bool newState) {
  TPdoRef r = PdoOfNumber(slave, pdoNumber);
  if (!r) return {};
  EnsureMapState(slave);
  std::vector<TPdoMapState>& map = MapOf(slave, r.Input);
  TPdoMapState& mine = map[static_cast<size_t>(r.Index)];
  // Clearing the box also restores the PDO's removed entries and drops its added variables, so
  // selecting it again starts from its full entry list.
  if (!newState) {
    mine.App_PDO_Map_Select = false;
    for (TEntryMapState& e : mine.Entries) e.App_Rem = false;
    mine.List_AppAddPDO.clear();
    return {};
  }
  const TPdoBase& P = PdoAt(slave, r);
  size_t n = GroupSize(slave, r.Input);
  // Only the exclude lists of the PDOs already selected count, not P's own.
  for (size_t s = 0; s < n; ++s) {
    if (static_cast<int>(s) == r.Index || !map[s].App_PDO_Map_Select) continue;
    for (EsiText ex : PdoAt(slave, {r.Input, static_cast<int>(s)}).ExcludeList)
      if (ex == P.Index_) return TEtherCATMessage::Of(5728);
  }
  // 5729 when a kept, non-padding entry of another selected PDO has the same Index and SubIndex
  // texts as an entry of P.
  for (size_t s = 0; s < n; ++s) {
    if (static_cast<int>(s) == r.Index || !map[s].App_PDO_Map_Select) continue;
    const TPdoBase& S = PdoAt(slave, {r.Input, static_cast<int>(s)});
    for (size_t j = 0; j < S.EntryList.size(); ++j) {
      const TEntry& e = S.EntryList[j];
      if (EntryRemoved(map[s], j) || IsPadding(e)) continue;
      for (const TEntry& pe : P.EntryList)
        if (pe.Index_ == e.Index_ && pe.SubIndex == e.SubIndex) return TEtherCATMessage::Of(5729);
    }
  }
  mine.App_PDO_Map_Select = true;
  return {};
}

// Starts from all of the direction's variables and removes one match per kept entry of every
// selected PDO, P included. SubIndex is compared by value, so "01" matches "1". A PDO that is not
// selected gets no candidates.
std::vector<std::shared_ptr<const TPDOMapVar>> Insert_PDO_Candidates(const TESI_File& slave, int pdoNumber) {
  TPdoRef r = PdoOfNumber(slave, pdoNumber);
  if (!r) return {};
  const TPdoMapState* st = StateOf(slave, r);
  if (!st || !st->App_PDO_Map_Select) return {};
  std::vector<std::shared_ptr<const TPDOMapVar>> cands =
      r.Input ? slave.List_In_Elemnts_PDO : slave.List_Out_Elemnts_PDO;
  const auto& map = MapOf(slave, r.Input);
  for (size_t s = 0; s < map.size() && s < GroupSize(slave, r.Input); ++s) {
    if (!map[s].App_PDO_Map_Select) continue;
    const TPdoBase& S = PdoAt(slave, {r.Input, static_cast<int>(s)});
    for (size_t j = 0; j < S.EntryList.size(); ++j) {
      if (EntryRemoved(map[s], j)) continue;
      const TEntry& e = S.EntryList[j];
      int sub = WholeNumber(e.SubIndex);
      for (auto it = cands.begin(); it != cands.end(); ++it)
        if ((*it)->Index_ == e.Index_ && WholeNumber((*it)->SubIndex) == sub) {
          cands.erase(it);
          break;
        }
    }
  }
  return cands;
}

bool Insert_PDO_Add(TESI_File& slave, int pdoNumber, std::shared_ptr<const TPDOMapVar> chosen) {
  TPdoRef r = PdoOfNumber(slave, pdoNumber);
  if (!r || !chosen) return false;
  EnsureMapState(slave);
  // Adds to the working list only, with no duplicate check; Show_Data_PDO shows it at once, and
  // only Commit saves it.
  MapOf(slave, r.Input)[static_cast<size_t>(r.Index)].List_AppAddPDO.push_back(std::move(chosen));
  return true;
}

// entryRow counts Show_Data_PDO rows. With three device entries, the second removed, and one added
// variable, row 3 ends the loop with kept = 2, so k = 0 erases the added variable.
bool Remove_PDO(TESI_File& slave, int pdoNumber, int entryRow) {
  TPdoRef r = PdoOfNumber(slave, pdoNumber);
  if (!r || entryRow < 1) return false;
  const TPdoBase& P = PdoAt(slave, r);
  // A fixed PDO allows no removal; device entries are only flagged App_Rem, never erased.
  if (P.GetFixed()) return false;
  EnsureMapState(slave);
  TPdoMapState& st = MapOf(slave, r.Input)[static_cast<size_t>(r.Index)];
  size_t a = static_cast<size_t>(entryRow - 1), kept = 0;
  for (size_t j = 0; j < P.EntryList.size(); ++j) {
    if (st.Entries[j].App_Rem) continue;
    if (kept++ == a) {
      if (P.EntryList[j].GetFixed()) return false;  // a fixed entry stays
      st.Entries[j].App_Rem = true;
      return true;
    }
  }
  size_t k = a - kept;
  if (k >= st.List_AppAddPDO.size()) return false;
  st.List_AppAddPDO.erase(st.List_AppAddPDO.begin() + static_cast<std::ptrdiff_t>(k));
  return true;
}

}  // namespace rez
