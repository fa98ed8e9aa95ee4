/*
 * Matches on the language code alone, so territory and script never change the answer.
 */
#include "frame/applocalizationdelegate.h"

namespace tovana {

bool AppLocalizationDelegate::isSupported(const QLocale &locale) const
{
    const QString language = QLocale::languageToCode(locale.language());
    return language == QLatin1String("en") || language == QLatin1String("vi")
        || language == QLatin1String("zh");
}

}
