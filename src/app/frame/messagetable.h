#pragma once

// The message catalogue: one row per key with its texts in "en", "vi" and
// "zh_CN". A null Chinese text means the "zh_CN" catalogue has no such entry.
// The English text is also the accessor's default. Rows are in key order.
//
// X(key, english, vietnamese, chinese)
#define TOVANA_MESSAGE_TABLE(X) \
    X(about, "About", "Giới thiệu", "关于") \
    X(account, "Account", "Tài khoản", "账户") \
    X(accountAndSetting, "Account & Settings", "Tài khoản & Cài đặt", "账户与设置") \
    X(accountTitle, "My Account", "Tài khoản của tôi", "我的账户") \
    X(appColor, "App Color", "Màu ứng dụng", "应用颜色") \
    X(appColorMsg, "Choose the main color of the app", "Chọn màu chủ đạo của ứng dụng", "选择应用的主色调") \
    X(appTheme, "App Theme", "Giao diện ứng dụng", "应用主题") \
    X(appThemeMsg, "Choose light, dark or follow the system", "Chọn sáng, tối hoặc theo hệ thống", "选择浅色、深色或跟随系统") \
    X(autoDomainIP, "Auto Domain & IP Routing", "Tự động định tuyến tên miền & IP", "自动域名与 IP 路由") \
    X(autoDomainIPSummary, "Reach local domains and IPs directly, not through the VPN", "Truy cập trực tiếp tên miền và IP trong nước, không qua VPN", "本地域名和 IP 直连，不经过 VPN") \
    X(autoUpdateServer, "Auto Update Servers", "Tự động cập nhật máy chủ", "自动更新服务器") \
    X(autoUpdateServerSummary, "Refresh the server list automatically", "Tự động làm mới danh sách máy chủ", "自动刷新服务器列表") \
    X(automatic, "Automatic", "Tự động", "自动") \
    X(button3, "Get Started", "Bắt đầu", "开始使用") \
    X(button3Content, "Start using Tovana now", "Bắt đầu sử dụng Tovana ngay", "立即开始使用 Tovana") \
    X(checking, "Checking...", "Đang kiểm tra...", "正在检查...") \
    X(clickToMore, "Tap to see more", "Nhấn để xem thêm", "点击查看更多") \
    X(clickToUpdate, "Tap to update", "Nhấn để cập nhật", "点击更新") \
    X(close, "Close", "Đóng", "关闭") \
    X(confirmDeleteAccount1, "Are you sure you want to delete your account?", "Bạn có chắc muốn xóa tài khoản?", "您确定要删除账户吗？") \
    X(confirmDeleteAccount2, "All your data will be removed and cannot be recovered.", "Toàn bộ dữ liệu của bạn sẽ bị xóa và không thể khôi phục.", "您的所有数据将被删除且无法恢复。") \
    X(connect, "Connect", "Kết nối", "连接") \
    X(connected, "Connected", "Đã Kết Nối", "已连接") \
    X(connecting, "Connecting...", "Đang kết nối...", "正在连接...") \
    X(contactSupport, "Contact Support", "Liên hệ hỗ trợ", "联系客服") \
    X(contactUs, "Contact Us", "Liên hệ với chúng tôi", "联系我们") \
    X(content1, "Protect your privacy on every network", "Bảo vệ quyền riêng tư trên mọi mạng", "在任何网络上保护您的隐私") \
    X(content2, "Fast servers around the world", "Máy chủ tốc độ cao khắp thế giới", "遍布全球的高速服务器") \
    X(content3, "Connect with a single tap", "Kết nối chỉ với một chạm", "一键连接") \
    X(continueDeleteAccount, "Continue deleting the account", "Tiếp tục xóa tài khoản", "继续删除账户") \
    X(continueTitle, "Continue", "Tiếp tục", "继续") \
    X(coreRefused, "The connection could not start: the server's configuration was refused", "Không thể kết nối: cấu hình của máy chủ bị từ chối", "无法连接：服务器配置被拒绝") \
    X(createAccount, "Create Account", "Tạo tài khoản", "创建账户") \
    X(dashboard, "Dashboard", "Bảng điều khiển", "仪表盘") \
    X(dataServerInvalid, "Server data is invalid", "Dữ liệu máy chủ không hợp lệ", "服务器数据无效") \
    X(deleteAccount, "Delete Account", "Xóa tài khoản", "删除账户") \
    X(deleteAccountConfirm, "Confirm account deletion", "Xác nhận xóa tài khoản", "确认删除账户") \
    X(deleteAccountSummary, "Permanently delete your account and its data", "Xóa vĩnh viễn tài khoản và dữ liệu của bạn", "永久删除您的账户及其数据") \
    X(details, "Details", "Chi tiết", "详情") \
    X(disconnect, "Disconnect", "Ngắt kết nối", "断开连接") \
    X(disconnected, "Disconnected", "Đã ngắt kết nối", "已断开") \
    X(disconnecting, "Disconnecting...", "Đang ngắt kết nối...", "正在断开...") \
    X(dnsCustom, "Custom DNS", "DNS tùy chỉnh", nullptr) \
    X(dnsCustomMsg, "Choose the DNS servers used while connected", "Chọn máy chủ DNS dùng khi kết nối", nullptr) \
    X(dnsCustomTitle, "DNS Settings", "Cài đặt DNS", nullptr) \
    X(donHaveAccount, "Don't have an account?", "Chưa có tài khoản?", "还没有账户？") \
    X(done, "Done", "Xong", "完成") \
    X(download, "Download", "Tải xuống", "下载") \
    X(enableSocks5IOSLocal, "Enable local SOCKS5", "Bật SOCKS5 cục bộ", "启用本地 SOCKS5") \
    X(enableSocks5IOSLocalSummary, "Let other apps on this device use the local SOCKS5 proxy", "Cho phép ứng dụng khác trên thiết bị dùng proxy SOCKS5 cục bộ", "允许本设备上的其他应用使用本地 SOCKS5 代理") \
    X(error, "Error", "Lỗi", "错误") \
    X(errorGettingStatus, "Could not get the connection status", "Không lấy được trạng thái kết nối", "无法获取连接状态") \
    X(errorStart, "Could not start the VPN", "Không thể khởi động VPN", "无法启动 VPN") \
    X(expire, "Expires", "Hết hạn", "到期") \
    X(expired, "Expired", "Đã hết hạn", "已过期") \
    X(forgotPass, "Forgot password?", "Quên mật khẩu?", "忘记密码？") \
    X(getInfoSubs, "Getting subscription info...", "Đang lấy thông tin gói...", "正在获取订阅信息...") \
    X(getting, "Getting...", "Đang lấy...", "正在获取...") \
    X(gettingConnectionStatus, "Getting connection status...", "Đang lấy trạng thái kết nối...", "正在获取连接状态...") \
    X(gettingServer, "Getting Server...", "Đang Lấy Máy Chủ...", "正在获取服务器...") \
    X(gettingSubs, "Getting subscription...", "Đang lấy gói đăng ký...", "正在获取订阅...") \
    X(hasProb, "Having a problem?", "Gặp sự cố?", "遇到问题？") \
    X(hide, "Hide", "Ẩn", "隐藏") \
    X(home, "Home", "Trang chủ", "首页") \
    X(info, "Information", "Thông tin", "信息") \
    X(infoSubs, "Subscription Info", "Thông tin gói", "订阅信息") \
    X(infoSubsMsg, "Your plan, expiry date and traffic", "Gói, ngày hết hạn và dung lượng của bạn", "您的套餐、到期时间和流量") \
    X(inputMail, "Please input email", "Vui lòng nhập email", "请输入邮箱") \
    X(inputPass, "Please input password", "Vui lòng nhập mật khẩu", "请输入密码") \
    X(killSwitch, "Block Internet when the VPN drops", "Chặn Internet khi VPN mất kết nối", "VPN 断开时阻止上网") \
    X(killSwitchSummary, "XrayTun: blocked until you reconnect or quit", "XrayTun: chặn đến khi kết nối lại hoặc thoát", "XrayTun：在重新连接或退出前保持阻止") \
    X(healthUnstable, "Unstable connection: traffic is slow or dropping", "Kết nối không ổn định: lưu lượng chậm hoặc gián đoạn", "连接不稳定：流量缓慢或时断时续") \
    X(healthNoTraffic, "No traffic is getting through the server", "Không có lưu lượng đi qua máy chủ", "没有流量通过服务器") \
    X(autoFailover, "Switch servers when the connection fails", "Tự động chuyển máy chủ khi mất kết nối", "连接中断时自动切换服务器") \
    X(autoFailoverSummary, "Once per outage, to the fastest reachable server", "Mỗi sự cố một lần, sang máy chủ nhanh nhất còn kết nối được", "每次中断一次，切换到最快的可用服务器") \
    X(failoverAction, "Switch to the fastest server", "Chuyển sang máy chủ nhanh nhất", "切换到最快的服务器") \
    X(failedOverTo, "Switched to %1", "Đã chuyển sang %1", "已切换到 %1") \
    X(failoverNone, "No other server can be reached", "Không có máy chủ nào khác kết nối được", "无法连接其他服务器") \
    X(language, "Language", "Ngôn ngữ", "语言") \
    X(lifetime, "Lifetime", "Trọn đời", "永久") \
    X(loading, "Loading", "Đang Tải", "加载中") \
    X(logging, "Signing in...", "Đang đăng nhập...", "正在登录...") \
    X(login, "Login", "Đăng nhập", "登录") \
    X(loginAt, "Signed in at", "Đăng nhập lúc", "登录时间") \
    X(loginFailed, "Login Failed", "Đăng Nhập Thất Bại", "登录失败") \
    X(loginLong, "Sign in to your account", "Đăng nhập vào tài khoản của bạn", "登录您的账户") \
    X(loginMissingData, "Please enter your email and password", "Vui lòng nhập email và mật khẩu", "请输入邮箱和密码") \
    X(loginPage, "Sign In", "Đăng nhập", "登录页面") \
    X(loginSuccess, "Login Successfully", "Đăng Nhập Thành Công", "登录成功") \
    X(loginTitle, "Welcome back", "Chào mừng trở lại", "欢迎回来") \
    X(loginWebsite, "Sign in on the website", "Đăng nhập trên trang web", "在网站上登录") \
    X(logout, "Logout", "Đăng xuất", "退出登录") \
    X(logoutSuccess, "Logout Successfully !!", "Đăng Xuất Thành Công!!", "登出成功！") \
    X(logoutSummary, "Sign out of this device", "Đăng xuất khỏi thiết bị này", "在此设备上退出登录") \
    X(networkDefault, "Default network", "Mạng mặc định", "默认网络") \
    X(networks, "Networks", "Mạng", "网络") \
    X(next, "Next", "Tiếp", "下一步") \
    X(noAccountGoToWeb, "No account yet? Register on our website", "Chưa có tài khoản? Đăng ký trên trang web", "还没有账户？请在网站注册") \
    X(noInfo, "No information", "Không có thông tin", "暂无信息") \
    X(noServer, "No Server Available, Login Account First !!", "Không Có Máy Chủ, Vui Lòng Đăng Nhập Trước!!", "没有可用服务器，请先登录！") \
    X(noServerSelected, "No server selected", "Chưa chọn máy chủ", "未选择服务器") \
    X(noSubs, "No subscription", "Chưa có gói đăng ký", "暂无订阅") \
    X(notification, "Notification", "Thông báo", "通知") \
    X(ok, "OK", "OK", "确定") \
    X(password, "Password", "Mật khẩu", "密码") \
    X(permissionDenied, "Permission denied", "Không có quyền truy cập", "权限被拒绝") \
    X(pickColor, "Pick a color", "Chọn màu", "选择颜色") \
    X(preferences, "Preferences", "Tùy chọn", "偏好设置") \
    X(redirect, "Redirecting...", "Đang chuyển hướng...", "正在跳转...") \
    X(refresh, "Refresh", "Làm mới", "刷新") \
    X(reload, "Reload", "Tải lại", "重新加载") \
    X(requiredPass, "Password must be at least 8 characters long", "Mật khẩu phải có ít nhất 8 ký tự", "密码至少需8个字符") \
    X(requiredSelectServer, "Please select a server first", "Vui lòng chọn máy chủ trước", "请先选择服务器") \
    X(reset, "Reset", "Đặt lại", "重置") \
    X(resetVPNProfile, "Reset VPN profile", "Đặt lại cấu hình VPN", "重置 VPN 配置") \
    X(selectedNetwork, "Selected network", "Mạng đã chọn", "已选网络") \
    X(selectedServer, "Selected server", "Máy chủ đã chọn", "已选服务器") \
    X(selection, "Selection", "Lựa chọn", "选择") \
    X(servers, "Servers", "Máy chủ", "服务器") \
    X(settingsTitle, "Settings", "Cài đặt", "设置") \
    X(shareWifi, "Share over Wi-Fi", "Chia sẻ qua Wi-Fi", "通过 Wi-Fi 共享") \
    X(shareWifiSummary, "Let devices on the same Wi-Fi use this connection", "Cho thiết bị cùng mạng Wi-Fi dùng kết nối này", "允许同一 Wi-Fi 下的设备使用此连接") \
    X(skip, "Skip", "Bỏ qua", "跳过") \
    X(startApp, "Get Started", "Bắt đầu", "开始") \
    X(startAppSlogan, "Smooth, stable and fast", "Mượt mà, ổn định và nhanh", "流畅、稳定、快速") \
    X(startAppTerm, "By continuing you agree to the Terms & Privacy Policy", "Tiếp tục nghĩa là bạn đồng ý với Điều khoản & Chính sách quyền riêng tư", "继续即表示您同意服务条款和隐私政策") \
    X(stopped, "Stopped", "Đã dừng", "已停止") \
    X(subscriptionName, "Subscription name", "Tên gói", "订阅名称") \
    X(subscriptions, "Subscriptions", "Gói đăng ký", "订阅") \
    X(tapToConnect, "Tap to connect", "Nhấn để kết nối", "点击连接") \
    X(themeAuto, "System", "Theo hệ thống", "跟随系统") \
    X(themeChanged, "Theme changed", "Đã đổi giao diện", "主题已更改") \
    X(themeDark, "Dark", "Tối", "深色") \
    X(themeLight, "Light", "Sáng", "浅色") \
    X(title1, "Private", "Riêng tư", "私密") \
    X(title2, "Fast", "Nhanh chóng", "快速") \
    X(title3, "Simple", "Đơn giản", "简单") \
    X(uAreConnected, "You are connected", "Bạn đã được kết nối", "您已连接") \
    X(uAreDisconnected, "You are disconnected", "Bạn đã ngắt kết nối", "您已断开连接") \
    X(unlimited, "Unlimited", "Không giới hạn", "无限制") \
    X(update, "Update", "Cập nhật", "更新") \
    X(updateAt, "Updated at", "Cập nhật lúc", "更新时间") \
    X(updateServer, "Update Servers", "Cập nhật máy chủ", "更新服务器") \
    X(updateServerFailed, "Update Server Failed", "Cập Nhật Máy Chủ Thất Bại", "服务器更新失败") \
    X(updateServerSuccess, "Update Server Successfully !!", "Cập Nhật Máy Chủ Thành Công!!", "服务器更新成功！") \
    X(updateSubsInfoFailed, "Could not update subscription info", "Cập nhật thông tin gói thất bại", "订阅信息更新失败") \
    X(updateSubsInfoSuccess, "Subscription info updated", "Cập nhật thông tin gói thành công", "订阅信息更新成功") \
    X(upload, "Upload", "Tải lên", "上传") \
    X(version, "Version", "Phiên bản", "版本") \
    X(vpnConnecting, "VPN is connecting...", "VPN đang kết nối...", "VPN 正在连接...") \
    X(vpnDisconnecting, "VPN is disconnecting...", "VPN đang ngắt kết nối...", "VPN 正在断开...")
