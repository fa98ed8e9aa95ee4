#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace tovana {

// The texts of the about screen: the version line, the product's web site and
// the footer line.
class AboutInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY versionLineChanged)
    Q_PROPERTY(QString websiteUrl READ websiteUrl CONSTANT)
    Q_PROPERTY(QString footerLine READ footerLine CONSTANT)

public:
    explicit AboutInfo(QObject *parent = nullptr);

    QString versionLine() const { return m_versionLine; }
    QString websiteUrl() const { return m_websiteUrl; }
    QString footerLine() const { return m_footerLine; }

    // Reads the installed version (the package information); the line keeps
    // "Phiên bản..." while nothing could be read.
    Q_INVOKABLE void load();

    // "Phiên bản " + the version, or "Phiên bản..." for an empty version.
    static QString versionLineFor(const QString &version);
    // "© <year> Tovana".
    static QString footerLineFor(int year);

signals:
    void versionLineChanged();

private:
    QString m_versionLine;
    QString m_websiteUrl;
    QString m_footerLine;
};

}
