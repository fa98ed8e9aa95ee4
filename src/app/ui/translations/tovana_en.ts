<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="vi">
<context>
    <name>AboutPage</name>
    <message>
        <source>Quay lại</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Thông tin ứng dụng</source>
        <translation>About</translation>
    </message>
    <message>
        <source>LIÊN HỆ &amp; HỖ TRỢ</source>
        <translation>CONTACT &amp; SUPPORT</translation>
    </message>
    <message>
        <source>Hỗ trợ kỹ thuật</source>
        <translation>Technical support</translation>
    </message>
    <message>
        <source>Website</source>
        <translation>Website</translation>
    </message>
</context>
<context>
    <name>AdminContactSheet</name>
    <message>
        <source>Hỗ trợ 24/7</source>
        <translation>24/7 support</translation>
    </message>
    <message>
        <source>Đội hỗ trợ phản hồi trong vòng 15 phút, kể cả cuối tuần.</source>
        <translation>Our support team replies within 15 minutes, weekends included.</translation>
    </message>
</context>
<context>
    <name>AuthField</name>
    <message>
        <source>Hiện mật khẩu</source>
        <translation>Show password</translation>
    </message>
    <message>
        <source>Ẩn mật khẩu</source>
        <translation>Hide password</translation>
    </message>
</context>
<context>
    <name>AuthForgotExactV2Page</name>
    <message>
        <source>Lấy lại mật khẩu</source>
        <translation>Reset password</translation>
    </message>
    <message>
        <source>Quay lại đăng nhập</source>
        <translation>Back to sign in</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Vui lòng nhập email</source>
        <translation>Enter your email</translation>
    </message>
    <message>
        <source>Mã xác minh</source>
        <translation>Verification code</translation>
    </message>
    <message>
        <source>Vui lòng nhập mã xác minh</source>
        <translation>Enter the verification code</translation>
    </message>
    <message>
        <source>Mật khẩu</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Vui lòng nhập mật khẩu</source>
        <translation>Enter a new password</translation>
    </message>
    <message>
        <source>Xác nhận mật khẩu</source>
        <translation>Confirm password</translation>
    </message>
    <message>
        <source>Vui lòng xác nhận mật khẩu</source>
        <translation>Re-enter your password</translation>
    </message>
    <message>
        <source>XÁC NHẬN</source>
        <translation>CONFIRM</translation>
    </message>
</context>
<context>
    <name>AuthLoginExactV2Page</name>
    <message>
        <source>Welcome!</source>
        <translation>Welcome!</translation>
    </message>
    <message>
        <source>Đăng nhập để khám phá thế giới của bạn.</source>
        <translation>Sign in to explore your world.</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Mật khẩu</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Quên mật khẩu?</source>
        <translation>Forgot password?</translation>
    </message>
    <message>
        <source>ĐĂNG NHẬP</source>
        <translation>SIGN IN</translation>
    </message>
    <message>
        <source>Chưa có tài khoản? </source>
        <translation>Don&apos;t have an account? </translation>
    </message>
    <message>
        <source>Đăng ký</source>
        <translation>Sign up</translation>
    </message>
</context>
<context>
    <name>AuthRegisterExactV2Page</name>
    <message>
        <source>Đăng ký tài khoản</source>
        <translation>Create an account</translation>
    </message>
    <message>
        <source>Đã có tài khoản? </source>
        <translation>Already have an account? </translation>
    </message>
    <message>
        <source>Đăng nhập ngay</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Vui lòng nhập email</source>
        <translation>Enter your email</translation>
    </message>
    <message>
        <source>Mật khẩu</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Vui lòng nhập mật khẩu</source>
        <translation>Choose a password</translation>
    </message>
    <message>
        <source>Xác nhận mật khẩu</source>
        <translation>Confirm password</translation>
    </message>
    <message>
        <source>Vui lòng xác nhận mật khẩu</source>
        <translation>Re-enter your password</translation>
    </message>
    <message>
        <source>Mã mời</source>
        <translation>Invite code</translation>
    </message>
    <message>
        <source>Vui lòng nhập mã mời (không bắt buộc)</source>
        <translation>Enter an invite code (optional)</translation>
    </message>
    <message>
        <source>Tôi đã đọc và đồng ý </source>
        <translation>I have read and agree to the </translation>
    </message>
    <message>
        <source>Điều khoản dịch vụ</source>
        <translation>Terms of Service</translation>
    </message>
    <message>
        <source>ĐĂNG KÝ</source>
        <translation>SIGN UP</translation>
    </message>
</context>
<context>
    <name>BusyArc</name>
    <message>
        <source>Đang xử lý</source>
        <translation>Working</translation>
    </message>
</context>
<context>
    <name>DialogSwitchPackage</name>
    <message>
        <source>Đổi gói dịch vụ</source>
        <translation>Change plan</translation>
    </message>
    <message>
        <source>Gói đang dùng quyết định danh sách máy chủ khả dụng.</source>
        <translation>Your current plan decides which servers are available.</translation>
    </message>
