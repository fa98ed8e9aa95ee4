#pragma once

#include "frame/s.h"

#include <QLocale>

#include <QCoroTask>

namespace tovana {

// Tells the root which locales the catalogue serves and loads them.
class AppLocalizationDelegate {
public:
    // True for English, Vietnamese and Chinese, whatever the country.
    bool isSupported(const QLocale &locale) const;
    QCoro::Task<S> load(const QLocale &locale) const { return S::load(locale); }
    bool shouldReload(const AppLocalizationDelegate &) const { return false; }
};

}
