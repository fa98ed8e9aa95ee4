/*
 * Holds the update dialog's state for the view. download and retry only set a fixed translated
 * note, and close marks the model closed once and emits finished.
 */
#include "account/updatedialogmodel.h"

#include <QCoreApplication>

namespace tovana {

namespace {
// Only marked for translation here; it is translated at each use.
const char *const kAndroidOnly = QT_TRANSLATE_NOOP("Tovana", "Chỉ hỗ trợ tải & cài APK trên Android.");
}

UpdateDialogModel::UpdateDialogModel(QString link, qint64 versionCode, QString versionName, QObject *parent)
    : QObject(parent)
    , _link(std::move(link))
    , _versionCode(versionCode)
    , _versionName(std::move(versionName))
{
}

QString UpdateDialogModel::versionLine() const
{
    return QCoreApplication::translate("Tovana", "Phiên bản mới: ") + _versionName + QStringLiteral(" (")
        + QString::number(_versionCode) + u')';
}

void UpdateDialogModel::setErrorNote(const QString &note)
{
    _errorNote = note;
    emit changed();
}

void UpdateDialogModel::download()
{
    if (_closed)
        return;
    // Offering retry is tied to the first press of download.
    _canRetry = true;
    setErrorNote(QCoreApplication::translate("Tovana", kAndroidOnly));
}

void UpdateDialogModel::retry()
{
    if (_closed || !_canRetry)
        return;
    // Clearing first emits changed with an empty note, so the view sees the note disappear and
    // come back.
    setErrorNote(QString());
    setErrorNote(QCoreApplication::translate("Tovana", kAndroidOnly));
}

void UpdateDialogModel::close()
{
    // Repeated closes are ignored, so finished fires once.
    if (_closed)
        return;
    _closed = true;
    emit changed();
    emit finished();
}

}