</context>
<context>
    <name>DnsSelectorDialog</name>
    <message>
        <source>Chọn DNS</source>
        <translation>Choose DNS</translation>
    </message>
</context>
<context>
    <name>HomeDeviceFooter</name>
    <message>
        <source>Sao chép Device ID</source>
        <translation>Copy device ID</translation>
    </message>
    <message>
        <source>Tovana không lưu nhật ký hoạt động</source>
        <translation>Tovana keeps no activity logs</translation>
    </message>
</context>
<context>
    <name>HomeExPage</name>
    <message>
        <source>Cài đặt</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Ngắt kết nối</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Kết nối</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Đổi</source>
        <translation>Change</translation>
    </message>
</context>
<context>
    <name>HomeStatStrip</name>
    <message>
        <source>THỜI GIAN</source>
        <translation>TIME</translation>
    </message>
    <message>
        <source>TẢI XUỐNG</source>
        <translation>DOWNLOAD</translation>
    </message>
    <message>
        <source>TẢI LÊN</source>
        <translation>UPLOAD</translation>
    </message>
</context>
<context>
    <name>HotlineSheet</name>
    <message>
        <source>Chọn số hotline</source>
        <translation>Choose a hotline</translation>
    </message>
    <message>
        <source>Gọi %1</source>
        <translation>Call %1</translation>
    </message>
</context>
<context>
    <name>LanguageSelectPage</name>
    <message>
        <source>Chọn ngôn ngữ</source>
        <translation>Select language</translation>
    </message>
    <message>
        <source>Tiếp tục</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Có thể đổi lại trong phần Cài đặt</source>
        <translation>You can change this later in Settings</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Tovana</source>
        <translation>Tovana</translation>
    </message>
    <message>
        <source>About Tovana</source>
        <translation>About Tovana</translation>
    </message>
    <message>
        <source>Quit Tovana</source>
        <translation>Quit Tovana</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Close Window</translation>
    </message>
</context>
<context>
    <name>PlaceholderPage</name>
    <message>
        <source>Quay lại</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>ServerListPage</name>
    <message>
        <source>Quay lại</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Sắp xếp theo độ trễ</source>
        <translation>Sort by latency</translation>
    </message>
    <message>
        <source>Đo lại</source>
        <translation>Retest</translation>
    </message>
    <message>
        <source>Đo lại (đang đo)</source>
        <translation>Retest (testing)</translation>
    </message>
    <message>
        <source>Đang tải danh sách máy chủ</source>
        <translation>Loading the server list</translation>
    </message>
    <message>
        <source>Tải lại danh sách máy chủ</source>
        <translation>Reload the server list</translation>
    </message>
</context>
<context>
    <name>SettingExPage</name>
    <message>
        <source>Quay lại</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Tài khoản</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>PREMIUM</source>
        <translation>PREMIUM</translation>
    </message>
    <message>
        <source>DUNG LƯỢNG</source>
        <translation>DATA</translation>
    </message>
    <message>
        <source>ĐÃ DÙNG</source>
        <translation>USED</translation>
    </message>
    <message>
        <source>HẠN (NGÀY)</source>
        <translation>DAYS LEFT</translation>
    </message>
    <message>
        <source>GÓI DỊCH VỤ</source>
        <translation>PLAN</translation>
    </message>
    <message>
        <source>Đổi gói dịch vụ</source>
        <translation>Change plan</translation>
    </message>
    <message>
        <source>ỨNG DỤNG</source>
        <translation>APP</translation>
    </message>
    <message>
        <source>Giao diện</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Sáng</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Tối</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Ngôn ngữ</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Tự động kết nối</source>
        <translation>Auto-connect</translation>
    </message>
    <message>
        <source>Chạy nền khi đóng cửa sổ</source>
        <translation>Keep running when closed</translation>
    </message>
    <message>
        <source>Giữ Tovana trong khay hệ thống; chọn Thoát ở khay để đóng hẳn</source>
        <translation>Keeps Tovana in the system tray; choose Quit in the tray to exit</translation>
    </message>
    <message>
        <source>Khởi động cùng hệ thống</source>
        <translation>Launch at startup</translation>
    </message>
    <message>
        <source>Mở Tovana khi đăng nhập vào máy</source>
        <translation>Opens Tovana when you log in</translation>
    </message>
    <message>
        <source>Khởi động ẩn trong khay</source>
        <translation>Start hidden in the tray</translation>
    </message>
    <message>
        <source>Không mở cửa sổ; Tovana chờ trong khay hệ thống</source>
        <translation>No window opens; Tovana waits in the system tray</translation>
    </message>
    <message>
        <source>Tối Ưu Tuyến Đường</source>
        <translation>Optimize routing</translation>
    </message>
    <message>
        <source>Domain Nga trong danh sách đi trực tiếp</source>
        <translation>Listed Russian domains connect directly</translation>
    </message>
    <message>
        <source>Load Balancing</source>
        <translation>Load Balancing</translation>
    </message>
    <message>
        <source>Tự chọn máy chủ khả dụng có ping thấp nhất</source>
        <translation>Picks the available server with the lowest ping</translation>
    </message>
    <message>
        <source>Tự động cập nhật</source>
        <translation>Auto-update</translation>
    </message>
    <message>
        <source>Chu kỳ</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>Chu kỳ (phút)</source>
        <translation>Interval (minutes)</translation>
    </message>
    <message>
        <source>phút</source>
        <translation>min</translation>
    </message>
    <message>
        <source>Kiểm tra kết nối</source>
        <translation>Connection test</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Kết nối</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Nhập lại mật khẩu sudo</source>
        <translation>Re-enter sudo password</translation>
    </message>
    <message>
        <source>Hỗ trợ kỹ thuật &amp; phản hồi.</source>
        <translation>Technical support &amp; feedback.</translation>
    </message>
    <message>
        <source>Điều khoản sử dụng</source>
        <translation>Terms of use</translation>
    </message>
    <message>
        <source>Thông tin ứng dụng</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Nhật ký</source>
        <translation>Logs</translation>
    </message>
    <message>
        <source>Khôi phục cài đặt gốc</source>
        <translation>Factory reset</translation>
    </message>
    <message>
        <source>Đăng xuất</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>Điều khoản</source>
        <translation>Terms</translation>
    </message>
    <message>
        <source>Quyền riêng tư</source>
        <translation>Privacy</translation>
    </message>
