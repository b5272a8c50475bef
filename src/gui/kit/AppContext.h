#pragma once
// The application context every window is built with: program folders, message table,
// settings, the active project, the row clipboard, the update dialog's last choices and the
// desktop services. The main program (or a test, on a temporary program folder) owns one and
// hands it by reference to each window:
//
//   TAppContext ctx(TProgramFolders::FromProgramFolder(dir), services);
//   TFParGen dlg(ctx, parent);
//   QString t = Msg(ctx, 400);   // message 400 from the table
//
// Windows read and change the shared state through it; nothing program-wide is global.
#include <QString>
#include <initializer_list>

#include "core/app/Project.h"
#include "core/app/Settings.h"
#include "core/common/RowOps.h"
#include "core/lang/ULanguage.h"
#include "gui/kit/Services.h"

namespace rez {

struct TAppContext {
  TAppContext(TProgramFolders folders_, TServices services_)
      : folders(std::move(folders_)), services(services_) {}

  TProgramFolders folders;
  TMessageTable table;      // built in English; the main window selects the language
  TSettings settings;       // read by the main window at start, written on close
  TActiveProject project;   // empty folder: no project open
  TRowClipboard clipboard;  // program-wide copied table row
  int updateOption = 0;     // last choices of the update dialog (not stored)
  bool updateReadBack = true;
  TServices services;
  // Host of the maker's web pages (version service, download page, home page); the program
  // takes it from the build, tests point it at a local server ("127.0.0.1:port").
  std::string makerHost;

  std::filesystem::path SettingsFile() const { return folders.program / kSettingsFileName; }
};

// Message N of the table as a QString.
inline QString Msg(const TAppContext& ctx, int n) { return QString::fromStdString(ctx.table.Get(n)); }
// Message N with its %d replaced by the numbers in turn.
inline QString MsgF(const TAppContext& ctx, int n, std::initializer_list<long long> numbers) {
  return QString::fromStdString(FormatMessage(ctx.table.Get(n), numbers));
}
inline std::string ToStd(const QString& s) { return s.toStdString(); }
inline std::filesystem::path ToPath(const QString& s) { return std::filesystem::path(s.toStdU16String()); }
inline QString FromPath(const std::filesystem::path& p) {
  auto u = p.u8string();
  return QString::fromUtf8(reinterpret_cast<const char*>(u.data()), static_cast<qsizetype>(u.size()));
}

// The answers of Paste_Row's boxes, from the message table through the context's services.
class TContextRowPrompt : public TRowPrompt {
 public:
  explicit TContextRowPrompt(TAppContext& ctx) : ctx_(ctx) {}
  void ErrorBox(int n) override { ctx_.services.boxes->Error(Msg(ctx_, n)); }
  bool ConfirmYesNo(int n) override { return ctx_.services.boxes->YesNo(Msg(ctx_, n)); }

 private:
  TAppContext& ctx_;
};

}  // namespace rez
