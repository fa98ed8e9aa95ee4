/*
 * Turns navigator route pages into requests for the QML stack view. push, replace and replaceAll
 * resolve the screen's QML file and emit it together with the page's properties and model. The
 * model leaves the page parented to this object, and adopt later hands it to the created item or
 * disposes it if the item could not be created. The depth that QML reports through setDepth lets
 * pop keep the first screen, and leave marks a departing item gone.
 */
#include "ui/qmlnavigator.h"

#include "frame/basemodel.h"
#include "frame/framelog.h"
#include "frame/screenpresence.h"

#include <QHash>
#include <QQmlEngine>

namespace tovana {

QmlNavigator::QmlNavigator(QObject *parent)
    : QObject(parent)
{
}

QString QmlNavigator::featureOf(const QString &screen)
{
    // Screens live in one folder per feature.
    static const QHash<QString, QString> features{
        {QStringLiteral("DefaultAuthPage"), QStringLiteral("start")},
        {QStringLiteral("LanguageSelectPage"), QStringLiteral("start")},
        {QStringLiteral("WelcomeOnboardPage"), QStringLiteral("start")},
        {QStringLiteral("AuthLoginExactV2Page"), QStringLiteral("auth")},
        {QStringLiteral("HomeExPage"), QStringLiteral("home")},
        {QStringLiteral("ServerListPage"), QStringLiteral("servers")},
        {QStringLiteral("SettingExPage"), QStringLiteral("settings")},
        {QStringLiteral("AboutPage"), QStringLiteral("about")},
        {QStringLiteral("WebViewWidgetCustom"), QStringLiteral("about")},
        {QStringLiteral("LogViewPage"), QStringLiteral("logs")},
    };
    // An unknown screen gives an empty string, which pushScreen treats as a refusal and screenUrl
    // as a file directly in the screens folder.
    return features.value(screen);
}

QUrl QmlNavigator::screenUrl(const QString &screen)
{
    const QString feature = featureOf(screen);
    // "AboutPage" maps to about/AboutPage, giving
    // qrc:/qt/qml/Tovana/qml/screens/about/AboutPage.qml; an unknown "Foo" gives screens/Foo.qml.
    const QString path = feature.isEmpty() ? screen : feature + QLatin1Char('/') + screen;
    return QUrl(QStringLiteral("qrc:/qt/qml/Tovana/qml/screens/%1.qml").arg(path));
}

QVariantMap QmlNavigator::prepare(RoutePage &page, QObject *&model)
{
    QVariantMap properties = page.properties;
    // release empties the page's pointer; from here the model is held as a raw pointer until
    // adopt.
    model = page.model.release();
    if (model) {
        // Owned by this object until the screen adopts it.
        model->setParent(this);
        // CppOwnership keeps the QML engine from deleting the model while it travels as a
        // property.
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
        properties.insert(QStringLiteral("model"), QVariant::fromValue(model));
    }
    return properties;
}

void QmlNavigator::push(RoutePage page)
{
    QObject *model = nullptr;
    // page is taken by value, so releasing its model affects only this copy.
    const QVariantMap properties = prepare(page, model);
    qCDebug(lcFrame).noquote() << "Navigator: push" << page.screen;
    emit pushRequested(screenUrl(page.screen), properties, model);
}

void QmlNavigator::replace(RoutePage page)
{
    QObject *model = nullptr;
    const QVariantMap properties = prepare(page, model);
    qCDebug(lcFrame).noquote() << "Navigator: replace" << page.screen;
    emit replaceRequested(screenUrl(page.screen), properties, model);
}

void QmlNavigator::replaceAll(RoutePage page)
{
    QObject *model = nullptr;
    const QVariantMap properties = prepare(page, model);
    qCDebug(lcFrame).noquote() << "Navigator: replace all with" << page.screen;
    emit replaceAllRequested(screenUrl(page.screen), properties, model);
}

// m_depth is whatever setDepth last reported; at 0 or 1 no pop is requested.
void QmlNavigator::pop()
{
    // The first screen stays: there is nothing to go back to.
    if (m_depth > 1)
        emit popRequested();
}

void QmlNavigator::setDepth(int depth)
{
    // An unchanged depth emits nothing, so repeated reports from QML do not re-trigger bindings.
    if (depth == m_depth)
        return;
    m_depth = depth;
    emit depthChanged();
}

void QmlNavigator::adopt(QObject *item, QObject *model)
{
    if (!model)
        return;
    if (!item) {
        // The screen could not be created: its state goes with it.
        if (auto *notifier = qobject_cast<BaseModel *>(model))
            notifier->dispose();
        model->deleteLater();
        return;
    }
    // QObject emits destroyed before deleting its children, so the lambda disposes the model while
    // it is still alive, and it is then deleted as the item's child.
    model->setParent(item);
    if (auto *notifier = qobject_cast<BaseModel *>(model)) {
        connect(item, &QObject::destroyed, notifier, [notifier] {
            // The check avoids a second dispose when the model was already disposed elsewhere.
            if (!notifier->disposed())
                notifier->dispose();
        });
    }
}

}

namespace tovana {

// Only marks the item through ScreenPresence; its model goes with the item through the parenting
// set in adopt.
void QmlNavigator::leave(QObject *item)
{
    ScreenPresence::markGone(item);
}

}
