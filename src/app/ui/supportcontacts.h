#pragma once

#include "storage/appconfig.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace tovana {

// One way to reach the support team, as the support sheet lists it.
struct SupportChannel {
    QString key;       // "zalo", "telegram", "whatsapp" or "hotline"
    QString title;
    QString subtitle;  // one line under the title
    QColor color;      // the channel's own colour: its icon, and its tile at 14 %
    QString icon;      // a bundled icon name
    // Opened in an external application on a tap; empty for the hotline.
    QString link;
    // A tap opens the hotline sheet rather than a link.
    bool opensHotlines = false;
};

// The colours the chat services and the hotline are known by.
namespace SupportColors {
inline constexpr QRgb zalo = 0xFF0068FF;
inline constexpr QRgb telegram = 0xFF0088CC;
inline constexpr QRgb whatsapp = 0xFF25D366;
inline constexpr QRgb hotline = 0xFFE50914;
}

// The four channels in the sheet's order (Zalo, Telegram, WhatsApp,
// Hotline), with the links and the Telegram handle of `config`.
QList<SupportChannel> supportChannels(const AppConfig &config);

// The tile behind a channel's icon: its colour at 14 %.
QColor channelTint(const QColor &color);

// What a tap on a hotline card opens: "tel:" followed by the dial text.
QString hotlineLink(const HotlineEntry &entry);

// The support sheets' contents for QML. `channels`: one map per channel with
// key, title, subtitle, color, tint, icon, link and opensHotlines.
// `hotlines`: one map per configured hotline, in order, with display, dial,
// country and link.
class SupportContacts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList channels READ channels CONSTANT)
    Q_PROPERTY(QVariantList hotlines READ hotlines CONSTANT)

public:
    // From the application's configuration.
    explicit SupportContacts(QObject *parent = nullptr);
    SupportContacts(const AppConfig &config, QObject *parent);

    QVariantList channels() const { return m_channels; }
    QVariantList hotlines() const { return m_hotlines; }

private:
    QVariantList m_channels;
    QVariantList m_hotlines;
};

}
