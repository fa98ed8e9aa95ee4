#pragma once

#include "account/screenref.h"
#include "account/webmodel.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <optional>

namespace tovana {

class UpdateDialogModel;

// The check for a newer client on the panel ("app_update"), at most once per
// update-check interval, and the update dialog at most once per run.
// Process-wide: one instance behind instance().
class UpdateCheck : public QObject {
    Q_OBJECT

public:
    // The panel's current release for this client.
    struct Release {
        QString versionName;
        qint64 versionCode = 0;
        QString link;
    };

    static UpdateCheck &instance();

    // Returns at once when the dialog was shown in this run or the last check
    // is recent; otherwise asks the panel and, when the installed build is
    // older or its version text differs, shows the update dialog. Completes
    // when the dialog closed (or at once when none is shown); never fails.
    QCoro::Task<void> tryUpdateApp(ScreenRef screen);
    // Shows the dialog (dialogRequested) and completes when it closes.
    QCoro::Task<void> showUpdateDialog(ScreenRef screen, QString link, qint64 versionCode, QString versionName);

    // The entry of this client ("Unsupported Device") in an answer: a JSON
    // array, or its text. nullopt when there is none; throws when the answer
    // or the entry cannot be read.
    static std::optional<Release> releaseOf(const nlohmann::ordered_json &answer);
    // No dialog when the installed build is at least the panel's and the
    // version texts are equal; a dialog otherwise, also for a newer build
    // with another version text.
    static bool isUpdateNeeded(const QString &installedName, qint64 installedBuild, const Release &release);

    bool dialogShown() const { return _shown; }
    qint64 lastCheckMs() const { return _lastCheckMs; }
    // Back to the start of a run (tests).
    void reset();

signals:
    // The screen shows `dialog` until dialog->close(); the model is deleted
    // after that.
    void dialogRequested(tovana::UpdateDialogModel *dialog);

private:
    UpdateCheck() = default;

    bool _shown = false;
    qint64 _lastCheckMs = 0;
};

// UpdateCheck::instance().tryUpdateApp(screen).
QCoro::Task<void> tryUpdateApp(ScreenRef screen);

}
