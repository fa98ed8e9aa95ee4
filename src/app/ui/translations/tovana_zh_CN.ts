<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="vi">
<context>
    <name>AboutPage</name>
    <message>
        <source>Quay lại</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Thông tin ứng dụng</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>LIÊN HỆ &amp; HỖ TRỢ</source>
        <translation>联系与支持</translation>
    </message>
    <message>
        <source>Hỗ trợ kỹ thuật</source>
        <translation>技术支持</translation>
    </message>
    <message>
        <source>Website</source>
        <translation>官网</translation>
    </message>
</context>
<context>
    <name>AdminContactSheet</name>
    <message>
        <source>Hỗ trợ 24/7</source>
        <translation>7×24 小时支持</translation>
    </message>
    <message>
        <source>Đội hỗ trợ phản hồi trong vòng 15 phút, kể cả cuối tuần.</source>
        <translation>支持团队 15 分钟内回复，周末也不例外。</translation>
    </message>
</context>
<context>
    <name>AuthField</name>
    <message>
        <source>Hiện mật khẩu</source>
        <translation>显示密码</translation>
    </message>
    <message>
        <source>Ẩn mật khẩu</source>
        <translation>隐藏密码</translation>
    </message>
</context>
<context>
    <name>AuthForgotExactV2Page</name>
    <message>
        <source>Lấy lại mật khẩu</source>
        <translation>重置密码</translation>
    </message>
    <message>
        <source>Quay lại đăng nhập</source>
        <translation>返回登录</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>邮箱</translation>
    </message>
    <message>
        <source>Vui lòng nhập email</source>
        <translation>请输入邮箱</translation>
    </message>
    <message>
        <source>Mã xác minh</source>
        <translation>验证码</translation>
    </message>
    <message>
        <source>Vui lòng nhập mã xác minh</source>
        <translation>请输入验证码</translation>
    </message>
    <message>
        <source>Mật khẩu</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Vui lòng nhập mật khẩu</source>
        <translation>请输入新密码</translation>
    </message>
    <message>
        <source>Xác nhận mật khẩu</source>
        <translation>确认密码</translation>
    </message>
    <message>
        <source>Vui lòng xác nhận mật khẩu</source>
        <translation>请再次输入密码</translation>
    </message>
    <message>
        <source>XÁC NHẬN</source>
        <translation>确认</translation>
    </message>
</context>
<context>
    <name>AuthLoginExactV2Page</name>
    <message>
        <source>Welcome!</source>
        <translation>欢迎！</translation>
    </message>
    <message>
        <source>Đăng nhập để khám phá thế giới của bạn.</source>
        <translation>登录，探索您的世界。</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>邮箱</translation>
    </message>
    <message>
        <source>Mật khẩu</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Quên mật khẩu?</source>
        <translation>忘记密码？</translation>
    </message>
    <message>
        <source>ĐĂNG NHẬP</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Chưa có tài khoản? </source>
        <translation>还没有账户？ </translation>
    </message>
    <message>
        <source>Đăng ký</source>
        <translation>注册</translation>
    </message>
</context>
<context>
    <name>AuthRegisterExactV2Page</name>
    <message>
        <source>Đăng ký tài khoản</source>
        <translation>注册账户</translation>
    </message>
    <message>
        <source>Đã có tài khoản? </source>
        <translation>已有账户？ </translation>
    </message>
    <message>
        <source>Đăng nhập ngay</source>
        <translation>立即登录</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>邮箱</translation>
    </message>
    <message>
        <source>Vui lòng nhập email</source>
        <translation>请输入邮箱</translation>
    </message>
    <message>
        <source>Mật khẩu</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Vui lòng nhập mật khẩu</source>
        <translation>请设置密码</translation>
    </message>
    <message>
        <source>Xác nhận mật khẩu</source>
        <translation>确认密码</translation>
    </message>
    <message>
        <source>Vui lòng xác nhận mật khẩu</source>
        <translation>请再次输入密码</translation>
    </message>
    <message>
        <source>Mã mời</source>
        <translation>邀请码</translation>
    </message>
    <message>
        <source>Vui lòng nhập mã mời (không bắt buộc)</source>
        <translation>请输入邀请码（选填）</translation>
    </message>
    <message>
        <source>Tôi đã đọc và đồng ý </source>
        <translation>我已阅读并同意 </translation>
    </message>
    <message>
        <source>Điều khoản dịch vụ</source>
        <translation>服务条款</translation>
    </message>
    <message>
        <source>ĐĂNG KÝ</source>
        <translation>注册</translation>
    </message>
</context>
<context>
    <name>BusyArc</name>
    <message>
        <source>Đang xử lý</source>
        <translation>正在处理</translation>
    </message>
</context>
<context>
    <name>DialogSwitchPackage</name>
    <message>
        <source>Đổi gói dịch vụ</source>
        <translation>更换套餐</translation>
    </message>
    <message>
        <source>Gói đang dùng quyết định danh sách máy chủ khả dụng.</source>
        <translation>当前套餐决定可用的服务器。</translation>
    </message>
</context>
<context>
    <name>DnsSelectorDialog</name>
    <message>
        <source>Chọn DNS</source>
        <translation>选择 DNS</translation>
    </message>
