#pragma once

#include <QDBusVariant>
#include <QObject>

#include <optional>

namespace tovana {

// Whether the desktop currently prefers a dark appearance. On Linux it asks
// the XDG desktop portal (org.freedesktop.appearance color-scheme) over the
// session bus and follows its changes; without a portal it reports light.
// Elsewhere it reads the platform palette.
class DesktopAppearance : public QObject {
    Q_OBJECT

public:
    explicit DesktopAppearance(QObject *parent = nullptr);

    bool prefersDark() const { return m_dark; }

    // The portal's color-scheme value: 1 prefers dark, 2 prefers light,
    // 0 (no preference) and anything else: nullopt.
    static std::optional<bool> darkFromColorScheme(uint value);

signals:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void setDark(bool dark);
    void askPortal();
    bool paletteIsDark() const;

    bool m_dark = false;
    bool m_usePortal = false;
};

}
