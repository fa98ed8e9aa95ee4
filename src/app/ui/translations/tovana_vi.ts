<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi" sourcelanguage="vi">
<context>
    <name>AboutPage</name>
    <message>
        <source>Quay lại</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thông tin ứng dụng</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LIÊN HỆ &amp; HỖ TRỢ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hỗ trợ kỹ thuật</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đội hỗ trợ phản hồi trong vòng 15 phút, kể cả cuối tuần.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AuthField</name>
    <message>
        <source>Hiện mật khẩu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ẩn mật khẩu</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AuthForgotExactV2Page</name>
    <message>
        <source>Lấy lại mật khẩu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quay lại đăng nhập</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vui lòng nhập email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mã xác minh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vui lòng nhập mã xác minh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mật khẩu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vui lòng nhập mật khẩu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Xác nhận mật khẩu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vui lòng xác nhận mật khẩu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XÁC NHẬN</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mật khẩu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quên mật khẩu?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ĐĂNG NHẬP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chưa có tài khoản? </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đăng ký</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AuthRegisterExactV2Page</name>
    <message>
        <source>Đăng ký tài khoản</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đã có tài khoản? </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đăng nhập ngay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vui lòng nhập email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mật khẩu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vui lòng nhập mật khẩu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Xác nhận mật khẩu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vui lòng xác nhận mật khẩu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mã mời</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vui lòng nhập mã mời (không bắt buộc)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tôi đã đọc và đồng ý </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Điều khoản dịch vụ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ĐĂNG KÝ</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BusyArc</name>
    <message>
        <source>Đang xử lý</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DialogSwitchPackage</name>
    <message>
        <source>Đổi gói dịch vụ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gói đang dùng quyết định danh sách máy chủ khả dụng.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DnsSelectorDialog</name>
    <message>
        <source>Chọn DNS</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomeDeviceFooter</name>
    <message>
        <source>Sao chép Device ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tovana không lưu nhật ký hoạt động</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomeExPage</name>
    <message>
        <source>Cài đặt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ngắt kết nối</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kết nối</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đổi</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomeStatStrip</name>
    <message>
        <source>THỜI GIAN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TẢI XUỐNG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TẢI LÊN</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HotlineSheet</name>
    <message>
        <source>Chọn số hotline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gọi %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LanguageSelectPage</name>
    <message>
        <source>Chọn ngôn ngữ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tiếp tục</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Có thể đổi lại trong phần Cài đặt</source>
        <translation type="unfinished"></translation>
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
        <translation>Giới thiệu Tovana</translation>
    </message>
    <message>
        <source>Quit Tovana</source>
        <translation>Thoát Tovana</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Cửa sổ</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Đóng cửa sổ</translation>
    </message>
