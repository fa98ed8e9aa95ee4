#pragma once

#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqml.h>

namespace tovana {

// A country's flag as a small rectangle with rounded corners (the hotline
// cards): the bundled flag (Assets' flag of `code`) scaled to cover the item,
// centred, cut to a rounded rectangle of `radius`.
class RoundedFlag : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit RoundedFlag(QQuickItem *parent = nullptr);

    QString code() const { return m_code; }
    void setCode(const QString &code);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

signals:
    void codeChanged();
    void radiusChanged();

private:
    QString m_code;
    qreal m_radius = 4;
};

}
