/*
 * Keeps the one installed QTranslator in a function-local static. apply replaces it and current
 * reads its language. The translator stays installed until apply replaces it or removes it.
 */
#include "ui/uilanguage.h"

#include "frame/framelog.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace tovana::UiLanguage {

namespace {

struct Installed {
    std::unique_ptr<QTranslator> translator;
    QString language;
};

Installed &installed()
{
    static Installed state;
    return state;
}

}

QString fileLanguage(const QString &localeName)
{
    // Only the language part counts. "en_US" and "en_GB" both give "en", and any Chinese locale,
    // such as "zh_TW", gives "zh_CN".
    const QString code = QLocale::languageToCode(QLocale(localeName).language());
    if (code == QLatin1String("vi") || code == QLatin1String("en"))
        return code;
    if (code == QLatin1String("zh"))
        return QStringLiteral("zh_CN");
    return {};
}

bool apply(const QString &localeName)
{
    Installed &state = installed();
    const QString language = fileLanguage(localeName);
    // If the same language is already installed, nothing is reloaded.
    if (state.translator && language == state.language)
        return true;
    // The old translator goes first, so an unknown language or a failed load leaves none
    // installed.
    if (state.translator) {
        QCoreApplication::removeTranslator(state.translator.get());
        state.translator.reset();
        state.language.clear();
    }
    if (language.isEmpty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    // On a failed load the new translator is destroyed at return, and current() reads empty.
    if (!translator->load(QStringLiteral(":/i18n/tovana_") + language + QStringLiteral(".qm"))) {
        qCWarning(lcFrame).noquote() << "No translations for" << language;
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    state.translator = std::move(translator);
    state.language = language;
    return true;
}

QString current()
{
    return installed().language;
}

}