</context>
<context>
    <name>SignOutDialog</name>
    <message>
        <source>Cảnh báo</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Bạn có chắc chắn muốn đăng xuất?</source>
        <translation>Are you sure you want to sign out?</translation>
    </message>
    <message>
        <source>Hủy</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Đồng ý</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>SwitchPackageBody</name>
    <message>
        <source>Không có gói nào</source>
        <translation>No plans available</translation>
    </message>
</context>
<context>
    <name>SwitchPackageCard</name>
    <message>
        <source>Đang dùng</source>
        <translation>In use</translation>
    </message>
    <message>
        <source>Chuyển sang gói này</source>
        <translation>Switch to this plan</translation>
    </message>
</context>
<context>
    <name>Tovana</name>
    <message>
        <source>Thiết bị không hợp lệ hoặc lỗi máy chủ</source>
        <translation>Invalid device or server error</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>Error: </translation>
    </message>
    <message>
        <source>answer is not JSON</source>
        <translation>the answer is not JSON</translation>
    </message>
    <message>
        <source>Value result is null</source>
        <translation>No result was returned</translation>
    </message>
    <message>
        <source>Không Có Gói Đăng Ký, Vui Lòng Kiểm Tra Lại !!</source>
        <translation>No subscription found. Please check again!</translation>
    </message>
    <message>
        <source>Tài Khoản Hết Hạn, Vui Lòng Gia Hạn Trước !!</source>
        <translation>Your account has expired. Please renew first!</translation>
    </message>
    <message>
        <source>Account is expired</source>
        <translation>Your account has expired</translation>
    </message>
    <message>
        <source>Vui lòng nhập email</source>
        <translation>Please enter your email</translation>
    </message>
    <message>
        <source>Vui lòng nhập mật khẩu</source>
        <translation>Please enter your password</translation>
    </message>
    <message>
        <source>Mật khẩu tối thiểu 6 ký tự</source>
        <translation>Password must be at least 6 characters</translation>
    </message>
    <message>
        <source>Vui lòng xác nhận mật khẩu</source>
        <translation>Please confirm your password</translation>
    </message>
    <message>
        <source>Mật khẩu xác nhận không khớp</source>
        <translation>Passwords don&apos;t match</translation>
    </message>
    <message>
        <source>not an absolute http(s) URL</source>
        <translation>not an absolute http(s) URL</translation>
    </message>
    <message>
        <source>connection timeout</source>
        <translation>connection timed out</translation>
    </message>
    <message>
        <source>receive timeout</source>
        <translation>timed out waiting for a response</translation>
    </message>
    <message>
        <source>response body larger than %1 bytes</source>
        <translation>response body larger than %1 bytes</translation>
    </message>
    <message>
        <source>redirect to another origin refused</source>
        <translation>redirect to another origin refused</translation>
    </message>
    <message>
        <source>bad response: status %1</source>
        <translation>bad response: status %1</translation>
    </message>
    <message>
        <source>body labelled as JSON does not parse</source>
        <translation>the body labelled as JSON cannot be parsed</translation>
    </message>
    <message>
        <source>answer is not a JSON object</source>
        <translation>the answer is not a JSON object</translation>
    </message>
    <message>
        <source>Bạn cần đồng ý điều khoản dịch vụ</source>
        <translation>You need to accept the Terms of Service</translation>
    </message>
    <message>
        <source>Đăng ký thành công</source>
        <translation>Signed up successfully</translation>
    </message>
    <message>
        <source>Đăng ký thất bại</source>
        <translation>Sign-up failed</translation>
    </message>
    <message>
        <source>Gửi (%1s)</source>
        <translation>Send (%1s)</translation>
    </message>
    <message>
        <source>Gửi</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Đã gửi mã xác minh</source>
        <translation>Verification code sent</translation>
    </message>
    <message>
        <source>Gửi mã thất bại</source>
        <translation>Could not send the code</translation>
    </message>
    <message>
        <source>Vui lòng nhập mã xác minh</source>
        <translation>Please enter the verification code</translation>
    </message>
    <message>
        <source>Đổi mật khẩu thành công</source>
        <translation>Password changed</translation>
    </message>
    <message>
        <source>Đổi mật khẩu thất bại</source>
        <translation>Could not change the password</translation>
    </message>
    <message>
        <source>: Không tìm thấy URL</source>
        <translation>: URL not found</translation>
    </message>
    <message>
        <source>Đã Hết Đăng Nhập, Vui Lòng Đăng Nhập Lại !!</source>
        <translation>Your session has expired. Please sign in again!</translation>
    </message>
    <message>
        <source>Lưu lượng </source>
        <translation>Data </translation>
    </message>
    <message>
        <source> GB · Thiết bị </source>
        <translation> GB · Devices </translation>
    </message>
    <message>
        <source>HSD </source>
        <translation>Expires: </translation>
    </message>
    <message>
        <source>Unknown Plan</source>
        <translation>Unknown plan</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Unlimited</translation>
    </message>
    <message>
        <source>Trọn đời</source>
        <translation>Lifetime</translation>
    </message>
    <message>
        <source>Đổi gói thất bại</source>
        <translation>Could not change the plan</translation>
    </message>
    <message>
        <source>the new subscription could not be stored</source>
        <translation>the new subscription could not be saved</translation>
    </message>
    <message>
        <source>Đổi gói thành công!</source>
        <translation>Plan changed!</translation>
    </message>
    <message>
        <source>Lỗi: </source>
        <translation>Error: </translation>
    </message>
    <message>
        <source>Chỉ hỗ trợ tải &amp; cài APK trên Android.</source>
        <translation>Downloading and installing the APK is only supported on Android.</translation>
    </message>
    <message>
        <source>Phiên bản mới: </source>
        <translation>New version: </translation>
    </message>
    <message>
        <source>Cập nhật ứng dụng</source>
        <translation>App update</translation>
    </message>
    <message>
        <source>Tải file APK và cài đặt trực tiếp.</source>
        <translation>Download the APK file and install it directly.</translation>
    </message>
    <message>
        <source>Chưa tải</source>
        <translation>Not downloaded</translation>
    </message>
    <message>
        <source>Đã tải: 0 B</source>
        <translation>Downloaded: 0 B</translation>
    </message>
    <message>
        <source>JSON cấu hình Xray không hợp lệ</source>
        <translation>invalid Xray configuration JSON</translation>
    </message>
    <message>
        <source>Mặc định · Nhanh, ổn định và tương thích rộng</source>
        <translation>Default · Fast, stable and widely compatible</translation>
    </message>
    <message>
        <source>Ưu tiên quyền riêng tư và tốc độ</source>
        <translation>Privacy and speed first</translation>
    </message>
    <message>
        <source>Chặn quảng cáo và trình theo dõi</source>
        <translation>Blocks ads and trackers</translation>
    </message>
    <message>
        <source>Chặn tên miền độc hại và lừa đảo</source>
        <translation>Blocks malicious and phishing domains</translation>
    </message>
    <message>
        <source>Load Balancing · Ping thấp nhất</source>
        <translation>Load Balancing · Lowest ping</translation>
    </message>
    <message>
        <source>Ưu tiên máy chủ khả dụng có độ trễ thấp nhất</source>
        <translation>Prefers the available server with the lowest latency</translation>
    </message>
    <message>
        <source>Load Balancing · Ổn định</source>
        <translation>Load Balancing · Stable</translation>
    </message>
    <message>
        <source>Tự chọn trong nhóm máy chủ ổn định và chuyển khi lỗi</source>
        <translation>Picks from a group of stable servers and switches on failure</translation>
    </message>
    <message>
        <source>Load Balancing · Luân phiên</source>
        <translation>Load Balancing · Round robin</translation>
    </message>
    <message>
        <source>Phân phối kết nối lần lượt qua máy chủ khả dụng</source>
        <translation>Spreads connections across the available servers in turn</translation>
    </message>
    <message>
        <source>link cấu hình không hợp lệ</source>
        <translation>invalid configuration link</translation>
    </message>
    <message>
        <source>link cấu hình thiếu trường bắt buộc</source>
        <translation>the configuration link is missing a required field</translation>
    </message>
    <message>
        <source>không thể đọc cấu hình</source>
        <translation>the configuration cannot be read</translation>
    </message>
    <message>
        <source>Không có máy chủ để tạo cấu hình Xray</source>
        <translation>No servers to build the Xray configuration from</translation>
    </message>
    <message>
        <source>thiếu link cấu hình</source>
        <translation>missing configuration link</translation>
    </message>
    <message>
        <source>JSON cấu hình không hợp lệ</source>
        <translation>invalid configuration JSON</translation>
    </message>
    <message>
        <source>không tìm thấy outbound proxy</source>
        <translation>no proxy outbound found</translation>
    </message>
    <message>
        <source>Không có máy chủ hợp lệ. </source>
        <translation>No valid servers. </translation>
    </message>
    <message>
        <source>outbound proxy thiếu protocol</source>
        <translation>the proxy outbound has no protocol</translation>
    </message>
    <message>
        <source>outbound proxy thiếu địa chỉ máy chủ</source>
        <translation>the proxy outbound has no server address</translation>
    </message>
    <message>
        <source>outbound proxy thiếu settings</source>
        <translation>the proxy outbound has no settings</translation>
    </message>
    <message>
        <source> thiếu user ID</source>
        <translation> is missing the user ID</translation>
    </message>
    <message>
        <source>trojan thiếu password</source>
        <translation>trojan is missing the password</translation>
    </message>
    <message>
        <source>shadowsocks thiếu method hoặc password</source>
        <translation>shadowsocks is missing the method or password</translation>
    </message>
    <message>
        <source>wireguard thiếu private/public key</source>
        <translation>wireguard is missing the private/public key</translation>
    </message>
    <message>
        <source>Máy chủ %1</source>
        <translation>Server %1</translation>
    </message>
    <message>
        <source>Không thể đọc cấu hình máy chủ.</source>
        <translation>The server&apos;s configuration cannot be read.</translation>
    </message>
    <message>
        <source>; và %1 máy chủ khác</source>
        <translation>; and %1 other servers</translation>
    </message>
    <message>
        <source>Vui Lòng Chờ 2 Giây...</source>
        <translation>Please wait 2 seconds...</translation>
    </message>
    <message>
        <source>Chưa có gói đăng ký, vui lòng mua gói và thử lại !!</source>
        <translation>No subscription yet. Please buy a plan and try again!</translation>
    </message>
    <message>
        <source>Gói đăng ký đã hết hạn, vui lòng gia hạn và tải lại thông tin !!</source>
        <translation>Your subscription has expired. Please renew it and reload your info!</translation>
    </message>
    <message>
        <source>Bạn đã hết dung lượng, kết nối có thể bị gián đoạn. Vui lòng mua thêm dung lượng.</source>
        <translation>You&apos;re out of data, so the connection may be interrupted. Please buy more data.</translation>
    </message>
    <message>
        <source>Mất kết nối: lõi Xray đã dừng.</source>
        <translation>Connection lost: the Xray core stopped.</translation>
    </message>
    <message>
        <source>Mất kết nối: trình trợ giúp TUN đã dừng.</source>
        <translation>Connection lost: the TUN helper stopped.</translation>
    </message>
    <message>
        <source>Không thể tự động kết nối: </source>
        <translation>Could not connect automatically: </translation>
    </message>
    <message>
        <source>Không thể tự động kết nối.</source>
        <translation>Could not connect automatically.</translation>
    </message>
    <message>
        <source>Máy chủ đã chọn</source>
        <translation>Selected server</translation>
    </message>
    <message>
        <source>Không thể tạo cấu hình: </source>
        <translation>Could not build the configuration: </translation>
    </message>
    <message>
        <source>Đã bỏ qua %1 máy chủ lỗi. </source>
        <translation>Skipped %1 faulty servers. </translation>
    </message>
    <message>
        <source>Auto Server</source>
        <translation>Auto Server</translation>
    </message>
    <message>
        <source>Tự chọn máy chủ tốt hoặc ngẫu nhiên</source>
        <translation>Picks a good or random server</translation>
    </message>
    <message>
        <source>gsettings could not be started: </source>
        <translation>gsettings could not be started: </translation>
    </message>
    <message>
        <source>gsettings did not answer: </source>
        <translation>gsettings did not answer: </translation>
    </message>
    <message>
        <source>gsettings set %1 %2 failed (%3): %4</source>
        <translation>gsettings set %1 %2 failed (%3): %4</translation>
    </message>
    <message>
        <source>no free local port: </source>
        <translation>no free local port: </translation>
    </message>
    <message>
        <source>Cannot resolve VPS endpoints: </source>
        <translation>Could not resolve the server addresses: </translation>
    </message>
    <message>
        <source>DNS resolution failed for VPS. Cannot setup VPN routes safely.</source>
        <translation>The server&apos;s DNS lookup failed. VPN routes cannot be set up safely.</translation>
    </message>
    <message>
        <source>Cannot resolve the physical network interface for optimized routing.</source>
        <translation>Could not find the physical network interface for optimized routing.</translation>
    </message>
    <message>
        <source>XrayTun did not start (no administrator password, or no SOCKS host)</source>
        <translation>XrayTun could not start (no administrator password or no SOCKS host)</translation>
    </message>
    <message>
        <source>XrayTun did not start: </source>
        <translation>XrayTun could not start: </translation>
    </message>
    <message>
        <source>System proxy could not be set for %1 and %2</source>
        <translation>The system proxy could not be set to %1 and %2</translation>
    </message>
    <message>
        <source>core library not initialised: </source>
        <translation>core library not initialised: </translation>
    </message>
    <message>
        <source> is not bound</source>
        <translation> is not bound</translation>
    </message>
    <message>
        <source>cannot open core library </source>
        <translation>cannot open the core library </translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>core library lacks </source>
        <translation>the core library lacks </translation>
    </message>
    <message>
        <source>StartCore gave no result</source>
        <translation>the core gave no answer</translation>
    </message>
    <message>
        <source>Máy này không có %1 nên chế độ XrayTun không dùng được. Hãy chọn Proxy trong Cài đặt.</source>
        <translation>This computer has no %1, so XrayTun mode can&apos;t be used. Choose Proxy in Settings.</translation>
    </message>
    <message>
        <source>Không tìm thấy trình trợ giúp TUN (%1). Hãy cài lại ứng dụng hoặc chọn Proxy trong Cài đặt.</source>
        <translation>The TUN helper (%1) was not found. Reinstall the app or choose Proxy in Settings.</translation>
    </message>
    <message>
        <source>Không tìm thấy lệnh ip (gói iproute2). Hãy cài nó hoặc chọn Proxy trong Cài đặt.</source>
        <translation>The ip command (iproute2 package) was not found. Install it or choose Proxy in Settings.</translation>
    </message>
    <message>
        <source>Chế độ XrayTun cần quyền quản trị: hãy chạy với quyền root hoặc cài sudo. Hoặc chọn Proxy trong Cài đặt.</source>
        <translation>XrayTun mode needs administrator rights: run as root or install sudo. Or choose Proxy in Settings.</translation>
    </message>
    <message>
        <source>the SOCKS address is not an IPv4 address with a port</source>
        <translation>the SOCKS address is not an IPv4 address with a port</translation>
    </message>
    <message>
        <source>the server %1 is on this machine; TUN mode would send its own traffic back into the tunnel (use Proxy mode)</source>
        <translation>the server %1 is on this computer; TUN mode would send its own traffic back into the tunnel (use Proxy mode)</translation>
    </message>
    <message>
        <source>no administrator password</source>
        <translation>no administrator password</translation>
    </message>
    <message>
        <source>no IPv4 default gateway; connect to a network first</source>
        <translation>no IPv4 default gateway; connect to a network first</translation>
    </message>
    <message>
        <source>the record of the change could not be saved</source>
        <translation>the record of the change could not be saved</translation>
    </message>
    <message>
        <source>cannot write the helper&apos;s configuration: </source>
        <translation>the helper&apos;s configuration cannot be written: </translation>
    </message>
    <message>
        <source>it did not come up in time</source>
        <translation>it did not come up in time</translation>
    </message>
    <message>
        <source>it ended without a word</source>
        <translation>it exited without a message</translation>
    </message>
    <message>
        <source>the TUN helper failed: </source>
        <translation>the TUN helper failed: </translation>
    </message>
    <message>
        <source>cannot create a private directory: </source>
        <translation>cannot create a private folder: </translation>
    </message>
    <message>
        <source>no private directory on this platform</source>
        <translation>no private folder on this platform</translation>
    </message>
    <message>
        <source>Chế độ XrayTun không hỗ trợ trên hệ điều hành này. Hãy chọn Proxy trong Cài đặt.</source>
        <translation>XrayTun mode isn&apos;t supported on this operating system. Choose Proxy in Settings.</translation>
    </message>
    <message>
        <source>networksetup could not be started: </source>
        <translation>networksetup could not be started: </translation>
    </message>
    <message>
        <source>no such program: </source>
        <translation>no such program: </translation>
    </message>
    <message>
        <source>timed out after %1 ms</source>
        <translation>timed out after %1 ms</translation>
    </message>
    <message>
        <source>Yêu cầu quyền truy cập</source>
        <translation>Permission required</translation>
    </message>
    <message>
        <source>Tovana cần quyền quản trị máy Mac để thiết lập mạng riêng ảo (VPN). Vui lòng nhập mật khẩu đăng nhập Mac của bạn để tiếp tục.</source>
        <translation>Tovana needs administrator rights on your Mac to set up the VPN. Enter your Mac login password to continue.</translation>
    </message>
    <message>
        <source>Mật khẩu máy Mac</source>
        <translation>Mac password</translation>
    </message>
    <message>
        <source>Mật khẩu chỉ được dùng một lần để cấp quyền và tự động xoá khi bạn đóng ứng dụng.</source>
        <translation>The password is used only once to grant access and is erased when you close the app.</translation>
    </message>
    <message>
        <source>Huỷ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Cho phép</source>
        <translation>Allow</translation>
    </message>
    <message>
        <source>Mật khẩu không chính xác</source>
        <translation>Incorrect password</translation>
    </message>
    <message>
        <source>the record of the system proxy change could not be saved; the system proxy was left unchanged</source>
        <translation>the record of the system proxy change could not be saved; the system proxy was left unchanged</translation>
    </message>
    <message>
        <source>System proxy mode is not supported on this platform; use proxy mode instead</source>
        <translation>System proxy mode isn&apos;t supported on this platform; use Proxy mode instead</translation>
    </message>
    <message>
        <source>không xác định được đường dẫn chương trình</source>
        <translation>the program&apos;s path could not be found</translation>
    </message>
    <message>
        <source>đường dẫn chương trình có ký tự không hợp lệ</source>
        <translation>the program&apos;s path contains invalid characters</translation>
    </message>
    <message>
        <source>không tạo được thư mục </source>
        <translation>could not create the folder </translation>
    </message>
    <message>
        <source>không hỗ trợ trên hệ thống này</source>
        <translation>not supported on this system</translation>
    </message>
    <message>
        <source>Vui lòng chờ kết nối hoàn tất</source>
        <translation>Please wait for the connection to finish</translation>
    </message>
    <message>
        <source>Hãy ngắt kết nối trước khi đổi máy chủ</source>
        <translation>Disconnect before changing servers</translation>
    </message>
    <message>
        <source>Chế độ mới áp dụng ở lần kết nối tiếp theo</source>
        <translation>The new mode applies from the next connection</translation>
    </message>
    <message>
        <source>Không Có</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Trọn Đời</source>
        <translation>Lifetime</translation>
    </message>
    <message>
        <source>Hết Hạn</source>
        <translation>Expired</translation>
    </message>
    <message>
        <source>Không giới hạn</source>
        <translation>Unlimited</translation>
    </message>
    <message>
        <source>Gói đã hết hạn &amp; hết dung lượng.</source>
        <translation>Your plan has expired and is out of data.</translation>
    </message>
    <message>
        <source>Gói đã hết hạn.</source>
        <translation>Your plan has expired.</translation>
    </message>
    <message>
        <source>Đã hết dung lượng gói.</source>
        <translation>Your plan is out of data.</translation>
    </message>
    <message>
        <source>Đang Kết Nối...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>Vui Lòng Chờ...</source>
        <translation>Please wait...</translation>
    </message>
    <message>
        <source>Đã Ngắt Kết Nối</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>IP mới</source>
        <translation>New IP</translation>
    </message>
    <message>
        <source>IP thật</source>
        <translation>Real IP</translation>
    </message>
    <message>
        <source> · đang kiểm tra...</source>
        <translation> · checking...</translation>
    </message>
    <message>
        <source> máy chủ · </source>
        <translation> servers · </translation>
    </message>
    <message>
        <source>Đang kết nối</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Sẵn sàng</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>Đã sao chép Device ID</source>
        <translation>Device ID copied</translation>
    </message>
    <message>
        <source>Hết hạn</source>
        <translation>Expired</translation>
    </message>
    <message>
        <source>đến </source>
        <translation>until </translation>
    </message>
    <message>
        <source>Đã lưu tạm mật khẩu</source>
        <translation>Password saved for now</translation>
    </message>
    <message>
        <source>Chưa nhập mật khẩu</source>
        <translation>No password entered</translation>
    </message>
    <message>
        <source>Gia hạn tự động</source>
        <translation>Auto-renewal</translation>
    </message>
    <message>
        <source>Sẽ hỏi lại mật khẩu lần kết nối tiếp</source>
        <translation>You&apos;ll be asked for the password on the next connection</translation>
    </message>
    <message>
        <source>Đã khôi phục (UI)</source>
        <translation>Restored (UI)</translation>
    </message>
    <message>
        <source>Không thể mở liên kết: </source>
        <translation>Could not open the link: </translation>
    </message>
    <message>
        <source>Đã chọn: </source>
        <translation>Selected: </translation>
    </message>
    <message>
        <source>Kênh chính · tiếng Việt</source>
        <translation>Main channel · Vietnamese</translation>
    </message>
    <message>
        <source> · русский / tiếng Việt</source>
        <translation> · Russian / Vietnamese</translation>
    </message>
    <message>
        <source>Nhóm hỗ trợ</source>
        <translation>Support group</translation>
    </message>
    <message>
        <source>Hotline</source>
        <translation>Hotline</translation>
    </message>
    <message>
        <source>Gọi trực tiếp</source>
        <translation>Call us directly</translation>
    </message>
    <message>
        <source>Tovana VPN client</source>
        <translation>Tovana VPN client</translation>
    </message>
    <message>
        <source>Close the window after &lt;ms&gt; milliseconds.</source>
        <translation>Close the window after &lt;ms&gt; milliseconds.</translation>
    </message>
    <message>
        <source>Start in the tray without the window, where a tray icon is shown.</source>
        <translation>Start in the tray without the window, where a tray icon is shown.</translation>
    </message>
    <message numerus="yes">
        <source>%n Ngày</source>
        <translation>
            <numerusform>%n day</numerusform>
            <numerusform>%n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Còn lại %n ngày</source>
        <translation>
            <numerusform>Remaining: %n day</numerusform>
            <numerusform>Remaining: %n days</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Đóng</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Thử lại</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Tải APK</source>
        <translation>Download APK</translation>
    </message>