</context>
<context>
    <name>HomeDeviceFooter</name>
    <message>
        <source>Sao chép Device ID</source>
        <translation>复制设备 ID</translation>
    </message>
    <message>
        <source>Tovana không lưu nhật ký hoạt động</source>
        <translation>Tovana 不保存活动日志</translation>
    </message>
</context>
<context>
    <name>HomeExPage</name>
    <message>
        <source>Cài đặt</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Ngắt kết nối</source>
        <translation>断开连接</translation>
    </message>
    <message>
        <source>Kết nối</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Đổi</source>
        <translation>切换</translation>
    </message>
</context>
<context>
    <name>HomeStatStrip</name>
    <message>
        <source>THỜI GIAN</source>
        <translation>时长</translation>
    </message>
    <message>
        <source>TẢI XUỐNG</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>TẢI LÊN</source>
        <translation>上传</translation>
    </message>
</context>
<context>
    <name>HotlineSheet</name>
    <message>
        <source>Chọn số hotline</source>
        <translation>选择热线号码</translation>
    </message>
    <message>
        <source>Gọi %1</source>
        <translation>拨打 %1</translation>
    </message>
</context>
<context>
    <name>LanguageSelectPage</name>
    <message>
        <source>Chọn ngôn ngữ</source>
        <translation>选择语言</translation>
    </message>
    <message>
        <source>Tiếp tục</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>Có thể đổi lại trong phần Cài đặt</source>
        <translation>之后可在“设置”中更改</translation>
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
        <translation>关于 Tovana</translation>
    </message>
    <message>
        <source>Quit Tovana</source>
        <translation>退出 Tovana</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗口</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>关闭窗口</translation>
    </message>
</context>
<context>
    <name>PlaceholderPage</name>
    <message>
        <source>Quay lại</source>
        <translation>返回</translation>
    </message>
</context>
<context>
    <name>ServerListPage</name>
    <message>
        <source>Quay lại</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Sắp xếp theo độ trễ</source>
        <translation>按延迟排序</translation>
    </message>
    <message>
        <source>Đo lại</source>
        <translation>重新测速</translation>
    </message>
    <message>
        <source>Đo lại (đang đo)</source>
        <translation>重新测速（测速中）</translation>
    </message>
    <message>
        <source>Đang tải danh sách máy chủ</source>
        <translation>正在加载服务器列表</translation>
    </message>
    <message>
        <source>Tải lại danh sách máy chủ</source>
        <translation>重新加载服务器列表</translation>
    </message>
</context>
<context>
    <name>SettingExPage</name>
    <message>
        <source>Quay lại</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Tài khoản</source>
        <translation>账户</translation>
    </message>
    <message>
        <source>PREMIUM</source>
        <translation>高级版</translation>
    </message>
    <message>
        <source>DUNG LƯỢNG</source>
        <translation>总流量</translation>
    </message>
    <message>
        <source>ĐÃ DÙNG</source>
        <translation>已用</translation>
    </message>
    <message>
        <source>HẠN (NGÀY)</source>
        <translation>剩余天数</translation>
    </message>
    <message>
        <source>GÓI DỊCH VỤ</source>
        <translation>套餐</translation>
    </message>
    <message>
        <source>Đổi gói dịch vụ</source>
        <translation>更换套餐</translation>
    </message>
    <message>
        <source>ỨNG DỤNG</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Giao diện</source>
        <translation>外观</translation>
    </message>
    <message>
        <source>Sáng</source>
        <translation>浅色</translation>
    </message>
    <message>
        <source>Tối</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Ngôn ngữ</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Tự động kết nối</source>
        <translation>自动连接</translation>
    </message>
    <message>
        <source>Chạy nền khi đóng cửa sổ</source>
        <translation>关闭窗口后在后台运行</translation>
    </message>
    <message>
        <source>Giữ Tovana trong khay hệ thống; chọn Thoát ở khay để đóng hẳn</source>
        <translation>将 Tovana 保留在系统托盘；在托盘中选择“退出”即可完全关闭</translation>
    </message>
    <message>
        <source>Khởi động cùng hệ thống</source>
        <translation>开机自启动</translation>
    </message>
    <message>
        <source>Mở Tovana khi đăng nhập vào máy</source>
        <translation>登录系统时打开 Tovana</translation>
    </message>
    <message>
        <source>Khởi động ẩn trong khay</source>
        <translation>启动时隐藏到托盘</translation>
    </message>
    <message>
        <source>Không mở cửa sổ; Tovana chờ trong khay hệ thống</source>
        <translation>不打开窗口；Tovana 在系统托盘中待命</translation>
    </message>
    <message>
        <source>Tối Ưu Tuyến Đường</source>
        <translation>优化路由</translation>
    </message>
    <message>
        <source>Domain Nga trong danh sách đi trực tiếp</source>
        <translation>列表中的俄罗斯域名直连</translation>
    </message>
    <message>
        <source>Load Balancing</source>
        <translation>负载均衡</translation>
    </message>
    <message>
        <source>Tự chọn máy chủ khả dụng có ping thấp nhất</source>
        <translation>自动选择延迟最低的可用服务器</translation>
    </message>
    <message>
        <source>Tự động cập nhật</source>
        <translation>自动更新</translation>
    </message>
    <message>
        <source>Chu kỳ</source>
        <translation>间隔</translation>
    </message>
    <message>
        <source>Chu kỳ (phút)</source>
        <translation>间隔（分钟）</translation>
    </message>
    <message>
        <source>phút</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>Kiểm tra kết nối</source>
        <translation>连接测试</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Kết nối</source>
        <translation>连接模式</translation>
    </message>
    <message>
        <source>Nhập lại mật khẩu sudo</source>
        <translation>重新输入 sudo 密码</translation>
    </message>
    <message>
        <source>Hỗ trợ kỹ thuật &amp; phản hồi.</source>
        <translation>技术支持与反馈。</translation>
    </message>
    <message>
        <source>Điều khoản sử dụng</source>
        <translation>使用条款</translation>
    </message>
    <message>
        <source>Thông tin ứng dụng</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Nhật ký</source>
        <translation>日志</translation>
    </message>
    <message>
        <source>Khôi phục cài đặt gốc</source>
        <translation>恢复出厂设置</translation>
    </message>
    <message>
        <source>Đăng xuất</source>
        <translation>退出登录</translation>
    </message>
    <message>
        <source>Điều khoản</source>
        <translation>条款</translation>
    </message>
    <message>
        <source>Quyền riêng tư</source>
        <translation>隐私</translation>
    </message>
