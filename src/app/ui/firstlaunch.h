#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <QCoroTask>

namespace tovana {

class AppModel;
class Navigator;

// State of the language screen: the options in display order and the one
// selected. Nothing is stored until the choice is confirmed.
class LanguageChoice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{code, name, secondLine}], in display order.
    Q_PROPERTY(QVariantList options READ options CONSTANT)
    Q_PROPERTY(QString selected READ selected WRITE select NOTIFY selectedChanged)

public:
    struct Option {
        const char *code;
        QString name;
        QString secondLine;
    };

    explicit LanguageChoice(QObject *parent = nullptr);

    static QList<Option> optionList();
    // The option the screen opens with: the chosen language when it is one
    // of the options, else Vietnamese.
    static QString initialSelection(const QString &chosenLocaleName);

    QVariantList options() const;
    QString selected() const { return m_selected; }
    // Unknown codes are ignored.
    void select(const QString &code);

    // Stores the language (the whole window switches at once) and replaces
    // the language screen with onboarding.
    Q_INVOKABLE void confirm();

    void setAppModel(AppModel *model) { m_appModel = model; }
    void setNavigator(Navigator *navigator) { m_navigator = navigator; }

signals:
    void selectedChanged();

private:
    AppModel *appModel() const;

    QString m_selected;
    AppModel *m_appModel = nullptr;
    Navigator *m_navigator = nullptr;
};

// The onboarding screen's two buttons: both remember that onboarding was
// passed and open sign-in.
class OnboardingFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit OnboardingFlow(QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    void setNavigator(Navigator *navigator) { m_navigator = navigator; }

    // Stores ONBOARDED, then navigates to sign-in; later calls do nothing.
    Q_INVOKABLE void finish();
    QCoro::Task<void> run();

signals:
    void busyChanged();

private:
    Navigator *m_navigator = nullptr;
    bool m_busy = false;
};

}
