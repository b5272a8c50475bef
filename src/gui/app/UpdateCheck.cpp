/*
 * Asks the version service of ctx.makerHost whether a newer version exists, and builds the maker's
 * page URLs and link labels from that host.
 */
#include "gui/app/UpdateCheck.h"

#include "core/app/VersionCheck.h"
#include "core/common/ProductInfo.h"

#ifndef REZ_UPDATE_HOST
#define REZ_UPDATE_HOST "update.rez4410.invalid"
#endif

namespace rez {

std::string MakerHost() { return REZ_UPDATE_HOST; }

bool Check_Version(TAppContext& ctx) {
  // An empty host, a reserved invalid host or a missing HTTP service answers false without sending
  // any request.
  if (ctx.makerHost.empty() || IsReservedInvalidHost(ctx.makerHost) || !ctx.services.http) return false;
  const QByteArray answer =
      ctx.services.http->Get(QUrl(QString::fromStdString(VersionServiceUrl(ctx.makerHost))));
  return IsNewerVersion(answer.toStdString(), kSoftwareVersion);
}

QUrl DownloadPage(const TAppContext& ctx) {
  return QUrl(QString::fromStdString(DownloadPageUrl(ctx.makerHost)));
}
QUrl HomePage(const TAppContext& ctx) { return QUrl(QString::fromStdString(HomePageUrl(ctx.makerHost))); }

QString LinkText(const QUrl& target, const QString& text) {
  // Both the target and the visible text are HTML-escaped, so a quote or an ampersand cannot break
  // the anchor.
  return QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toString().toHtmlEscaped(), text.toHtmlEscaped());
}

}  // namespace rez