</context>
<context>
    <name>SignOutDialog</name>
    <message>
        <source>Cảnh báo</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Bạn có chắc chắn muốn đăng xuất?</source>
        <translation>确定要退出登录吗？</translation>
    </message>
    <message>
        <source>Hủy</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Đồng ý</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>SwitchPackageBody</name>
    <message>
        <source>Không có gói nào</source>
        <translation>暂无套餐</translation>
    </message>
</context>
<context>
    <name>SwitchPackageCard</name>
    <message>
        <source>Đang dùng</source>
        <translation>使用中</translation>
    </message>
    <message>
        <source>Chuyển sang gói này</source>
        <translation>切换到此套餐</translation>
    </message>
</context>
<context>
    <name>Tovana</name>
    <message>
        <source>Thiết bị không hợp lệ hoặc lỗi máy chủ</source>
        <translation>设备无效或服务器出错</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>错误： </translation>
    </message>
    <message>
        <source>answer is not JSON</source>
        <translation>响应不是 JSON</translation>
    </message>
    <message>
        <source>Value result is null</source>
        <translation>未返回结果</translation>
    </message>
    <message>
        <source>Không Có Gói Đăng Ký, Vui Lòng Kiểm Tra Lại !!</source>
        <translation>没有订阅，请重新检查！</translation>
    </message>
    <message>
        <source>Tài Khoản Hết Hạn, Vui Lòng Gia Hạn Trước !!</source>
        <translation>账户已过期，请先续订！</translation>
    </message>
    <message>
        <source>Account is expired</source>
        <translation>账户已过期</translation>
    </message>
    <message>
        <source>Vui lòng nhập email</source>
        <translation>请输入邮箱</translation>
    </message>
    <message>
        <source>Vui lòng nhập mật khẩu</source>
        <translation>请输入密码</translation>
    </message>
    <message>
        <source>Mật khẩu tối thiểu 6 ký tự</source>
        <translation>密码至少需要 6 个字符</translation>
    </message>
    <message>
        <source>Vui lòng xác nhận mật khẩu</source>
        <translation>请确认密码</translation>
    </message>
    <message>
        <source>Mật khẩu xác nhận không khớp</source>
        <translation>两次输入的密码不一致</translation>
    </message>
    <message>
        <source>not an absolute http(s) URL</source>
        <translation>不是完整的 http(s) 网址</translation>
    </message>
    <message>
        <source>connection timeout</source>
        <translation>连接超时</translation>
    </message>
    <message>
        <source>receive timeout</source>
        <translation>等待响应超时</translation>
    </message>
    <message>
        <source>response body larger than %1 bytes</source>
        <translation>响应内容超过 %1 字节</translation>
    </message>
    <message>
        <source>redirect to another origin refused</source>
        <translation>已拒绝重定向到其他来源</translation>
    </message>
    <message>
        <source>bad response: status %1</source>
        <translation>响应错误：状态码 %1</translation>
    </message>
    <message>
        <source>body labelled as JSON does not parse</source>
        <translation>标记为 JSON 的响应内容无法解析</translation>
    </message>
    <message>
        <source>answer is not a JSON object</source>
        <translation>响应不是 JSON 对象</translation>
    </message>
    <message>
        <source>Bạn cần đồng ý điều khoản dịch vụ</source>
        <translation>您需要同意服务条款</translation>
    </message>
    <message>
        <source>Đăng ký thành công</source>
        <translation>注册成功</translation>
    </message>
    <message>
        <source>Đăng ký thất bại</source>
        <translation>注册失败</translation>
    </message>
    <message>
        <source>Gửi (%1s)</source>
        <translation>发送（%1s）</translation>
    </message>
    <message>
        <source>Gửi</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>Đã gửi mã xác minh</source>
        <translation>验证码已发送</translation>
    </message>
    <message>
        <source>Gửi mã thất bại</source>
        <translation>验证码发送失败</translation>
    </message>
    <message>
        <source>Vui lòng nhập mã xác minh</source>
        <translation>请输入验证码</translation>
    </message>
    <message>
        <source>Đổi mật khẩu thành công</source>
        <translation>密码修改成功</translation>
    </message>
    <message>
        <source>Đổi mật khẩu thất bại</source>
        <translation>密码修改失败</translation>
    </message>
    <message>
        <source>: Không tìm thấy URL</source>
        <translation>：未找到 URL</translation>
    </message>
    <message>
        <source>Đã Hết Đăng Nhập, Vui Lòng Đăng Nhập Lại !!</source>
        <translation>登录已过期，请重新登录！</translation>
    </message>
    <message>
        <source>Lưu lượng </source>
        <translation>流量 </translation>
    </message>
    <message>
        <source> GB · Thiết bị </source>
        <translation> GB · 设备 </translation>
    </message>
    <message>
        <source>HSD </source>
        <translation>到期： </translation>
    </message>
    <message>
        <source>Unknown Plan</source>
        <translation>未知套餐</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>不限</translation>
    </message>
    <message>
        <source>Trọn đời</source>
        <translation>永久</translation>
    </message>
    <message>
        <source>Đổi gói thất bại</source>
        <translation>更换套餐失败</translation>
    </message>
    <message>
        <source>the new subscription could not be stored</source>
        <translation>无法保存新的订阅</translation>
    </message>
    <message>
        <source>Đổi gói thành công!</source>
        <translation>套餐更换成功！</translation>
    </message>
    <message>
        <source>Lỗi: </source>
        <translation>错误： </translation>
    </message>
    <message>
        <source>Chỉ hỗ trợ tải &amp; cài APK trên Android.</source>
        <translation>仅 Android 支持下载并安装 APK。</translation>
    </message>
    <message>
        <source>Phiên bản mới: </source>
        <translation>新版本： </translation>
    </message>
    <message>
        <source>Cập nhật ứng dụng</source>
        <translation>应用更新</translation>
    </message>
    <message>
        <source>Tải file APK và cài đặt trực tiếp.</source>
        <translation>下载 APK 文件并直接安装。</translation>
    </message>
    <message>
        <source>Chưa tải</source>
        <translation>未下载</translation>
    </message>
    <message>
        <source>Đã tải: 0 B</source>
        <translation>已下载：0 B</translation>
    </message>
    <message>
        <source>JSON cấu hình Xray không hợp lệ</source>
        <translation>Xray 配置 JSON 无效</translation>
    </message>
    <message>
        <source>Mặc định · Nhanh, ổn định và tương thích rộng</source>
        <translation>默认 · 快速、稳定、兼容性好</translation>
    </message>
    <message>
        <source>Ưu tiên quyền riêng tư và tốc độ</source>
        <translation>注重隐私与速度</translation>
    </message>
    <message>
        <source>Chặn quảng cáo và trình theo dõi</source>
        <translation>拦截广告和跟踪器</translation>
    </message>
    <message>
        <source>Chặn tên miền độc hại và lừa đảo</source>
        <translation>拦截恶意和钓鱼域名</translation>
    </message>
    <message>
        <source>Load Balancing · Ping thấp nhất</source>
        <translation>负载均衡 · 最低延迟</translation>
    </message>
    <message>
        <source>Ưu tiên máy chủ khả dụng có độ trễ thấp nhất</source>
        <translation>优先选择延迟最低的可用服务器</translation>
    </message>
    <message>
        <source>Load Balancing · Ổn định</source>
        <translation>负载均衡 · 稳定</translation>
    </message>
    <message>
        <source>Tự chọn trong nhóm máy chủ ổn định và chuyển khi lỗi</source>
        <translation>从稳定服务器组中自动选择，出错时切换</translation>
    </message>
    <message>
        <source>Load Balancing · Luân phiên</source>
        <translation>负载均衡 · 轮询</translation>
    </message>
    <message>
        <source>Phân phối kết nối lần lượt qua máy chủ khả dụng</source>
        <translation>将连接依次分配到各可用服务器</translation>
    </message>
    <message>
        <source>link cấu hình không hợp lệ</source>
        <translation>配置链接无效</translation>
    </message>
    <message>
        <source>link cấu hình thiếu trường bắt buộc</source>
        <translation>配置链接缺少必填字段</translation>
    </message>
    <message>
        <source>không thể đọc cấu hình</source>
        <translation>无法读取配置</translation>
    </message>
    <message>
        <source>Không có máy chủ để tạo cấu hình Xray</source>
        <translation>没有可用于生成 Xray 配置的服务器</translation>
    </message>
    <message>
        <source>thiếu link cấu hình</source>
        <translation>缺少配置链接</translation>
    </message>
    <message>
        <source>JSON cấu hình không hợp lệ</source>
        <translation>配置 JSON 无效</translation>
    </message>
    <message>
        <source>không tìm thấy outbound proxy</source>
        <translation>未找到代理出站</translation>
    </message>
    <message>
        <source>Không có máy chủ hợp lệ. </source>
        <translation>没有有效的服务器。 </translation>
    </message>
    <message>
        <source>outbound proxy thiếu protocol</source>
        <translation>代理出站缺少协议</translation>
    </message>
    <message>
        <source>outbound proxy thiếu địa chỉ máy chủ</source>
        <translation>代理出站缺少服务器地址</translation>
    </message>
    <message>
        <source>outbound proxy thiếu settings</source>
        <translation>代理出站缺少 settings</translation>
    </message>
    <message>
        <source> thiếu user ID</source>
        <translation> 缺少用户 ID</translation>
    </message>
    <message>
        <source>trojan thiếu password</source>
        <translation>trojan 缺少密码</translation>
    </message>
    <message>
        <source>shadowsocks thiếu method hoặc password</source>
        <translation>shadowsocks 缺少加密方式或密码</translation>
    </message>
    <message>
        <source>wireguard thiếu private/public key</source>
        <translation>wireguard 缺少私钥/公钥</translation>
    </message>
    <message>
        <source>Máy chủ %1</source>
        <translation>服务器 %1</translation>
    </message>
    <message>
        <source>Không thể đọc cấu hình máy chủ.</source>
        <translation>无法读取服务器配置。</translation>
    </message>
    <message>
        <source>; và %1 máy chủ khác</source>
        <translation>; 以及其他 %1 台服务器</translation>
    </message>
    <message>
        <source>Vui Lòng Chờ 2 Giây...</source>
        <translation>请等待 2 秒...</translation>
    </message>
    <message>
        <source>Chưa có gói đăng ký, vui lòng mua gói và thử lại !!</source>
        <translation>尚无订阅，请购买套餐后重试！</translation>
    </message>
    <message>
        <source>Gói đăng ký đã hết hạn, vui lòng gia hạn và tải lại thông tin !!</source>
        <translation>订阅已过期，请续订后重新加载信息！</translation>
    </message>
    <message>
        <source>Bạn đã hết dung lượng, kết nối có thể bị gián đoạn. Vui lòng mua thêm dung lượng.</source>
        <translation>您的流量已用完，连接可能会中断。请购买更多流量。</translation>
    </message>
    <message>
        <source>Mất kết nối: lõi Xray đã dừng.</source>
        <translation>连接已断开：Xray 核心已停止。</translation>
    </message>
    <message>
        <source>Mất kết nối: trình trợ giúp TUN đã dừng.</source>
        <translation>连接已断开：TUN 助手已停止。</translation>
    </message>
    <message>
        <source>Không thể tự động kết nối: </source>
        <translation>无法自动连接： </translation>
    </message>
    <message>
        <source>Không thể tự động kết nối.</source>
        <translation>无法自动连接。</translation>
    </message>
    <message>
        <source>Máy chủ đã chọn</source>
        <translation>所选服务器</translation>
    </message>
    <message>
        <source>Không thể tạo cấu hình: </source>
        <translation>无法生成配置： </translation>
    </message>
    <message>
        <source>Đã bỏ qua %1 máy chủ lỗi. </source>
        <translation>已跳过 %1 台出错的服务器。 </translation>
    </message>
    <message>
        <source>Auto Server</source>
        <translation>自动选择服务器</translation>
    </message>
    <message>
        <source>Tự chọn máy chủ tốt hoặc ngẫu nhiên</source>
        <translation>自动选择优质或随机服务器</translation>
    </message>
    <message>
        <source>gsettings could not be started: </source>
        <translation>无法启动 gsettings： </translation>
    </message>
    <message>
        <source>gsettings did not answer: </source>
        <translation>gsettings 未响应： </translation>
    </message>
    <message>
        <source>gsettings set %1 %2 failed (%3): %4</source>
        <translation>gsettings set %1 %2 失败（%3）：%4</translation>
    </message>
    <message>
        <source>no free local port: </source>
        <translation>没有可用的本地端口： </translation>
    </message>
    <message>
        <source>Cannot resolve VPS endpoints: </source>
        <translation>无法解析服务器地址： </translation>
    </message>
    <message>
        <source>DNS resolution failed for VPS. Cannot setup VPN routes safely.</source>
        <translation>服务器 DNS 解析失败，无法安全地设置 VPN 路由。</translation>
    </message>
    <message>
        <source>Cannot resolve the physical network interface for optimized routing.</source>
        <translation>无法找到用于优化路由的物理网络接口。</translation>
    </message>
    <message>
        <source>XrayTun did not start (no administrator password, or no SOCKS host)</source>
        <translation>XrayTun 未能启动（没有管理员密码或 SOCKS 主机）</translation>
    </message>
    <message>
        <source>XrayTun did not start: </source>
        <translation>XrayTun 未能启动： </translation>
    </message>
    <message>
        <source>System proxy could not be set for %1 and %2</source>
        <translation>无法将系统代理设置为 %1 和 %2</translation>
    </message>
    <message>
        <source>core library not initialised: </source>
        <translation>核心库未初始化： </translation>
    </message>
    <message>
        <source> is not bound</source>
        <translation> 未绑定</translation>
    </message>
    <message>
        <source>cannot open core library </source>
        <translation>无法打开核心库 </translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>core library lacks </source>
        <translation>核心库缺少 </translation>
    </message>
    <message>
        <source>StartCore gave no result</source>
        <translation>核心未返回结果</translation>
    </message>
    <message>
        <source>Máy này không có %1 nên chế độ XrayTun không dùng được. Hãy chọn Proxy trong Cài đặt.</source>
        <translation>此电脑没有 %1，无法使用 XrayTun 模式。请在“设置”中选择 Proxy。</translation>
    </message>
    <message>
        <source>Không tìm thấy trình trợ giúp TUN (%1). Hãy cài lại ứng dụng hoặc chọn Proxy trong Cài đặt.</source>
        <translation>未找到 TUN 助手（%1）。请重新安装应用或在“设置”中选择 Proxy。</translation>
    </message>
    <message>
        <source>Không tìm thấy lệnh ip (gói iproute2). Hãy cài nó hoặc chọn Proxy trong Cài đặt.</source>
        <translation>未找到 ip 命令（iproute2 软件包）。请安装它或在“设置”中选择 Proxy。</translation>
    </message>
    <message>
        <source>Chế độ XrayTun cần quyền quản trị: hãy chạy với quyền root hoặc cài sudo. Hoặc chọn Proxy trong Cài đặt.</source>
        <translation>XrayTun 模式需要管理员权限：请以 root 身份运行或安装 sudo。也可以在“设置”中选择 Proxy。</translation>
    </message>
    <message>
        <source>the SOCKS address is not an IPv4 address with a port</source>
        <translation>SOCKS 地址不是带端口的 IPv4 地址</translation>
    </message>
    <message>
        <source>the server %1 is on this machine; TUN mode would send its own traffic back into the tunnel (use Proxy mode)</source>
        <translation>服务器 %1 位于本机；TUN 模式会把它自身的流量送回隧道（请使用 Proxy 模式）</translation>
    </message>
    <message>
        <source>no administrator password</source>
        <translation>没有管理员密码</translation>
    </message>
    <message>
        <source>no IPv4 default gateway; connect to a network first</source>
        <translation>没有 IPv4 默认网关；请先连接网络</translation>
    </message>
    <message>
        <source>the record of the change could not be saved</source>
        <translation>无法保存此次更改的记录</translation>
    </message>
    <message>
        <source>cannot write the helper&apos;s configuration: </source>
        <translation>无法写入助手配置： </translation>
    </message>
    <message>
        <source>it did not come up in time</source>
        <translation>未能及时启动</translation>
    </message>
    <message>
        <source>it ended without a word</source>
        <translation>未给出任何信息就退出了</translation>
    </message>
    <message>
        <source>the TUN helper failed: </source>
        <translation>TUN 助手出错： </translation>
    </message>
    <message>
        <source>cannot create a private directory: </source>
        <translation>无法创建私有文件夹： </translation>
    </message>
    <message>
        <source>no private directory on this platform</source>
        <translation>此平台不支持私有文件夹</translation>
    </message>
    <message>
        <source>Chế độ XrayTun không hỗ trợ trên hệ điều hành này. Hãy chọn Proxy trong Cài đặt.</source>
        <translation>此操作系统不支持 XrayTun 模式。请在“设置”中选择 Proxy。</translation>
    </message>
    <message>
        <source>networksetup could not be started: </source>
        <translation>无法启动 networksetup： </translation>
    </message>
    <message>
        <source>no such program: </source>
        <translation>找不到程序： </translation>
    </message>
    <message>
        <source>timed out after %1 ms</source>
        <translation>%1 毫秒后超时</translation>
    </message>
    <message>
        <source>Yêu cầu quyền truy cập</source>
        <translation>需要授权</translation>
    </message>
    <message>
        <source>Tovana cần quyền quản trị máy Mac để thiết lập mạng riêng ảo (VPN). Vui lòng nhập mật khẩu đăng nhập Mac của bạn để tiếp tục.</source>
        <translation>Tovana 需要 Mac 管理员权限来设置 VPN。请输入您的 Mac 登录密码以继续。</translation>
    </message>
    <message>
        <source>Mật khẩu máy Mac</source>
        <translation>Mac 密码</translation>
    </message>
    <message>
        <source>Mật khẩu chỉ được dùng một lần để cấp quyền và tự động xoá khi bạn đóng ứng dụng.</source>
        <translation>密码仅用于一次授权，关闭应用时会自动清除。</translation>
    </message>
    <message>
        <source>Huỷ</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Cho phép</source>
        <translation>允许</translation>
    </message>
    <message>
        <source>Mật khẩu không chính xác</source>
        <translation>密码不正确</translation>
    </message>
    <message>
        <source>the record of the system proxy change could not be saved; the system proxy was left unchanged</source>
        <translation>无法保存系统代理更改的记录；系统代理保持不变</translation>
    </message>
    <message>
        <source>System proxy mode is not supported on this platform; use proxy mode instead</source>
        <translation>此平台不支持系统代理模式；请改用 Proxy 模式</translation>
    </message>
    <message>
        <source>không xác định được đường dẫn chương trình</source>
        <translation>无法确定程序路径</translation>
    </message>
    <message>
        <source>đường dẫn chương trình có ký tự không hợp lệ</source>
        <translation>程序路径包含无效字符</translation>
    </message>
    <message>
        <source>không tạo được thư mục </source>
        <translation>无法创建文件夹 </translation>
    </message>
    <message>
        <source>không hỗ trợ trên hệ thống này</source>
        <translation>此系统不支持</translation>
    </message>
    <message>
        <source>Vui lòng chờ kết nối hoàn tất</source>
        <translation>请等待连接完成</translation>
    </message>
    <message>
        <source>Hãy ngắt kết nối trước khi đổi máy chủ</source>
        <translation>请先断开连接再更换服务器</translation>
    </message>
    <message>
        <source>Chế độ mới áp dụng ở lần kết nối tiếp theo</source>
        <translation>新模式将在下次连接时生效</translation>
    </message>
    <message>
        <source>Không Có</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Trọn Đời</source>
        <translation>永久</translation>
    </message>
    <message>
        <source>Hết Hạn</source>
        <translation>已过期</translation>
    </message>
    <message>
        <source>Không giới hạn</source>
        <translation>无限制</translation>
    </message>
    <message>
        <source>Gói đã hết hạn &amp; hết dung lượng.</source>
        <translation>套餐已过期且流量已用完。</translation>
    </message>
    <message>
        <source>Gói đã hết hạn.</source>
        <translation>套餐已过期。</translation>
    </message>
    <message>
        <source>Đã hết dung lượng gói.</source>
        <translation>套餐流量已用完。</translation>
    </message>
    <message>
        <source>Đang Kết Nối...</source>
        <translation>正在连接...</translation>
    </message>
    <message>
        <source>Vui Lòng Chờ...</source>
        <translation>请稍候...</translation>
    </message>
    <message>
        <source>Đã Ngắt Kết Nối</source>
        <translation>已断开连接</translation>
    </message>
    <message>
        <source>IP mới</source>
        <translation>新 IP</translation>
    </message>
    <message>
        <source>IP thật</source>
        <translation>真实 IP</translation>
    </message>
    <message>
        <source> · đang kiểm tra...</source>
        <translation> · 检测中...</translation>
    </message>
    <message>
        <source> máy chủ · </source>
        <translation> 台服务器 · </translation>
    </message>
    <message>
        <source>Đang kết nối</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>Sẵn sàng</source>
        <translation>就绪</translation>
    </message>
    <message>
        <source>Đã sao chép Device ID</source>
        <translation>已复制设备 ID</translation>
    </message>
    <message>
        <source>Hết hạn</source>
        <translation>已过期</translation>
    </message>
    <message>
        <source>đến </source>
        <translation>至 </translation>
    </message>
    <message>
        <source>Đã lưu tạm mật khẩu</source>
        <translation>密码已临时保存</translation>
    </message>
    <message>
        <source>Chưa nhập mật khẩu</source>
        <translation>尚未输入密码</translation>
    </message>
    <message>
        <source>Gia hạn tự động</source>
        <translation>自动续订</translation>
    </message>
    <message>
        <source>Sẽ hỏi lại mật khẩu lần kết nối tiếp</source>
        <translation>下次连接时将再次询问密码</translation>
    </message>
    <message>
        <source>Đã khôi phục (UI)</source>
        <translation>已恢复（界面）</translation>
    </message>
    <message>
        <source>Không thể mở liên kết: </source>
        <translation>无法打开链接： </translation>
    </message>
    <message>
        <source>Đã chọn: </source>
        <translation>已选择： </translation>
    </message>
    <message>
        <source>Kênh chính · tiếng Việt</source>
        <translation>主要渠道 · 越南语</translation>
    </message>
    <message>
        <source> · русский / tiếng Việt</source>
        <translation> · 俄语 / 越南语</translation>
    </message>
    <message>
        <source>Nhóm hỗ trợ</source>
        <translation>支持群组</translation>
    </message>
    <message>
        <source>Hotline</source>
        <translation>热线电话</translation>
    </message>
    <message>
        <source>Gọi trực tiếp</source>
        <translation>直接拨打</translation>
    </message>
    <message>
        <source>Tovana VPN client</source>
        <translation>Tovana VPN 客户端</translation>
    </message>
    <message>
        <source>Close the window after &lt;ms&gt; milliseconds.</source>
        <translation>在 &lt;ms&gt; 毫秒后关闭窗口。</translation>
    </message>
    <message>
        <source>Start in the tray without the window, where a tray icon is shown.</source>
        <translation>启动时不打开窗口，仅在托盘中运行（需显示托盘图标）。</translation>
    </message>
    <message numerus="yes">
        <source>%n Ngày</source>
        <translation>
            <numerusform>%n 天</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Còn lại %n ngày</source>
        <translation>
            <numerusform>剩余 %n 天</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Đóng</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Thử lại</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Tải APK</source>
        <translation>下载 APK</translation>
    </message>
