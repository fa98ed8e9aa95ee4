/*
 * Adapts the Toaster interface to the root's QML toast. showToast() maps ToastType to Kind,
 * resolves the line limit, masks the text and signals the view. show() is the QML entry point that
 * maps Kind back and fills in defaults.
 */
#include "ui/qmltoaster.h"

#include "storage/logmask.h"

namespace tovana {

QmlToaster::QmlToaster(QObject *parent)
    : QObject(parent)
{
}

void QmlToaster::showToast(const QString &text, ToastType type, std::chrono::milliseconds duration,
                           std::optional<int> maxLines)
{
    // Any ToastType other than err or success becomes Info.
    const Kind kind = type == ToastType::err ? Err : type == ToastType::success ? Success : Info;
    const int lines = maxLines.value_or(kind == Err ? 3 : 1);
    // A new toast first clears the one on screen, so it replaces it.
    emit dismissRequested();
    // Whatever a toast quotes (a server's words, a path, a link) is masked
    // as the log masks it.
    emit showRequested(LogMask::apply(text), kind, int(duration.count()), lines);
}

void QmlToaster::dismiss()
{
    emit dismissRequested();
}

void QmlToaster::show(const QString &text, Kind kind, int durationMs, int maxLines)
{
    const ToastType type = kind == Err ? ToastType::err : kind == Success ? ToastType::success : ToastType::info;
    // Example: show(text, Err, 0, 0) gives 3000 ms and, through showToast(), 3 lines.
    showToast(text, type, std::chrono::milliseconds(durationMs > 0 ? durationMs : 3000),
              maxLines > 0 ? std::optional<int>(maxLines) : std::nullopt);
}

}