</context>
<context>
    <name>PlaceholderPage</name>
    <message>
        <source>Quay lại</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServerListPage</name>
    <message>
        <source>Quay lại</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sắp xếp theo độ trễ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đo lại</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đo lại (đang đo)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đang tải danh sách máy chủ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tải lại danh sách máy chủ</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingExPage</name>
    <message>
        <source>Quay lại</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tài khoản</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PREMIUM</source>
        <translation>PREMIUM</translation>
    </message>
    <message>
        <source>DUNG LƯỢNG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ĐÃ DÙNG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HẠN (NGÀY)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GÓI DỊCH VỤ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đổi gói dịch vụ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ỨNG DỤNG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Giao diện</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sáng</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tối</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Ngôn ngữ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tự động kết nối</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chạy nền khi đóng cửa sổ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Giữ Tovana trong khay hệ thống; chọn Thoát ở khay để đóng hẳn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Khởi động cùng hệ thống</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mở Tovana khi đăng nhập vào máy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Khởi động ẩn trong khay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Không mở cửa sổ; Tovana chờ trong khay hệ thống</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tối Ưu Tuyến Đường</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Domain Nga trong danh sách đi trực tiếp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Balancing</source>
        <translation>Load Balancing</translation>
    </message>
    <message>
        <source>Tự chọn máy chủ khả dụng có ping thấp nhất</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tự động cập nhật</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chu kỳ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chu kỳ (phút)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>phút</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kiểm tra kết nối</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Kết nối</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nhập lại mật khẩu sudo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hỗ trợ kỹ thuật &amp; phản hồi.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Điều khoản sử dụng</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thông tin ứng dụng</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nhật ký</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Khôi phục cài đặt gốc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đăng xuất</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Điều khoản</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quyền riêng tư</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SignOutDialog</name>
    <message>
        <source>Cảnh báo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bạn có chắc chắn muốn đăng xuất?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hủy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đồng ý</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SwitchPackageBody</name>
    <message>
        <source>Không có gói nào</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SwitchPackageCard</name>
    <message>
        <source>Đang dùng</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chuyển sang gói này</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Tovana</name>
    <message>
        <source>Thiết bị không hợp lệ hoặc lỗi máy chủ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>Error: </translation>
    </message>
    <message>
        <source>answer is not JSON</source>
        <translation>answer is not JSON</translation>
    </message>
    <message>
        <source>Value result is null</source>
        <translation>Value result is null</translation>
    </message>
    <message>
        <source>Không Có Gói Đăng Ký, Vui Lòng Kiểm Tra Lại !!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tài Khoản Hết Hạn, Vui Lòng Gia Hạn Trước !!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Account is expired</source>
        <translation>Account is expired</translation>
    </message>
    <message>
        <source>Vui lòng nhập email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vui lòng nhập mật khẩu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mật khẩu tối thiểu 6 ký tự</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vui lòng xác nhận mật khẩu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mật khẩu xác nhận không khớp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not an absolute http(s) URL</source>
        <translation>not an absolute http(s) URL</translation>
    </message>
    <message>
        <source>connection timeout</source>
        <translation>connection timeout</translation>
    </message>
    <message>
        <source>receive timeout</source>
        <translation>receive timeout</translation>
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
        <translation>body labelled as JSON does not parse</translation>
    </message>
    <message>
        <source>answer is not a JSON object</source>
        <translation>answer is not a JSON object</translation>
    </message>
    <message>
        <source>Bạn cần đồng ý điều khoản dịch vụ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đăng ký thành công</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đăng ký thất bại</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gửi (%1s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gửi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đã gửi mã xác minh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gửi mã thất bại</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vui lòng nhập mã xác minh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đổi mật khẩu thành công</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đổi mật khẩu thất bại</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: Không tìm thấy URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đã Hết Đăng Nhập, Vui Lòng Đăng Nhập Lại !!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lưu lượng </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> GB · Thiết bị </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HSD </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown Plan</source>
        <translation>Unknown Plan</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Unlimited</translation>
    </message>
    <message>
        <source>Trọn đời</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đổi gói thất bại</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the new subscription could not be stored</source>
        <translation>the new subscription could not be stored</translation>
    </message>
    <message>
        <source>Đổi gói thành công!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lỗi: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chỉ hỗ trợ tải &amp; cài APK trên Android.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phiên bản mới: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cập nhật ứng dụng</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tải file APK và cài đặt trực tiếp.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chưa tải</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đã tải: 0 B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON cấu hình Xray không hợp lệ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mặc định · Nhanh, ổn định và tương thích rộng</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ưu tiên quyền riêng tư và tốc độ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chặn quảng cáo và trình theo dõi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chặn tên miền độc hại và lừa đảo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Balancing · Ping thấp nhất</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ưu tiên máy chủ khả dụng có độ trễ thấp nhất</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Balancing · Ổn định</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tự chọn trong nhóm máy chủ ổn định và chuyển khi lỗi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Balancing · Luân phiên</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phân phối kết nối lần lượt qua máy chủ khả dụng</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>link cấu hình không hợp lệ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>link cấu hình thiếu trường bắt buộc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>không thể đọc cấu hình</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Không có máy chủ để tạo cấu hình Xray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>thiếu link cấu hình</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON cấu hình không hợp lệ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>không tìm thấy outbound proxy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Không có máy chủ hợp lệ. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>outbound proxy thiếu protocol</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>outbound proxy thiếu địa chỉ máy chủ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>outbound proxy thiếu settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> thiếu user ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>trojan thiếu password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>shadowsocks thiếu method hoặc password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>wireguard thiếu private/public key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Máy chủ %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Không thể đọc cấu hình máy chủ.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; và %1 máy chủ khác</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vui Lòng Chờ 2 Giây...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chưa có gói đăng ký, vui lòng mua gói và thử lại !!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gói đăng ký đã hết hạn, vui lòng gia hạn và tải lại thông tin !!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bạn đã hết dung lượng, kết nối có thể bị gián đoạn. Vui lòng mua thêm dung lượng.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mất kết nối: lõi Xray đã dừng.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mất kết nối: trình trợ giúp TUN đã dừng.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Không thể tự động kết nối: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Không thể tự động kết nối.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Máy chủ đã chọn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Không thể tạo cấu hình: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đã bỏ qua %1 máy chủ lỗi. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Server</source>
        <translation>Auto Server</translation>
    </message>
    <message>
        <source>Tự chọn máy chủ tốt hoặc ngẫu nhiên</source>
        <translation type="unfinished"></translation>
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
        <translation>Cannot resolve VPS endpoints: </translation>
    </message>
    <message>
        <source>DNS resolution failed for VPS. Cannot setup VPN routes safely.</source>
        <translation>DNS resolution failed for VPS. Cannot setup VPN routes safely.</translation>
    </message>
    <message>
        <source>Cannot resolve the physical network interface for optimized routing.</source>
        <translation>Cannot resolve the physical network interface for optimized routing.</translation>
    </message>
    <message>
        <source>XrayTun did not start (no administrator password, or no SOCKS host)</source>
        <translation>XrayTun did not start (no administrator password, or no SOCKS host)</translation>
    </message>
    <message>
        <source>XrayTun did not start: </source>
        <translation>XrayTun did not start: </translation>
    </message>
    <message>
        <source>System proxy could not be set for %1 and %2</source>
        <translation>System proxy could not be set for %1 and %2</translation>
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
        <translation>cannot open core library </translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>core library lacks </source>
        <translation>core library lacks </translation>
    </message>
    <message>
        <source>StartCore gave no result</source>
        <translation>StartCore gave no result</translation>
    </message>
    <message>
        <source>Máy này không có %1 nên chế độ XrayTun không dùng được. Hãy chọn Proxy trong Cài đặt.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Không tìm thấy trình trợ giúp TUN (%1). Hãy cài lại ứng dụng hoặc chọn Proxy trong Cài đặt.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Không tìm thấy lệnh ip (gói iproute2). Hãy cài nó hoặc chọn Proxy trong Cài đặt.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chế độ XrayTun cần quyền quản trị: hãy chạy với quyền root hoặc cài sudo. Hoặc chọn Proxy trong Cài đặt.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the SOCKS address is not an IPv4 address with a port</source>
        <translation>the SOCKS address is not an IPv4 address with a port</translation>
    </message>
    <message>
        <source>the server %1 is on this machine; TUN mode would send its own traffic back into the tunnel (use Proxy mode)</source>
        <translation>the server %1 is on this machine; TUN mode would send its own traffic back into the tunnel (use Proxy mode)</translation>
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
        <translation>cannot write the helper&apos;s configuration: </translation>
    </message>
    <message>
        <source>it did not come up in time</source>
        <translation>it did not come up in time</translation>
    </message>
    <message>
        <source>it ended without a word</source>
        <translation>it ended without a word</translation>
    </message>
    <message>
        <source>the TUN helper failed: </source>
        <translation>the TUN helper failed: </translation>
    </message>
    <message>
        <source>cannot create a private directory: </source>
        <translation>cannot create a private directory: </translation>
    </message>
    <message>
        <source>no private directory on this platform</source>
        <translation>no private directory on this platform</translation>
    </message>
    <message>
        <source>Chế độ XrayTun không hỗ trợ trên hệ điều hành này. Hãy chọn Proxy trong Cài đặt.</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tovana cần quyền quản trị máy Mac để thiết lập mạng riêng ảo (VPN). Vui lòng nhập mật khẩu đăng nhập Mac của bạn để tiếp tục.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mật khẩu máy Mac</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mật khẩu chỉ được dùng một lần để cấp quyền và tự động xoá khi bạn đóng ứng dụng.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Huỷ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cho phép</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mật khẩu không chính xác</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the record of the system proxy change could not be saved; the system proxy was left unchanged</source>
        <translation>the record of the system proxy change could not be saved; the system proxy was left unchanged</translation>
    </message>
    <message>
        <source>System proxy mode is not supported on this platform; use proxy mode instead</source>
        <translation>System proxy mode is not supported on this platform; use proxy mode instead</translation>
    </message>
    <message>
        <source>không xác định được đường dẫn chương trình</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>đường dẫn chương trình có ký tự không hợp lệ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>không tạo được thư mục </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>không hỗ trợ trên hệ thống này</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vui lòng chờ kết nối hoàn tất</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hãy ngắt kết nối trước khi đổi máy chủ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chế độ mới áp dụng ở lần kết nối tiếp theo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Không Có</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trọn Đời</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hết Hạn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Không giới hạn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gói đã hết hạn &amp; hết dung lượng.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gói đã hết hạn.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đã hết dung lượng gói.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đang Kết Nối...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vui Lòng Chờ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đã Ngắt Kết Nối</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP mới</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP thật</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> · đang kiểm tra...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> máy chủ · </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đang kết nối</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sẵn sàng</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đã sao chép Device ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hết hạn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>đến </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đã lưu tạm mật khẩu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chưa nhập mật khẩu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gia hạn tự động</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sẽ hỏi lại mật khẩu lần kết nối tiếp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đã khôi phục (UI)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Không thể mở liên kết: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đã chọn: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kênh chính · tiếng Việt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> · русский / tiếng Việt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nhóm hỗ trợ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hotline</source>
        <translation>Hotline</translation>
    </message>
    <message>
        <source>Gọi trực tiếp</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Còn lại %n ngày</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Đóng</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thử lại</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tải APK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>V6Sheet</name>
    <message>
        <source>Đóng</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WebViewWidgetCustom</name>
    <message>
        <source>Quay lại</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mở bằng trình duyệt</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WelcomeOnboardPage</name>
    <message>
        <source>Mượt · Ổn định · Siêu tốc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Không lưu nhật ký hoạt động</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Máy chủ quốc tế tốc độ cao</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Một tài khoản, 5 thiết bị</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Đăng nhập</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tạo tài khoản mới</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tiếp tục nghĩa là bạn đồng ý Điều khoản &amp; Quyền riêng tư</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tovana::AboutInfo</name>
    <message>
        <source>Phiên bản...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phiên bản </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tovana::HomeViewModel</name>
    <message>
        <source>HSD </source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tiếng Trung</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tovana::LinkLauncher</name>
    <message>
        <source>Không thể mở liên kết: </source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vị trí</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tìm chế độ cân bằng...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tìm thành phố hoặc quốc gia...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Không tìm thấy chế độ cân bằng</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Không tìm thấy máy chủ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>Download lỗi: </source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Không tắt được khởi động cùng hệ thống: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tovana::TrayModel</name>
    <message>
        <source>Đã Ngắt Kết Nối</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mở Tovana để đăng nhập và chọn máy chủ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chưa chọn máy chủ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ngắt kết nối</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kết nối</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mở Tovana</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thoát</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tovana::WebPageState</name>
    <message>
        <source>Không có địa chỉ trang web để mở.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Không thể hiển thị trang web trong ứng dụng. Bạn có thể mở trang này bằng trình duyệt.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
