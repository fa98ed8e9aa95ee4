/*
 * Opens an address through the platform service. On failure it logs the address and emits failed.
 * It shows a toast only while the owning screen is still shown, preferring the set toaster over
 * the application's.
 */
#include "ui/linklauncher.h"

#include "frame/application.h"
#include "frame/framelog.h"
#include "frame/platformservices.h"
#include "frame/screenpresence.h"
#include "frame/toaster.h"

#include <QUrl>

namespace tovana {

LinkLauncher::LinkLauncher(QObject *parent)
    : QObject(parent)
{
}

QString LinkLauncher::failureText(const QString &address)
{
    return tr("Không thể mở liên kết: ") + address;
}

bool LinkLauncher::open(const QString &address)
{
    // StrictMode rejects malformed text, and requiring a scheme rules out bare text such as
    // "example".
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty() && PlatformServices::launchUrl(url))
        return true;
    qCDebug(lcFrame).noquote() << "Launch URL failed: " + address;
    emit failed(address);
    if (!ScreenPresence::isShown(this))
        return false;
    if (Toaster *toaster = m_toaster ? m_toaster : Application::toaster())
        toaster->showToast(failureText(address));
    return false;
}

}
