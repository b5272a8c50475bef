/*
 * Catches exceptions escaping event delivery, reports their text through ReportError, and returns
 * false so the event counts as unhandled.
 */
#include "gui/kit/Application.h"

#include <exception>

#include "gui/kit/Window.h"

namespace rez {

bool TRezApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ReportError(ctx_, QString::fromUtf8(e.what()));
  } catch (...) {
    ReportError(ctx_, QStringLiteral("Unexpected error"));
  }
  return false;
}

}  // namespace rez