</context>
<context>
    <name>V6Sheet</name>
    <message>
        <source>Đóng</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>WebViewWidgetCustom</name>
    <message>
        <source>Quay lại</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Mở bằng trình duyệt</source>
        <translation>Open in browser</translation>
    </message>
</context>
<context>
    <name>WelcomeOnboardPage</name>
    <message>
        <source>Mượt · Ổn định · Siêu tốc</source>
        <translation>Smooth · Stable · Blazing fast</translation>
    </message>
    <message>
        <source>Không lưu nhật ký hoạt động</source>
        <translation>No activity logs</translation>
    </message>
    <message>
        <source>Máy chủ quốc tế tốc độ cao</source>
        <translation>Fast servers worldwide</translation>
    </message>
    <message>
        <source>Một tài khoản, 5 thiết bị</source>
        <translation>One account, 5 devices</translation>
    </message>
    <message>
        <source>Đăng nhập</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>Tạo tài khoản mới</source>
        <translation>Create an account</translation>
    </message>
    <message>
        <source>Tiếp tục nghĩa là bạn đồng ý Điều khoản &amp; Quyền riêng tư</source>
        <translation>By continuing, you agree to the Terms &amp; Privacy Policy</translation>
    </message>
</context>
<context>
    <name>tovana::AboutInfo</name>
    <message>
        <source>Phiên bản...</source>
        <translation>Version...</translation>
    </message>
    <message>
        <source>Phiên bản </source>
        <translation>Version </translation>
    </message>
