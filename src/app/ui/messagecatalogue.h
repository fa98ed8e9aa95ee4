#pragma once

#include "frame/applocalizationdelegate.h"

#include <QLocale>
#include <QQmlPropertyMap>

#include <QCoroTask>

namespace tovana {

// The catalogue as QML sees it: S.loading, S.connected... Every key of the
// catalogue is a property holding the text of the current language.
class MessageCatalogue : public QQmlPropertyMap {
    Q_OBJECT

public:
    explicit MessageCatalogue(QObject *parent = nullptr);

    // Loads `locale` through the localisation delegate when it serves it,
    // then refreshes every text.
    QCoro::Task<void> load(QLocale locale);
    void refresh();

private:
    AppLocalizationDelegate m_delegate;
};

}
