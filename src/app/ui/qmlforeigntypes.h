#pragma once

// QML names of the application frame's types, which live in a library of
// their own. The application state is a singleton: the instance of the
// running application root.

#include "frame/appmodel.h"
#include "frame/basemodel.h"
#include "frame/startscreenmodel.h"
#include "frame/statemodel.h"
#include "frame/theme.h"
#include "frame/webviewrequest.h"

#include <QtQml/qqml.h>

namespace tovana {

struct BaseModelForeign {
    Q_GADGET
    QML_FOREIGN(tovana::BaseModel)
    QML_NAMED_ELEMENT(BaseModel)
    QML_UNCREATABLE("Created by the application")
};

struct AppModelForeign {
    Q_GADGET
    QML_FOREIGN(tovana::AppModel)
    QML_NAMED_ELEMENT(AppModel)
    QML_SINGLETON

public:
    static tovana::AppModel *create(QQmlEngine *, QJSEngine *);
};

struct StateModelForeign {
    Q_GADGET
    QML_FOREIGN(tovana::StateModel)
    QML_NAMED_ELEMENT(StateModel)
    QML_UNCREATABLE("Created with the home route")
};

struct ThemeForeign {
    Q_GADGET
    QML_FOREIGN(tovana::Theme)
    QML_NAMED_ELEMENT(ThemePalette)
    QML_UNCREATABLE("Use the Theme singleton")
};

struct WebViewRequestForeign {
    Q_GADGET
    QML_FOREIGN(tovana::WebViewRequest)
    QML_NAMED_ELEMENT(WebViewRequest)
    QML_UNCREATABLE("Created with the web page route")
};

struct StartScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(tovana::StartScreenModel)
    QML_NAMED_ELEMENT(StartScreenModel)
};

}