</context>
<context>
    <name>tovana::HomeViewModel</name>
    <message>
        <source>HSD </source>
        <translation>Validity: </translation>
    </message>
</context>
<context>
    <name>tovana::LanguageChoice</name>
    <message>
        <source>Vietnamese</source>
        <translation>Vietnamese</translation>
    </message>
    <message>
        <source>Tiếng Anh</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Tiếng Trung</source>
        <translation>Chinese</translation>
    </message>
</context>
<context>
    <name>tovana::LinkLauncher</name>
    <message>
        <source>Không thể mở liên kết: </source>
        <translation>Could not open the link: </translation>
    </message>
</context>
<context>
    <name>tovana::ServerListModel</name>
    <message>
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source> MÁY CHỦ</source>
        <translation> SERVERS</translation>
    </message>
    <message>
        <source>timeout</source>
        <translation>timeout</translation>
    </message>
</context>
<context>
    <name>tovana::ServerListState</name>
    <message>
        <source>Load Balancing · %1 máy chủ</source>
        <translation>Load Balancing · %1 servers</translation>
    </message>
    <message>
        <source>Vị trí</source>
        <translation>Locations</translation>
    </message>
    <message>
        <source>Tìm chế độ cân bằng...</source>
        <translation>Search balancing modes...</translation>
    </message>
    <message>
        <source>Tìm thành phố hoặc quốc gia...</source>
        <translation>Search city or country...</translation>
    </message>
    <message>
        <source>Không tìm thấy chế độ cân bằng</source>
        <translation>No balancing modes found</translation>
    </message>
    <message>
        <source>Không tìm thấy máy chủ</source>
        <translation>No servers found</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>Download lỗi: </source>
        <translation>Download failed: </translation>
    </message>
