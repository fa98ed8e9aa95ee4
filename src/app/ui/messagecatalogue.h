#pragma once

#include "frame/applocalizationdelegate.h"

#include <QLocale>
#include <QQmlPropertyMap>
#include <QtQml/qqml.h>

#include <QCoroTask>

namespace tovana {

// The catalogue as QML sees it: S.loading, S.connected... Every key of the
// catalogue is a property holding the text of the current language.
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