</context>
<context>
    <name>V6Sheet</name>
    <message>
        <source>Đóng</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>WebViewWidgetCustom</name>
    <message>
        <source>Quay lại</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Mở bằng trình duyệt</source>
        <translation>在浏览器中打开</translation>
    </message>
</context>
<context>
    <name>WelcomeOnboardPage</name>
    <message>
        <source>Mượt · Ổn định · Siêu tốc</source>
        <translation>流畅 · 稳定 · 极速</translation>
    </message>
    <message>
        <source>Không lưu nhật ký hoạt động</source>
        <translation>不保存活动日志</translation>
    </message>
    <message>
        <source>Máy chủ quốc tế tốc độ cao</source>
        <translation>高速国际服务器</translation>
    </message>
    <message>
        <source>Một tài khoản, 5 thiết bị</source>
        <translation>一个账户，5 台设备</translation>
    </message>
    <message>
        <source>Đăng nhập</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Tạo tài khoản mới</source>
        <translation>创建新账户</translation>
    </message>
    <message>
        <source>Tiếp tục nghĩa là bạn đồng ý Điều khoản &amp; Quyền riêng tư</source>
        <translation>继续即表示您同意服务条款和隐私政策</translation>
    </message>
</context>
<context>
    <name>tovana::AboutInfo</name>
    <message>
        <source>Phiên bản...</source>
        <translation>版本...</translation>
    </message>
    <message>
        <source>Phiên bản </source>
        <translation>版本 </translation>
    </message>
