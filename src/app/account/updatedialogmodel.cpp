#include "account/updatedialogmodel.h"

namespace tovana {

namespace {
const QString kAndroidOnly = QStringLiteral("Chỉ hỗ trợ tải & cài APK trên Android.");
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
    return QStringLiteral("Phiên bản mới: ") + _versionName + QStringLiteral(" (") + QString::number(_versionCode)
        + u')';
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
    _canRetry = true;
    setErrorNote(kAndroidOnly);
}

void UpdateDialogModel::retry()
{
    if (_closed || !_canRetry)
        return;
    setErrorNote(QString());
    setErrorNote(kAndroidOnly);
}

void UpdateDialogModel::close()
{
    if (_closed)
        return;
    _closed = true;
    emit changed();
    emit finished();
}

}
