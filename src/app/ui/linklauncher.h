#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace tovana {

class Toaster;

// Opens addresses (web pages, chat links, "tel:" numbers) in the platform's
// external applications. Declare it inside the screen or sheet that offers
// the links: when the platform cannot open one and that screen is still
// shown, the toast "Không thể mở liên kết: " + address tells the user; a
// screen already taken away stays silent.
class LinkLauncher : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LinkLauncher(QObject *parent = nullptr);

    // Asks the platform to open `address` and waits for its answer; true
    // when it was opened.
    Q_INVOKABLE bool open(const QString &address);

    // The toast of an address that could not be opened.
    static QString failureText(const QString &address);

    // The toast used instead of the application's (tests).
    void setToaster(Toaster *toaster) { m_toaster = toaster; }

signals:
    // The platform could not open `address` (whether or not a toast was shown).
    void failed(const QString &address);

private:
    Toaster *m_toaster = nullptr;
};

}
