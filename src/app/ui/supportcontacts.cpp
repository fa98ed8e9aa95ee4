/*
 * Builds the support sheet's contents. supportChannels lists the four channels from the
 * configuration. The SupportContacts constructor flattens those channels and the configured
 * hotlines into QVariantMap rows, which QML reads through the constant properties. The rows are
 * filled once, at construction, and keep those values afterwards.
 */
#include "ui/supportcontacts.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace tovana {

QList<SupportChannel> supportChannels(const AppConfig &config)
{
    // The list order is the sheet's order. Only the hotline entry passes an empty link and a
    // trailing true for opensHotlines, so a tap on it opens the hotline list rather than an
    // external application. Telegram's subtitle begins with the configured handle.
    return {
        {QStringLiteral("zalo"), QStringLiteral("Zalo"), QCoreApplication::translate("Tovana", "Kênh chính · tiếng Việt"),
         QColor::fromRgba(SupportColors::zalo), QStringLiteral("message-square"), config.zaloLink},
        {QStringLiteral("telegram"), QStringLiteral("Telegram"),
         config.telegramHandle + QCoreApplication::translate("Tovana", " · русский / tiếng Việt"),
         QColor::fromRgba(SupportColors::telegram), QStringLiteral("send"), config.telegramLink},
        {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp"), QCoreApplication::translate("Tovana", "Nhóm hỗ trợ"),
         QColor::fromRgba(SupportColors::whatsapp), QStringLiteral("message-circle"), config.whatsappLink},
        {QStringLiteral("hotline"), QCoreApplication::translate("Tovana", "Hotline"),
         QCoreApplication::translate("Tovana", "Gọi trực tiếp"), QColor::fromRgba(SupportColors::hotline),
         QStringLiteral("phone-call"), QString(), true},
    };
}

QColor channelTint(const QColor &color)
{
    QColor tint = color;
    // setAlphaF replaces the alpha rather than scaling it, so every tint comes out at 0.14 alpha.
    tint.setAlphaF(0.14f);
    return tint;
}

QString hotlineLink(const HotlineEntry &entry)
{
    // The dial text is appended as it stands, with no trimming; an empty dial gives just "tel:".
    return QStringLiteral("tel:") + entry.dial;
}

SupportContacts::SupportContacts(QObject *parent)
    : SupportContacts(AppConfig::instance(), parent)
{
}

SupportContacts::SupportContacts(const AppConfig &config, QObject *parent)
    : QObject(parent)
{
    for (const SupportChannel &channel : supportChannels(config)) {
        QVariantMap row;
        row.insert(QStringLiteral("key"), channel.key);
        row.insert(QStringLiteral("title"), channel.title);
        row.insert(QStringLiteral("subtitle"), channel.subtitle);
        row.insert(QStringLiteral("color"), channel.color);
        row.insert(QStringLiteral("tint"), channelTint(channel.color));
        row.insert(QStringLiteral("icon"), channel.icon);
        row.insert(QStringLiteral("link"), channel.link);
        row.insert(QStringLiteral("opensHotlines"), channel.opensHotlines);
        m_channels.append(row);
    }
    // Hotline rows keep the configuration's order, and each row's link is built here from its dial
    // text.
    for (const HotlineEntry &entry : config.hotlines) {
        QVariantMap row;
        row.insert(QStringLiteral("display"), entry.display);
        row.insert(QStringLiteral("dial"), entry.dial);
        row.insert(QStringLiteral("country"), entry.country);
        row.insert(QStringLiteral("link"), hotlineLink(entry));
        m_hotlines.append(row);
    }
}

}
