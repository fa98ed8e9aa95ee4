#pragma once

// QML names of the application frame's types, which live in a library of
// their own. The live instances (AppModel, S, Navigator, Navigation, Toaster)
// are registered as singletons by the entry.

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

struct StateModelForeign {
    Q_GADGET
    QML_FOREIGN(tovana::StateModel)
    QML_NAMED_ELEMENT(StateModel)
    QML_UNCREATABLE("Created with the home route")
};

struct ThemeForeign {
    Q_GADGET
    QML_FOREIGN(tovana::Theme)
    QML_NAMED_ELEMENT(Theme)
    QML_UNCREATABLE("Use AppModel.theme")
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
