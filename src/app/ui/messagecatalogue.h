#pragma once

#include "frame/applocalizationdelegate.h"

#include <QLocale>
#include <QQmlPropertyMap>
#include <QStringList>
#include <QtQml/qqml.h>

#include <QCoroTask>

// Messages of the desktop additions (notifications), in the same three
// catalogues; not part of S's table. X(key, english, vietnamese, chinese)
#define TOVANA_ADDED_MESSAGES(X) \
    X(notifyConnectionLostTitle, "Connection lost", "Mất kết nối", "连接已断开") \
    X(notifyConnectionLostBody, "Tovana is no longer connected.", "Tovana không còn kết nối.", "Tovana 已不再连接。") \
    X(notifyAutoConnectFailedTitle, "Automatic connection failed", "Tự động kết nối thất bại", "自动连接失败") \
    X(notifyAutoConnectFailedBody, "Open Tovana to connect.", "Mở Tovana để kết nối.", "请打开 Tovana 进行连接。") \
    X(notifyHealthTitle, "Connection problem", "Kết nối gặp sự cố", "连接出现问题")

namespace tovana {

// The added messages: the text of the current message locale's catalogue
// (S::currentLocale), English when none is installed.
class AddedMessages {
public:
    enum class Key {
#define TOVANA_ADDED_ENUM(key, en, vi, zh) key,
        TOVANA_ADDED_MESSAGES(TOVANA_ADDED_ENUM)
#undef TOVANA_ADDED_ENUM
    };
    static QString message(Key key);
    // The text of a catalogue ("en", "vi", "zh_CN"); English for any other.
    static QString text(Key key, const QString &catalogue);
    static QStringList keys();
};

// The catalogue as QML sees it: S.loading, S.connected... Every key of the
// catalogue (and of the added messages) is a property holding the text of
// the current language.
class MessageCatalogue : public QQmlPropertyMap {
    Q_OBJECT
    QML_NAMED_ELEMENT(S)
    QML_SINGLETON

public:
    // The running application's instance.
    static MessageCatalogue *create(QQmlEngine *, QJSEngine *);

    // Not default-constructible: QML takes the instance through create().
    explicit MessageCatalogue(QObject *parent);

    // Loads `locale` through the localisation delegate when it serves it,
    // then refreshes every text.
    QCoro::Task<void> load(QLocale locale);
    void refresh();

private:
    AppLocalizationDelegate m_delegate;
};

}
