#pragma once
// The check for a newer configurator version, used by the options dialog and the main
// window's timer. It waits in place for the answer (at most the HTTP client's time-out).
#include <QString>
#include <QUrl>

#include "gui/kit/AppContext.h"

namespace rez {

// Host of the maker's web pages as built (CMake cache variable REZ_UPDATE_HOST).
std::string MakerHost();

// True when the version service of ctx.makerHost names a newer version than 1.000. A host
// under ".invalid" is answered as unreachable at once; any failure means no newer version.
bool Check_Version(TAppContext& ctx);

QUrl DownloadPage(const TAppContext& ctx);  // path /Home/download/download.asp, fragment ZOR4410
QUrl HomePage(const TAppContext& ctx);      // path /HOME/default.asp, query frompg=REZ4410
// Rich text of a link label: the link target and its visible text.
QString LinkText(const QUrl& target, const QString& text);

}  // namespace rez
