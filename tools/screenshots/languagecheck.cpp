#include "languagecheck.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace tovana::screenshots::LanguageCheck {

namespace {

// Words that stay whatever the language: the product, protocols, modes and
// units, the languages' own names, and the scenes' sample data.
const QSet<QString> &allowedWords()
{
    static const QSet<QString> words = [] {
        const char *const list[] = {
            // Product, protocols, modes, technical names.
            "Tovana", "Xray", "XrayTun", "Proxy", "TUN", "VPN", "VLESS", "VMESS", "VMess", "Trojan", "TROJAN",
            "Shadowsocks", "SS", "Hysteria", "HYSTERIA", "Hysteria2", "WireGuard", "WIREGUARD", "SOCKS5", "SOCKS",
            "HTTP", "HTTPS", "TCP", "UDP", "DNS", "IP", "ID", "HWID", "X-Device", "Google", "Cloudflare",
            "Quad9", "AdGuard", "OpenDNS", "Telegram", "Zalo", "WhatsApp", "Messenger", "Facebook", "Hotline",
            "macOS", "MacBookPro18", "PREMIUM", "Premium", "Auto", "AUTO", "TLS", "REALITY", "gRPC", "WS",
            "XHTTP", "QUIC", "ms", "MB", "GB", "KB", "TB", "B", "s", "min", "v2", "VI", "EN", "OK",
            // The languages' own names.
            "Tiếng", "Việt", "English", "中文", "简体中文",
            // Names of platforms and tools that stay as they are.
            "sudo", "Mac", "APK", "Android", "TUIC",
            // Sample data of the scenes: servers, places, plans, people, addresses.
            "Hà", "Nội", "Hồ", "Chí", "Minh", "Viettel", "VNPT", "FPT", "Singapore", "Tokyo", "Seoul",
            "Frankfurt", "Unknown", "Tối", "ưu", "Gói", "tháng", "năm", "nguyen", "van", "an", "tovana", "lan",
            "example", "vn", "app", "Nguyễn", "Văn", "An", "Đà", "Nẵng", "Sài", "Gòn", "Hải", "Phòng", "Los",
            "Angeles", "Amsterdam", "London", "Sydney",
        };
        QSet<QString> set;
        for (const char *word : list)
            set.insert(QString::fromUtf8(word));
        return set;
    }();
    return words;
}

// Whole texts that stay as they are: lines written in several languages on
// purpose, and the scenes' sample data (a server's or a plan's name, a
// message the panel sends, a toast's sample text). They are taken out of a
// text before its words are looked at.
const QStringList &allowedTexts()
{
    static const QStringList texts = [] {
        const char *const list[] = {
            "Выберите язык · Select language · 选择语言",
            "Singapore Premium 02 · Tốc độ cao cho game và streaming",
            "Gói Premium 12 tháng · Tốc độ cao không giới hạn",
            "Gói Bạc",
            "Hướng dẫn sử dụng",  // the web page scene's subtitle, handed in by the scene
            "Tài khoản của bạn tạm thời bị khoá vì đăng nhập sai quá nhiều lần. Vui lòng thử lại sau 30 phút.",
            "Không thể kết nối tới máy chủ. Vui lòng kiểm tra kết nối mạng và thử lại sau ít phút nữa.",
        };
        QStringList out;
        for (const char *text : list)
            out << QString::fromUtf8(text);
        return out;
    }();
    return texts;
}

// Letters only Vietnamese writes (with their tone marks), beyond plain ASCII.
bool isVietnameseLetter(QChar c)
{
    static const QString letters = QString::fromUtf8(
        "àáạảãâầấậẩẫăằắặẳẵèéẹẻẽêềếệểễìíịỉĩòóọỏõôồốộổỗơờớợởỡùúụủũưừứựửữỳýỵỷỹđ");
    return letters.contains(c.toLower());
}

bool isHan(QChar c)
{
    return (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) || (c.unicode() >= 0x3400 && c.unicode() <= 0x4DBF);
}

}

QStringList strayWords(const QString &text, const QString &language)
{
    static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString plain = text;
    plain.remove(markup);
    for (const QString &allowed : allowedTexts())
        plain.replace(allowed, QStringLiteral(" "));
    QStringList stray;
    for (QString word : plain.split(space, Qt::SkipEmptyParts)) {
        // Punctuation around a word is no part of it.
        while (!word.isEmpty() && !word.front().isLetterOrNumber())
            word.remove(0, 1);
        while (!word.isEmpty() && !word.back().isLetterOrNumber() && !word.back().isMark())
            word.chop(1);
        // Numbers, addresses, versions and identifiers are no words of a language.
        const bool technical = std::any_of(word.cbegin(), word.cend(), [](QChar c) {
            return c.isDigit() || c == u'@' || c == u'.' || c == u'/' || c == u'_' || c == u':';
        });
        if (word.isEmpty() || technical || allowedWords().contains(word))
            continue;
        bool vietnamese = false, han = false, latin = false;
        for (const QChar c : std::as_const(word)) {
            vietnamese = vietnamese || isVietnameseLetter(c);
            han = han || isHan(c);
            latin = latin || (c.unicode() < 0x80 && c.isLetter());
        }
        bool out = false;
        if (language == QLatin1String("en"))
            out = vietnamese || han;
        else if (language == QLatin1String("zh"))
            out = vietnamese || (latin && !han && word.size() >= 3);
        else
            out = han;
        if (out && !stray.contains(word))
            stray << word;
    }
    return stray;
}