</context>
<context>
    <name>tovana::SingleInstance</name>
    <message>
        <source>cannot create %1</source>
        <translation>cannot create %1</translation>
    </message>
    <message>
        <source>process %1 holds %2 but does not answer</source>
        <translation>process %1 holds %2 but does not answer</translation>
    </message>
    <message>
        <source>Tovana is already running: its window was brought to the front.</source>
        <translation>Tovana is already running: its window was brought to the front.</translation>
    </message>
    <message>
        <source>Tovana is already running (%1). Close it before starting another copy.</source>
        <translation>Tovana is already running (%1). Close it before starting another copy.</translation>
    </message>
    <message>
        <source>Tovana cannot start: %1.</source>
        <translation>Tovana cannot start: %1.</translation>
    </message>
</context>
<context>
    <name>tovana::StartupSettings</name>
    <message>
        <source>Không bật được khởi động cùng hệ thống: </source>
        <translation>Could not turn on launch at startup: </translation>
    </message>
    <message>
        <source>Không tắt được khởi động cùng hệ thống: </source>
        <translation>Could not turn off launch at startup: </translation>
    </message>
</context>
<context>
    <name>tovana::TrayModel</name>
    <message>
        <source>Đã Ngắt Kết Nối</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>Mở Tovana để đăng nhập và chọn máy chủ</source>
        <translation>Open Tovana to sign in and choose a server</translation>
    </message>
    <message>
        <source>Chưa chọn máy chủ</source>
        <translation>No server selected</translation>
    </message>
    <message>
        <source>Ngắt kết nối</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Kết nối</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Mở Tovana</source>
        <translation>Open Tovana</translation>
    </message>
    <message>
        <source>Thoát</source>
        <translation>Quit</translation>
    </message>
</context>
<context>
    <name>tovana::WebPageState</name>
    <message>
        <source>Không có địa chỉ trang web để mở.</source>
        <translation>There is no web address to open.</translation>
    </message>
    <message>
        <source>Không thể hiển thị trang web trong ứng dụng. Bạn có thể mở trang này bằng trình duyệt.</source>
        <translation>This page can&apos;t be shown in the app. You can open it in your browser.</translation>
    </message>
</context>
</TS>
