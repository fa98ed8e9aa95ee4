/*
 * Turns Qt's reachability and transport-medium signals into networkChanged reports. A return to
 * online after an offline period is reported once, and a medium change is reported only while
 * online. When no backend with reachability loads, nothing is connected and listening stays false.
 */
#include "engine/qtnetworkwatch.h"

#include "engine/enginelog.h"

#include <QNetworkInformation>

namespace tovana {

QtNetworkWatch::QtNetworkWatch(QObject *parent)
    : NetworkEvents(parent)
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qCDebug(lcEngine).noquote() << "Network changes are not watched: no network information backend";
        return;
    }
    QNetworkInformation *information = QNetworkInformation::instance();
    m_listening = true;
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                if (reachability != QNetworkInformation::Reachability::Online) {
                    m_wasOffline = true;
                    return;
                }
                // std::exchange clears the offline mark and yields its old value, so only the
                // first Online after an offline period reports, and a repeated Online stays
                // silent.
                if (!std::exchange(m_wasOffline, false))
                    return;
                emit networkChanged(QStringLiteral("online again"));
            });
    connect(information, &QNetworkInformation::transportMediumChanged, this,
            [this](QNetworkInformation::TransportMedium medium) {
                if (QNetworkInformation::instance()->reachability() == QNetworkInformation::Reachability::Online)
                    emit networkChanged(QStringLiteral("medium %1").arg(int(medium)));
            });
}

}
