/*
 * Registers each .ttf file under the :/tovana/fonts resource directory, in file-name order, with
 * the application's font database, and collects the family names they bring with duplicates
 * removed. loadBundledFonts runs that work once and returns the cached list on every call.
 */
#include "fontloader.h"

#include <QDir>
#include <QFontDatabase>
#include <QLoggingCategory>

namespace tovana {

namespace {

Q_LOGGING_CATEGORY(lcFonts, "tovana.fonts")

QStringList registerBundledFonts()
{
    QStringList families;
    const QDir dir(QStringLiteral(":/tovana/fonts"));
    const QStringList files = dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        qCWarning(lcFonts) << "no typeface bundled under" << dir.path();
    for (const QString &file : files) {
        const QString path = dir.filePath(file);
        const int id = QFontDatabase::addApplicationFont(path);
        // A file that fails to register is logged and skipped; the rest still load.
        if (id < 0) {
            qCWarning(lcFonts) << "cannot register the typeface" << path;
            continue;
        }
        for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
            // Several files of one family (regular, bold) add its name once.
            if (!families.contains(family))
                families.append(family);
        }
    }
    return families;
}

}

QStringList FontLoader::loadBundledFonts()
{
    // A function-local static: registered once per process, even from two threads.
    static const QStringList families = registerBundledFonts();
    return families;
}

}
