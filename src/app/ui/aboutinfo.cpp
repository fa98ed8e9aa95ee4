/*
 * Supplies the about screen's version line, web site and footer. The version line starts as the
 * placeholder, and load() replaces it with the installed package version, signalling only on a
 * change.
 */
#include "ui/aboutinfo.h"

#include "frame/platformservices.h"
#include "storage/appconfig.h"

#include <QDate>

namespace tovana {

// The footer's year is read once here, so it stays the same for as long as the object lives.
AboutInfo::AboutInfo(QObject *parent)
    : QObject(parent)
    , m_versionLine(versionLineFor(QString()))
    , m_websiteUrl(AppConfig::instance().productWebsite)
    , m_footerLine(footerLineFor(QDate::currentDate().year()))
{
}

void AboutInfo::load()
{
    // An empty or blank package version yields the placeholder again, which matches the current
    // line and emits nothing.
    const QString line = versionLineFor(PlatformServices::packageInfo().version);
    if (line == m_versionLine)
        return;
    m_versionLine = line;
    emit versionLineChanged();
}

QString AboutInfo::versionLineFor(const QString &version)
{
    const QString trimmed = version.trimmed();
    if (trimmed.isEmpty())
        return tr("Phiên bản...");
    return tr("Phiên bản ") + trimmed;
}

QString AboutInfo::footerLineFor(int year)
{
    return QStringLiteral("© %1 Tovana").arg(year);
}

}