</context>
<context>
    <name>tovana::HomeViewModel</name>
    <message>
        <source>HSD </source>
        <translation>有效期： </translation>
    </message>
</context>
<context>
    <name>tovana::LanguageChoice</name>
    <message>
        <source>Vietnamese</source>
        <translation>越南语</translation>
    </message>
    <message>
        <source>Tiếng Anh</source>
        <translation>英语</translation>
    </message>
    <message>
        <source>Tiếng Trung</source>
        <translation>简体中文</translation>
    </message>
</context>
<context>
    <name>tovana::LinkLauncher</name>
    <message>
        <source>Không thể mở liên kết: </source>
        <translation>无法打开链接： </translation>
    </message>
</context>
<context>
    <name>tovana::ServerListModel</name>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source> MÁY CHỦ</source>
        <translation> 台服务器</translation>
    </message>
    <message>
        <source>timeout</source>
        <translation>超时</translation>
    </message>
</context>
<context>
    <name>tovana::ServerListState</name>
    <message>
        <source>Load Balancing · %1 máy chủ</source>
        <translation>负载均衡 · %1 台服务器</translation>
    </message>
    <message>
        <source>Vị trí</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Tìm chế độ cân bằng...</source>
        <translation>搜索均衡模式...</translation>
    </message>
    <message>
        <source>Tìm thành phố hoặc quốc gia...</source>
        <translation>搜索城市或国家...</translation>
    </message>
    <message>
        <source>Không tìm thấy chế độ cân bằng</source>
        <translation>未找到均衡模式</translation>
    </message>
    <message>
        <source>Không tìm thấy máy chủ</source>
        <translation>未找到服务器</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>Download lỗi: </source>
        <translation>下载失败： </translation>
    </message>
