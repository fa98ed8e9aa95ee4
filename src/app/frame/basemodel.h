#pragma once

#include <QObject>

namespace tovana {

// A change notifier. Views bind to changed(); once disposed it stays silent.
class BaseModel : public QObject {
    Q_OBJECT
public:
    explicit BaseModel(QObject *parent = nullptr);

    // Writes the diagnostic line, then emits changed() unless disposed.
    Q_INVOKABLE void notifyListeners();
    // Silences notifyListeners for good.
    Q_INVOKABLE void dispose();
    bool disposed() const { return m_disposed; }

signals:
    void changed();

private:
    bool m_disposed = false;
};

}
