#pragma once
// The serial ports of the workstation, for the update dialog's serial mode.
#include <QStringList>

namespace rez {

// The port names as the platform gives them ("COM3" on Windows, "ttyUSB0" on Linux), in
// natural order (COM2 before COM10). Ports in use by another program are listed too.
QStringList List_COM_Ports();

}  // namespace rez
