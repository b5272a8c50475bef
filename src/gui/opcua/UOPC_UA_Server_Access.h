#pragma once
// TFOPC_UA_Server_Access: the OPC UA server variables of the project, a 250-row table that is
// read from and written to the project's OPC_UA_Server.xml. The table's columns, option lists,
// the Type rule, the check before OK and the file itself are core/opcua; this window only
// shows them and forwards the user's actions.
//
// The main window creates it once and shows it for the "OPC UA Server Access" step:
//
//   FOPC_UA_Server_Access = AddDialog(new TFOPC_UA_Server_Access(ctx_, this));
//   ...
//   ctx_.services.modal->Run(*FOPC_UA_Server_Access);   // reloads the file on every show
//   FOPC_UA_Server_Access->Set_Lang();                   // on a change of language
//
// Showing reloads the file. When the file cannot be read the window asks whether to start
// from an empty table (the unreadable file is kept beside it); declined, the window does not
// open. With exec() the question comes before the window appears.
#include <QPushButton>
#include <filesystem>
#include <string>

#include "core/opcua/OPC_UA_Server.h"
#include "gui/kit/Grid.h"
#include "gui/kit/Window.h"

namespace rez {

class TOPC_UA_Table;

class TFOPC_UA_Server_Access : public TFileEditorDialog {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 1200;
  static constexpr int kClientHeight = 337;

  TFOPC_UA_Server_Access(TAppContext& ctx, QWidget* parent = nullptr);

  void Set_Lang() override;

  void Init_Table();
  void Btn_OKClick();
  void Btn_DelRowClick();
  void Btn_InsRowClick();
  void Btn_CopyRowClick();
  void Btn_PasteRowClick();
  // A choice in a drop-down editor of the table; a Type sets the row's Length.
  void ASGComboChange(int col, int row);

  // The project's OPC_UA_Server.xml (empty while no project is open).
  std::filesystem::path FileName() const;

  TGrid* ASG;
  QPushButton* Btn_DelRow;
  QPushButton* Btn_InsRow;
  QPushButton* Btn_CopyRow;
  QPushButton* Btn_PasteRow;
  // A row was copied since the window was last shown.
  bool Do_Copy = false;

 private:
  // Resets the table and loads the file. False when the window must stay closed (unreadable
  // file and the engineer declined, or it could not be set aside).
  bool Reload() override;
  // Puts a loaded table into ASG in one go, with painting suspended.
  void Fill(const TOPC_UA_Table& table);

};

}  // namespace rez
