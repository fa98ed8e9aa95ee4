#pragma once

#include "frame/navigator.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QUrl>
#include <QVariantMap>

namespace tovana {

// The screen stack of the window's root. The root's StackView carries out
// the requests and hands each created screen back through adopt(), so that
// the screen's state object lives exactly as long as the screen.
class QmlNavigator : public QObject, public Navigator {
    Q_OBJECT
    QML_NAMED_ELEMENT(Navigator)
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth WRITE setDepth NOTIFY depthChanged)

public:
    // The running application's instance.
    static QmlNavigator *create(QQmlEngine *, QJSEngine *);

    // Not default-constructible: QML takes the instance through create().
    explicit QmlNavigator(QObject *parent);

    void push(RoutePage page) override;
    void replace(RoutePage page) override;
    void replaceAll(RoutePage page) override;
    void pop() override;

    int depth() const { return m_depth; }
    void setDepth(int depth);

    // The feature folder of a screen ("start", "home"...), empty when unknown.
    static QString featureOf(const QString &screen);
    static QUrl screenUrl(const QString &screen);

    // Makes `model` a child of the screen `item`; it is disposed and deleted with it.
    Q_INVOKABLE void adopt(QObject *item, QObject *model);
    // The screen (or modal form) `item` is being taken away: from now on
    // nothing that belongs to it counts as shown, even during its exit animation.
    Q_INVOKABLE void leave(QObject *item);

signals:
    void pushRequested(const QUrl &screen, const QVariantMap &properties, QObject *model);
    void replaceRequested(const QUrl &screen, const QVariantMap &properties, QObject *model);
    void replaceAllRequested(const QUrl &screen, const QVariantMap &properties, QObject *model);
    void popRequested();
    void depthChanged();

private:
    QVariantMap prepare(RoutePage &page, QObject *&model);

    int m_depth = 0;
};

}
