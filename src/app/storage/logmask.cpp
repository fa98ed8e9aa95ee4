#include "storage/logmask.h"

#include "storage/cacheutil.h"
#include "storage/keys.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <algorithm>

namespace tovana {

namespace {

constexpr int kShortestSecret = 4;

struct Secrets {
    QMutex mutex;
    QHash<QString, int> held; // Hold objects alive per text
    QStringList store;        // the secure store's values as last read
    QStringList all;          // both, with their percent-encoded forms, longest first

    void rebuild()
    {
        QStringList texts = store;
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            texts << it.key();
        QStringList expanded;
        for (const QString &text : std::as_const(texts)) {
            if (text.size() < kShortestSecret)
                continue;
            expanded << text;
            const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text));
            if (encoded != text)
                expanded << encoded;
        }
        expanded.removeDuplicates();
        std::sort(expanded.begin(), expanded.end(),
                  [](const QString &a, const QString &b) { return a.size() > b.size(); });
        all = expanded;
    }
};

Secrets &secrets()
{
    static Secrets s;
    return s;
}

bool onApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// The secure store's secrets, read on the application's thread only.
void refreshFromStore(Secrets &s)
{
    if (!onApplicationThread())
        return;
    QStringList now;
    if (CacheUtil::isOpen()) {
        for (const char *key : {Keys::AUTH_DATA, Keys::PASSWORD, Keys::MAC_SUDO_PWD}) {
            const auto value = CacheUtil::getString(QString::fromLatin1(key));
            if (value && !value->isEmpty())
                now << *value;
        }
    }
    if (now != s.store) {
        s.store = now;
        s.rebuild();
    }
}

const QRegularExpression &urlPattern()
{
    // Everything after "scheme://" up to the next white space: a quote, a
    // bracket or an angle bracket inside a link's query must not let the
    // rest of it through.
    static const QRegularExpression re(QStringLiteral(R"(\b([A-Za-z][A-Za-z0-9+.\-]{0,15})://(\S*))"));
    return re;
}

const QRegularExpression &hostPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(^(?:\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9](?:[A-Za-z0-9\-.]{0,251}[A-Za-z0-9])?)(?::\d{1,5})?$)"));
    return re;
}

// scheme://user:secret@host:port/path?query#fragment -> scheme://host:port;
// a "host" that is not a host name (a Base64 body) -> scheme://<masked>.
QString maskedUrl(const QString &scheme, const QString &rest)
{
    // Already shortened by its writer ("vless://… (62 bytes)").
    if (rest.isEmpty() || rest.startsWith(QChar(0x2026)) || rest.startsWith(u'<'))
        return scheme + QStringLiteral("://") + rest;
    qsizetype end = rest.size();
    for (const QChar stop : {u'/', u'?', u'#'}) {
        const qsizetype at = rest.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    QString authority = rest.left(end);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority = authority.mid(at + 1);
    const QString lowerScheme = scheme.toLower();
    const QString hostOnly = authority.section(u':', 0, 0);
    const bool hostLike = hostPattern().match(authority).hasMatch()
        && (authority.startsWith(u'[') || hostOnly.contains(u'.') || hostOnly.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0);
    if (lowerScheme == QLatin1String("vmess") || !hostLike)
        return scheme + QStringLiteral("://") + LogMask::maskedText();
    // The panel's fixed API paths name an endpoint, never a secret.
    static const QRegularExpression apiPath(QStringLiteral("^/api/v3/[A-Za-z_/]+$"));
    const QString path = rest.mid(rest.left(end).size());
    if (at < 0 && apiPath.match(path).hasMatch())
        return scheme + QStringLiteral("://") + authority + path;
    return scheme + QStringLiteral("://") + authority;
}

QString maskUrls(const QString &line)
{
    if (!line.contains(QLatin1String("://")))
        return line;
    QString out;
    out.reserve(line.size());
    qsizetype last = 0;
    auto it = urlPattern().globalMatch(line);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(line).mid(last, m.capturedStart() - last);
        out += maskedUrl(m.captured(1), m.captured(2));
        last = m.capturedEnd();
    }
    out += QStringView(line).mid(last);
    return out;
}

struct Rule {
    QRegularExpression pattern;
    QString replacement;
};

// Credential names: these, and any name ending in key, password, passwd,
// token or secret ("privateKey", "accessToken", "adminPassword").
const QString &fieldNames()
{
    static const QString names = QStringLiteral(
        "[A-Za-z0-9_\\-]*(?:key|password|passwd|token|secret)|pass|pwd|psk|private_?key|public_?key|"
        "pre_?shared_?key|id|uuid|auth|auth_data|auth_str|authorization|obfs-password|obfs_password|"
        "subscribe_url|sudo|hwid|x-hwid|short_?id|sid|pbk");
    return names;
}

