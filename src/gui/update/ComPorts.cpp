/*
 * Collects the workstation's serial port names and sorts them with a numeric, case-insensitive
 * collator.
 */
#include "gui/update/ComPorts.h"

#include <QCollator>
#include <QSerialPortInfo>
#include <algorithm>

namespace rez {

QStringList List_COM_Ports() {
  QStringList names;
  // A name the platform reports more than once is kept only once.
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    if (!names.contains(info.portName())) names << info.portName();
  QCollator natural;
  natural.setNumericMode(true);
  natural.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(names.begin(), names.end(),
            [&](const QString& a, const QString& b) { return natural.compare(a, b) < 0; });
  return names;
}

}  // namespace rez
