#pragma once

#include "ui/traymodel.h"

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

class QAction;

namespace tovana::shell {

// The tray icon and its menu, drawn from a TrayModel: the status and server
// lines, Connect/Disconnect, Open Tovana, Quit; the icon shows disconnected,
// connecting or connected. A click on the icon opens the window. Only built
// where the desktop has a tray (available()). It also shows the model's
// desktop notifications as the tray's messages.
class TrayIcon : public QObject, public NotificationSink {
    Q_OBJECT

public:
    explicit TrayIcon(TrayModel *model, QObject *parent = nullptr);
    ~TrayIcon() override;

    static bool available() { return QSystemTrayIcon::isSystemTrayAvailable(); }
    // The icon for a state: the program's icon with a state dot.
    static QIcon iconFor(TrayModel::IconState state);

    void notify(const QString &title, const QString &body) override;

private:
    void refresh();

    TrayModel *m_model;
    QMenu m_menu;
    QSystemTrayIcon m_icon;
    QAction *m_status = nullptr;
    QAction *m_location = nullptr;
    QAction *m_toggle = nullptr;
};

}