namespace {

// The program's diagnostic lines (the log view) are written in English for
// every language, as support reads them.
bool isDiagnostics(const QQuickItem *item)
{
    return item->objectName().startsWith(QLatin1String("logLine_"));
}

void collect(QQuickItem *item, QStringList &texts)
{
    if (!item || !item->isVisible() || item->opacity() <= 0.0 || isDiagnostics(item))
        return;
    const QVariant text = item->property("text");
    if (text.isValid() && text.canConvert<QString>() && item->inherits("QQuickText"))
        texts << text.toString();
    else if (text.isValid() && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")))
        texts << item->property("placeholderText").toString();  // what the user typed is theirs
    if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item))
        texts << accessible->text(QAccessible::Name) << accessible->text(QAccessible::Description);
    for (QQuickItem *child : item->childItems())
        collect(child, texts);
}

}

namespace {

// (Qt Quick gives a whole Page the page-tab role; a page is no control.)
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::ListItem:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
        return true;
    default:
        return false;
    }
}

void collectUnnamed(QQuickItem *item, QStringList &out)
{
    if (!item || !item->isVisible() || item->opacity() <= 0.0 || !item->isEnabled() || isDiagnostics(item))
        return;
    if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item)) {
        const QAccessible::Role role = accessible->role();
        if (isControl(role) && accessible->text(QAccessible::Name).trimmed().isEmpty()
            && !accessible->state().invisible)
            out << QStringLiteral("%1 %2 (%3)").arg(int(role)).arg(item->objectName(),
                                                                   QString::fromLatin1(item->metaObject()->className()));
    }
    for (QQuickItem *child : item->childItems())
        collectUnnamed(child, out);
}

}

static void collectControls(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item || !item->isVisible() || item->opacity() <= 0.0 || !item->isEnabled() || isDiagnostics(item))
        return;
    if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item))
        if (isControl(accessible->role()) && !accessible->state().invisible)
            out << item;
    for (QQuickItem *child : item->childItems())
        collectControls(child, out);
}

// The open popup items (sheets, dialogs) on the window's overlay: while one
// is open, only its controls take the keyboard.
static QList<QQuickItem *> openPopups(QQuickWindow *window)
{
    QList<QQuickItem *> popups;
    for (QQuickItem *child : window->contentItem()->childItems())
        if (child->inherits("QQuickOverlay"))
            for (QQuickItem *popup : child->childItems())
                if (popup->isVisible() && popup->opacity() > 0.0 && !popup->childItems().isEmpty())
                    popups << popup;
    return popups;
}

// The list an item is an entry of, if any: a list is one stop of the Tab
// chain, its entries are reached with the arrow keys.
static const QQuickItem *listOf(const QQuickItem *item)
{
    for (const QQuickItem *i = item->parentItem(); i; i = i->parentItem())
        if (i->inherits("QQuickListView") || i->inherits("QQuickGridView"))
            return i;
    return nullptr;
}

QStringList controlsOffTheTabChain(QQuickWindow *window)
{
    QList<QQuickItem *> controls;
    const QList<QQuickItem *> popups = openPopups(window);
    if (popups.isEmpty()) {
        collectControls(window->contentItem(), controls);
    } else {
        for (QQuickItem *popup : popups)
            collectControls(popup, controls);
    }
    QSet<const QQuickItem *> reached;
    QList<const QQuickItem *> order;  // the controls (or lists) in the order Tab first reached them
    const int presses = int(controls.size()) * 3 + 3;
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        for (const QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem()) {
            const bool stop = controls.contains(const_cast<QQuickItem *>(item)) || item->inherits("QQuickListView");
            if (stop && !reached.contains(item) && order.size() < controls.size() + 8)
                order << item;
            reached.insert(item);
        }
    }
    // The order follows the layout: top to bottom, and left to right within
    // a row; the chain may start anywhere, so it may turn back to the top once.
    auto before = [](const QQuickItem *a, const QQuickItem *b) {
        const QPointF pa = a->mapToScene(QPointF(a->width() / 2, a->height() / 2));
        const QPointF pb = b->mapToScene(QPointF(b->width() / 2, b->height() / 2));
        constexpr qreal row = 12;
        return pb.y() < pa.y() - row || (std::abs(pb.y() - pa.y()) <= row && pb.x() < pa.x() - row);
    };
    int turns = 0;
    QStringList backwards;
    for (int i = 1; i < order.size(); ++i) {
        if (before(order[i - 1], order[i])) {
            ++turns;
            backwards << order[i - 1]->objectName() + QStringLiteral(" → ") + order[i]->objectName();
        }
    }
    QStringList out;
    for (QQuickItem *control : std::as_const(controls)) {
        const QQuickItem *list = listOf(control);
        if (!reached.contains(control) && !(list && reached.contains(list)))
            out << QStringLiteral("%1 (%2)").arg(control->objectName(), QString::fromLatin1(control->metaObject()->className()));
    }
    out.removeDuplicates();
    if (turns > 1)
        out << QStringLiteral("focus order against the layout: ") + backwards.join(QStringLiteral(", "));
    return out;
}

QStringList unnamedControls(QQuickWindow *window)
{
    QStringList out;
    collectUnnamed(window->contentItem(), out);
    out.removeDuplicates();
    return out;
}

QStringList strayTexts(QQuickWindow *window, const QString &language)
{
    QStringList texts;
    collect(window->contentItem(), texts);
    QStringList stray;
    for (const QString &text : std::as_const(texts)) {
        if (text.isEmpty())
            continue;
        const QStringList words = strayWords(text, language);
        const QString entry = text.simplified() + QStringLiteral("  [") + words.join(QStringLiteral(", ")) + u']';
        if (!words.isEmpty() && !stray.contains(entry))
            stray << entry;
    }
    return stray;
}

}
