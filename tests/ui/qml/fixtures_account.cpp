// Test-only QML types of the subscription sheet, the update dialog and the
// administrator password dialog: singleton `AccountFixture`.
#include "fixtures.h"

#include "account/screenref.h"
#include "account/updatecheck.h"
#include "account/updatedialogmodel.h"
#include "engine/commandrunner.h"
#include "engine/macostunhelper.h"
#include "engine/platformtimings.h"
#include "engine/recordingcommandrunner.h"
#include "engine/taskcompletion.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "ui/qmlpasswordprompt.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaProperty>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSet>
#include <QtQml/qqml.h>

#include <QCoroSignal>

#include <memory>

namespace {

// `sudo -k -S -v` passes only for the right password; while `held`, every
// password check waits until release(). Everything else is recorded and
// answered by the recording runner. Nothing is ever run.
class CheckingRunner : public tovana::CommandRunner {
public:
    explicit CheckingRunner(QString rightPassword)
        : m_right(std::move(rightPassword))
    {
        m_recorder->addResponder([this](const tovana::RecordedCommand &command) -> std::optional<tovana::CommandResult> {
            if (command.commandLine() == QStringList{"/usr/bin/sudo", "-k", "-S", "-v"})
                return tovana::CommandResult::exited(command.standardInput == m_right.toUtf8() + '\n' ? 0 : 1, {},
                                                     "Sorry, try again.\n");
            return std::nullopt;
        });
    }

    QCoro::Task<tovana::CommandResult> run(tovana::CommandRequest request) override
    {
        if (held && !gate->isFinished()) {
            std::shared_ptr<tovana::TaskCompletion> waitFor = gate;
            co_await qCoro(waitFor.get(), &tovana::TaskCompletion::finished, std::chrono::seconds(10));
        }
        co_return co_await m_recorder->run(std::move(request));
    }
    std::unique_ptr<tovana::RunningProcess> start(tovana::CommandRequest request, OutputHandler out,
                                                  OutputHandler err) override
    {
        return m_recorder->start(std::move(request), std::move(out), std::move(err));
    }

    void hold()
    {
        held = true;
        gate = std::make_shared<tovana::TaskCompletion>();
    }
    void release()
    {
        held = false;
        gate->markFinished();
    }

    const tovana::RecordingCommandRunner &recorder() const { return *m_recorder; }

private:
    QString m_right;
    std::shared_ptr<tovana::RecordingCommandRunner> m_recorder = std::make_shared<tovana::RecordingCommandRunner>();
    bool held = false;
    std::shared_ptr<tovana::TaskCompletion> gate = std::make_shared<tovana::TaskCompletion>();
};

}

class AccountFixture : public QObject {
    Q_OBJECT
    // The password the stand-in `sudo -k -S -v` accepts.
    Q_PROPERTY(QString rightPassword READ rightPassword CONSTANT)
    // The answer of the last askPassword(): -1 while asking (or never asked), 0 false, 1 true.
    Q_PROPERTY(int passwordAnswer READ passwordAnswer NOTIFY passwordAnswerChanged)
    // The last requestUpdate() completed (its dialog was closed).
    Q_PROPERTY(bool updateDone READ updateDone NOTIFY updateDoneChanged)

public:
    using QObject::QObject;
    ~AccountFixture() override { uninstallTunHelper(); }

    QString rightPassword() const { return QStringLiteral("Right-One 42"); }
    int passwordAnswer() const { return m_passwordAnswer; }
    bool updateDone() const { return m_updateDone; }

    // A macOS TUN helper over the stand-in runner, asking through the
    // application root's PasswordPrompt; nothing kept from earlier runs.
    Q_INVOKABLE void installTunHelper()
    {
        endQuestion();
        tovana::PlatformTimings::set(tovana::PlatformTimings::immediate());
        m_runner = std::make_shared<CheckingRunner>(rightPassword());
        tovana::MacosTunHelper::Environment environment;
        environment.platform = tovana::HostPlatform::MacOS;
        environment.contentsDirectory = QStringLiteral("/Applications/Tovana.app/Contents");
        environment.tempDirectory = QStringLiteral("/tmp");
        environment.writeConfig = [](const QString &, const QByteArray &) { return true; };
        tovana::MacosTunHelper::setInstance(std::make_unique<tovana::MacosTunHelper>(m_runner, environment));
        tovana::MacosTunHelper::instance().setPasswordPrompt(tovana::QmlPasswordPrompt::current());
        m_passwordAnswer = -1;
        emit passwordAnswerChanged();
    }
    // Back to the process-wide helper of this machine (still asking through the root).
    Q_INVOKABLE void uninstallTunHelper()
    {
        if (!m_runner)
            return;
        endQuestion();
        tovana::MacosTunHelper::setInstance(nullptr);
        tovana::MacosTunHelper::instance().setPasswordPrompt(tovana::QmlPasswordPrompt::current());
        tovana::PlatformTimings::set(tovana::PlatformTimings{});
        m_runner.reset();
    }