</context>
<context>
    <name>tovana::SingleInstance</name>
    <message>
        <source>cannot create %1</source>
        <translation>无法创建 %1</translation>
    </message>
    <message>
        <source>process %1 holds %2 but does not answer</source>
        <translation>进程 %1 占用了 %2，但没有响应</translation>
    </message>
    <message>
        <source>Tovana is already running: its window was brought to the front.</source>
        <translation>Tovana 已在运行：已将其窗口切换到前台。</translation>
    </message>
    <message>
        <source>Tovana is already running (%1). Close it before starting another copy.</source>
        <translation>Tovana 已在运行（%1）。请先关闭它，再启动另一个副本。</translation>
    </message>
    <message>
        <source>Tovana cannot start: %1.</source>
        <translation>Tovana 无法启动：%1。</translation>
    </message>
</context>
<context>
    <name>tovana::StartupSettings</name>
    <message>
        <source>Không bật được khởi động cùng hệ thống: </source>
        <translation>无法开启开机自启动： </translation>
    </message>
    <message>
        <source>Không tắt được khởi động cùng hệ thống: </source>
        <translation>无法关闭开机自启动： </translation>
    </message>
</context>
<context>
    <name>tovana::TrayModel</name>
    <message>
        <source>Đã Ngắt Kết Nối</source>
        <translation>已断开连接</translation>
    </message>
    <message>
        <source>Mở Tovana để đăng nhập và chọn máy chủ</source>
        <translation>打开 Tovana 登录并选择服务器</translation>
    </message>
    <message>
        <source>Chưa chọn máy chủ</source>
        <translation>未选择服务器</translation>
    </message>
    <message>
        <source>Ngắt kết nối</source>
        <translation>断开连接</translation>
    </message>
    <message>
        <source>Kết nối</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Mở Tovana</source>
        <translation>打开 Tovana</translation>
    </message>
    <message>
        <source>Thoát</source>
        <translation>退出</translation>
    </message>
</context>
<context>
    <name>tovana::WebPageState</name>
    <message>
        <source>Không có địa chỉ trang web để mở.</source>
        <translation>没有可打开的网页地址。</translation>
    </message>
    <message>
        <source>Không thể hiển thị trang web trong ứng dụng. Bạn có thể mở trang này bằng trình duyệt.</source>
        <translation>无法在应用内显示此网页。您可以在浏览器中打开它。</translation>
    </message>
</context>
</TS>
