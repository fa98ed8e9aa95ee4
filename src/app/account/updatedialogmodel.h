#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace tovana {

// The update dialog's state. The dialog is modal and offers no download on
// this platform: "Tải APK" only shows the note that downloads are for
// Android, and "Thử lại" shows it afresh.
class UpdateDialogModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString link READ link CONSTANT)
    Q_PROPERTY(qint64 versionCode READ versionCode CONSTANT)
    Q_PROPERTY(QString versionName READ versionName CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    // "Phiên bản mới: NAME (CODE)"
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    // "Chưa tải"
    Q_PROPERTY(QString downloadState READ downloadState NOTIFY changed)
    // 0 to 1; stays 0.
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    // "Đã tải: 0 B"
    Q_PROPERTY(QString downloadedText READ downloadedText NOTIFY changed)
    // The red note under the status, "" when none.
    Q_PROPERTY(QString errorNote READ errorNote NOTIFY changed)
    // "Thử lại" is offered once the note was shown.
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY changed)
    Q_PROPERTY(bool closed READ isClosed NOTIFY changed)

public:
    UpdateDialogModel(QString link, qint64 versionCode, QString versionName, QObject *parent = nullptr);

    QString link() const { return _link; }
    qint64 versionCode() const { return _versionCode; }
    QString versionName() const { return _versionName; }
    QString title() const { return QCoreApplication::translate("Tovana", "Cập nhật ứng dụng"); }
    QString versionLine() const;
    QString hint() const { return QCoreApplication::translate("Tovana", "Tải file APK và cài đặt trực tiếp."); }
    QString downloadState() const { return QCoreApplication::translate("Tovana", "Chưa tải"); }
    double progress() const { return 0.0; }
    QString downloadedText() const { return QCoreApplication::translate("Tovana", "Đã tải: 0 B"); }
    QString errorNote() const { return _errorNote; }
    bool canRetry() const { return _canRetry; }
    bool isClosed() const { return _closed; }

    // "Tải APK": nothing is downloaded and the link is not opened.
    Q_INVOKABLE void download();
    // "Thử lại": the note is cleared and shown again.
    Q_INVOKABLE void retry();
    // "Đóng" or the close button.
    Q_INVOKABLE void close();

signals:
    void changed();
    void finished();

private:
    void setErrorNote(const QString &note);

    QString _link;
    qint64 _versionCode;
    QString _versionName;
    QString _errorNote;
    bool _canRetry = false;
    bool _closed = false;
};

}