    // Password checks wait from now on until releaseChecks().
    Q_INVOKABLE void holdChecks() { m_runner->hold(); }
    Q_INVOKABLE void releaseChecks() { m_runner->release(); }

    // What startTun and stopTun ask first: a password, from the dialog when none is kept.
    Q_INVOKABLE void askPassword()
    {
        m_passwordAnswer = -1;
        emit passwordAnswerChanged();
        m_asking = true;
        QPointer<AccountFixture> self(this);
        [](QPointer<AccountFixture> self) -> QCoro::Task<void> {
            const bool accepted = co_await tovana::MacosTunHelper::instance()._requestSudoPassword();
            if (self) {
                self->m_asking = false;
                self->m_passwordAnswer = accepted ? 1 : 0;
                emit self->passwordAnswerChanged();
            }
        }(self);
    }

    Q_INVOKABLE int passwordChecks() const
    {
        int checks = 0;
        for (const auto &line : m_runner->recorder().commandLines())
            checks += line == QStringList{"/usr/bin/sudo", "-k", "-S", "-v"};
        return checks;
    }
    Q_INVOKABLE bool helperHasPassword() const { return tovana::MacosTunHelper::instance().hasPassword(); }
    Q_INVOKABLE bool helperVerified() const { return tovana::MacosTunHelper::instance().sudoVerified(); }
    Q_INVOKABLE QString storedPassword() const
    {
        return tovana::CacheUtil::getString(QString::fromLatin1(tovana::Keys::MAC_SUDO_PWD)).value_or(QString());
    }
    // Every program and argument the runner saw (standard input excluded).
    Q_INVOKABLE QStringList commandWords() const
    {
        QStringList words;
        for (const auto &line : m_runner->recorder().commandLines())
            words += line;
        return words;
    }

    // "Type.objectName.property" of every readable text property under
    // `root` (objects, items, popups' content) that contains `text`.
    Q_INVOKABLE QStringList propertiesHolding(QObject *root, const QString &text) const
    {
        QStringList found;
        QSet<const QObject *> seen;
        collect(root, text, seen, found);
        return found;
    }

    // Asks UpdateCheck for the dialog of a newer release, as the update
    // check does; returns the dialog's model. updateDone turns true once
    // the dialog was closed.
    Q_INVOKABLE QObject *requestUpdate(const QString &link, qint64 versionCode, const QString &versionName)
    {
        m_updateDone = false;
        emit updateDoneChanged();
        QPointer<tovana::UpdateDialogModel> model;
        const auto hook = connect(&tovana::UpdateCheck::instance(), &tovana::UpdateCheck::dialogRequested, this,
                                  [&model](tovana::UpdateDialogModel *dialog) { model = dialog; });
        QPointer<AccountFixture> self(this);
        [](QPointer<AccountFixture> self, QString link, qint64 code, QString name) -> QCoro::Task<void> {
            co_await tovana::UpdateCheck::instance().showUpdateDialog(tovana::ScreenRef(self.data()), link, code, name);
            if (self) {
                self->m_updateDone = true;
                emit self->updateDoneChanged();
            }
        }(self, link, versionCode, versionName);
        disconnect(hook);
        if (model)
            QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
        return model.data();
    }

signals:
    void passwordAnswerChanged();
    void updateDoneChanged();

private:
    // A question still open (a test that left the dialog shown) ends without
    // an answer, and its helper finishes with it, before the helper goes.
    void endQuestion()
    {
        if (!m_runner)
            return;
        m_runner->release();
        if (tovana::QmlPasswordPrompt *prompt = tovana::QmlPasswordPrompt::current())
            prompt->dismiss();
        QDeadlineTimer deadline(5000);
        while (m_asking && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }

    static void collect(const QObject *object, const QString &text, QSet<const QObject *> &seen, QStringList &found)
    {
        if (!object || seen.contains(object))
            return;
        seen.insert(object);
        const QMetaObject *meta = object->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (!property.isReadable() || property.metaType().id() != QMetaType::QString)
                continue;
            if (property.read(object).toString().contains(text))
                found << QStringLiteral("%1.%2.%3").arg(QString::fromLatin1(meta->className()), object->objectName(),
                                                        QString::fromLatin1(property.name()));
        }
        for (const QObject *child : object->children())
            collect(child, text, seen, found);
        if (const auto *item = qobject_cast<const QQuickItem *>(object)) {
            for (const QQuickItem *child : item->childItems())
                collect(child, text, seen, found);
        }
        // A popup's items live under the window's overlay.
        for (const char *name : {"contentItem", "background"}) {
            const int index = meta->indexOfProperty(name);
            if (index >= 0)
                collect(meta->property(index).read(object).value<QObject *>(), text, seen, found);
        }
    }

    std::shared_ptr<CheckingRunner> m_runner;
    int m_passwordAnswer = -1;
    bool m_asking = false;
    bool m_updateDone = false;
};

void registerAccountFixtures()
{
    qmlRegisterSingletonType<AccountFixture>("Tovana", 1, 0, "AccountFixture",
                                             [](QQmlEngine *, QJSEngine *) -> QObject * { return new AccountFixture; });
}

#include "fixtures_account.moc"
