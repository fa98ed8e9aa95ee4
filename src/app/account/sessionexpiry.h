#pragma once

#include "account/screenref.h"

#include <functional>

namespace tovana {

// What the home screen does when the panel refuses the session during a
// refresh: the toast "Đã Hết Đăng Nhập, Vui Lòng Đăng Nhập Lại !!", the
// signed-out flag stored, the connection taken down, and the sign-in screen
// as the only screen (toast and all that follows only while `screen` is
// still shown). Pass it as the
// `on403` of ApiHelper::getSubscribe.
std::function<void()> sessionExpiredHandler(ScreenRef screen);

}