void collectCredentials(const QJsonValue &value, bool named, QStringList &out, int depth)
{
    static const QRegularExpression credential(QStringLiteral("^(?:%1)$").arg(fieldNames()),
                                               QRegularExpression::CaseInsensitiveOption);
    // A public key names nothing secret, and is what a refusal is about.
    static const QRegularExpression publicKey(QStringLiteral("^(?:public_?key|pbk)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (depth > 64)
        return;
    if (value.isString()) {
        if (named && value.toString().size() >= kShortestSecret && !out.contains(value.toString()))
            out << value.toString();
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            collectCredentials(item, named, out, depth + 1);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collectCredentials(it.value(),
                               credential.match(it.key()).hasMatch() && !publicKey.match(it.key()).hasMatch(), out,
                               depth + 1);
    }
}

const std::vector<Rule> &rules()
{
    static const std::vector<Rule> list = [] {
        const QString &fieldNames = tovana::fieldNames();
        std::vector<Rule> r;
        // "password": "..." in JSON text (quoted strings only: numbers stay).
        r.push_back({QRegularExpression(QStringLiteral(R"re(("(?:%1)"\s*:\s*)"(?:[^"\\]|\\.)*")re").arg(fieldNames),
                                        QRegularExpression::CaseInsensitiveOption),
                     QStringLiteral("\\1\"<masked>\"")});
        // The same inside a JSON string (\"password\":\"...\"): the value ends
        // at the first quote escaped once.
        r.push_back({QRegularExpression(QStringLiteral(R"re((\\"(?:%1)\\"\s*:\s*\\").*?(?<!\\)\\")re").arg(fieldNames),
                                        QRegularExpression::CaseInsensitiveOption),
                     QStringLiteral("\\1<masked>\\\"")});
        // password=... outside a URL (inside one the query is already gone).
        r.push_back({QRegularExpression(QStringLiteral(R"(\b(%1)=[^&\s"',;]+)").arg(fieldNames),
                                        QRegularExpression::CaseInsensitiveOption),
                     QStringLiteral("\\1=<masked>")});
        r.push_back({QRegularExpression(QStringLiteral(R"(\b(Bearer|Basic)\s+[^\s"',;]+)"),
                                        QRegularExpression::CaseInsensitiveOption),
                     QStringLiteral("\\1 <masked>")});
        r.push_back({QRegularExpression(QStringLiteral(
                         R"(\b[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\b)")),
                     QStringLiteral("<uuid>")});
        r.push_back({QRegularExpression(QStringLiteral(R"(\b[0-9A-Fa-f]{32,}\b)")), QStringLiteral("<masked>")});
        return r;
    }();
    return list;
}
}

QString LogMask::apply(const QString &line)
{
    // Shapes first, known secrets last: a secret replaced inside a link
    // would cut the link short and let the rest of it through, and nothing
    // replaced later can bring a secret back.
    QString out = maskUrls(line);
    for (const Rule &rule : rules())
        out.replace(rule.pattern, rule.replacement);
    Secrets &s = secrets();
    QMutexLocker lock(&s.mutex);
    refreshFromStore(s);
    for (const QString &secret : std::as_const(s.all))
        out.replace(secret, maskedText());
    return out;
}

QStringList LogMask::credentialsIn(const QString &jsonText)
{
    QStringList out;
    const QJsonDocument document = QJsonDocument::fromJson(jsonText.toUtf8());
    if (document.isObject())
        collectCredentials(document.object(), false, out, 0);
    else if (document.isArray())
        collectCredentials(document.array(), false, out, 0);
    return out;
}

QStringList LogMask::knownSecrets()
{
    Secrets &s = secrets();
    QMutexLocker lock(&s.mutex);
    refreshFromStore(s);
    return s.all;
}

LogMask::Hold::Hold(QString secret)
    : m_secret(std::move(secret))
{
    if (m_secret.size() < kShortestSecret)
        return;
    Secrets &s = secrets();
    QMutexLocker lock(&s.mutex);
    ++s.held[m_secret];
    s.rebuild();
}

LogMask::Hold::~Hold()
{
    if (m_secret.size() < kShortestSecret)
        return;
    Secrets &s = secrets();
    QMutexLocker lock(&s.mutex);
    auto it = s.held.find(m_secret);
    if (it != s.held.end() && --it.value() <= 0)
        s.held.erase(it);
    s.rebuild();
}

}
