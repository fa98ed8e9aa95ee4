/*
 * Builds the callback the home screen runs when the panel refuses its session. The stored login
 * flag is cleared in every case, while the toast and the return to sign-in happen only if the
 * screen is still shown.
 */
#include "account/sessionexpiry.h"

#include "frame/application.h"
#include "frame/navigatorutil.h"
#include "frame/sessionend.h"
#include "frame/toaster.h"
#include "storage/webhelper.h"

#include <QCoreApplication>

namespace tovana {

std::function<void()> sessionExpiredHandler(ScreenRef screen)
{
    // The ScreenRef is captured by copy, so the callback checks the screen's presence instead of
    // holding the screen itself.
    return [screen] {
        // The store changes memory at once; the write completes on its own.
        WebHelper::setLogin(false);
        if (!screen.isShown())
            return;
        if (Toaster *toaster = Application::toaster())
            toaster->showToast(QCoreApplication::translate("Tovana", "Đã Hết Đăng Nhập, Vui Lòng Đăng Nhập Lại !!"));
        // The navigator is passed as a getter rather than as a value.
        SessionEnd::closeThenSignIn([] { return Application::navigator(); });
    };
}

}
