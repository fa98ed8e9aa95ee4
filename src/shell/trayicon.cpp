/*
 * Builds the tray icon and its menu from a TrayModel and keeps them in step with it. The
 * constructor lays out the menu, links its actions and icon clicks to the model's slots, then
 * refreshes once and again whenever the model emits changed. Each state's icon is the application
 * icon redrawn at several sizes with a coloured dot in the lower right corner. The tray also
 * registers itself as the model's notification sink, and on destruction withdraws only if it is
 * still that sink.
 */
#include "trayicon.h"

#include "frame/theme.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>

namespace tovana::shell {

namespace {

// The state dots, in the palette's roles for the same states.
QColor dotColour(TrayModel::IconState state)
{
    // Read once on the first call, so the light palette's colours are used whatever theme is
    // active later.
    static const Theme::Roles roles = Theme::lightRoles();
    switch (state) {
    case TrayModel::IconState::Connected:
        return roles.success;
    case TrayModel::IconState::Connecting:
    case TrayModel::IconState::Degraded:
        return roles.warning;
    case TrayModel::IconState::Disconnected:
        // Disconnected breaks out to the secondary text colour, as does any value the switch does
        // not list.
        break;
    }
    return roles.textSecondary;
}

}

QIcon TrayIcon::iconFor(TrayModel::IconState state)
{
    const QIcon base(QStringLiteral(":/tovana/app-icon.svg"));
    QIcon icon;
    // One pixmap per common tray size, so the desktop can pick a sharp one rather than scale a
    // single image.
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = base.pixmap(size, size);
        // If the SVG resource cannot be rendered, the dot is drawn on a transparent square so the
        // state still shows.
        if (pixmap.isNull()) {
            pixmap = QPixmap(size, size);
            pixmap.fill(Qt::transparent);
        }
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The dot takes 46% of the side: at 32 px it is about 14.7 px wide, from x = y ≈ 17.3 to
        // 32, with a white rim of 2 px (32 / 16); the rim is never thinner than 1 px.
        const qreal d = size * 0.46;
        const QRectF dot(size - d, size - d, d, d);
        painter.setPen(QPen(Qt::white, qMax(1.0, size / 16.0)));
        painter.setBrush(dotColour(state));
        // Inset by half a pixel so the antialiased rim is not clipped at the pixmap's edge.
        painter.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

TrayIcon::TrayIcon(TrayModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    // The status and location lines are disabled actions that serve only as text; refresh fills
    // them in.
    m_status = m_menu.addAction(QString());
    m_status->setEnabled(false);
    m_location = m_menu.addAction(QString());
    m_location->setEnabled(false);
    m_menu.addSeparator();
    // The toggle's text and enabled state are set from the model in refresh.
    m_toggle = m_menu.addAction(QString(), model, &TrayModel::toggle);
    m_menu.addSeparator();
    m_menu.addAction(TrayModel::openText(), model, &TrayModel::open);
    m_menu.addAction(TrayModel::quitText(), model, &TrayModel::quit);

    m_icon.setContextMenu(&m_menu);
    // Only a click or double click opens the window; the context-menu request shows the menu
    // instead. The connection's context is the model, so it ends with the model.
    connect(&m_icon, &QSystemTrayIcon::activated, model, [model](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            model->open();
    });
    connect(model, &TrayModel::changed, this, &TrayIcon::refresh);
    // Run once here so the menu, tooltip and icon have content before the model's first change.
    refresh();
    m_icon.show();
    // Registered last, after the icon is shown, so notify has a visible icon to show messages
    // from.
    model->setNotificationSink(this);
}

TrayIcon::~TrayIcon()
{
    // Clears the sink only if it is still this object, so a sink set in the meantime stays in
    // place; m_model must outlive this object.
    if (m_model->notifier().sink() == this)
        m_model->setNotificationSink(nullptr);
}

namespace {

// Tooltips and notification bodies are plain text; the Linux desktops read
// them as markup, so there they are escaped.
QString plain(const QString &text)
{
#ifdef Q_OS_LINUX
    return TrayModel::markupSafe(text);
#else
    return text;
#endif
}

}

void TrayIcon::notify(const QString &title, const QString &body)
{
    // Where the tray cannot show messages the notification is dropped; only the body is passed
    // through plain, not the title.
    if (QSystemTrayIcon::supportsMessages())
        m_icon.showMessage(title, plain(body), iconFor(m_model->iconState()));
}

void TrayIcon::refresh()
{
    m_status->setText(TrayModel::menuText(m_model->statusLine()));
    m_location->setText(TrayModel::menuText(m_model->locationLine()));
    m_toggle->setText(m_model->toggleText());
    m_toggle->setEnabled(m_model->toggleEnabled());
    m_icon.setToolTip(plain(m_model->toolTip()));
    m_icon.setIcon(iconFor(m_model->iconState()));
}

}
