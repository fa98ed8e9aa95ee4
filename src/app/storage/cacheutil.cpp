/*
 * Keeps the app's settings in two places. The three secret names go to a credential store and are
 * served from an in-memory copy. Every other name is stored in a preference backend under an
 * enciphered key, with string values enciphered too. One static StoreState holds both backends,
 * the secret cache, a write counter per secret, and a cipher built lazily from AppConfig.
 * initDataBase() or the test hook should run first; a getter or setter used before that switches
 * to memory-only backends with a warning. Setters return the backends' tasks so callers can await
 * the write.
 */
#include "storage/cacheutil.h"

#include "links/errors.h"
#include "storage/appconfig.h"
#include "storage/gcmcipher.h"
#include "storage/keychainsecurestore.h"
#include "storage/memorypreferencebackend.h"
#include "storage/memorysecurestore.h"
#include "storage/qsettingspreferencebackend.h"
#include "storage/settings.h"
#include "storage/storagelog.h"
#include "storage/strictbase64.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tovana {

namespace {

// The only names routed to the secure store; getString and setString test membership with
// isSecretKey.
const std::array<QString, 3> kSecretKeys = {
    QString::fromLatin1(Keys::AUTH_DATA),
    QString::fromLatin1(Keys::PASSWORD),
    QString::fromLatin1(Keys::MAC_SUDO_PWD),
};

struct StoreState {
    std::shared_ptr<PreferenceBackend> prefs;
    std::shared_ptr<SecureStore> secure;
    // Secrets as loaded from the credential store, plus every write since.
    QHash<QString, QString> secrets;
    // Bumped by every local write of a secret, so that a slower read of the
    // credential store never overwrites a newer value.
    QHash<QString, quint64> secretWrites;
    // Set by initDataBase, by useInMemoryForTests, or by the fallback in ensureOpen.
    bool open = false;

    // Built on first use from AppConfig and reset whenever the backends change, so a changed key
    // takes effect.
    std::optional<GcmCipher> cipher;
    // Cache for storedKey(), cleared together with the cipher so that no name encoded under an
    // earlier cipher is reused.
    QHash<QString, QString> encodedNames;
};

StoreState &state()
{
    static StoreState s;
    return s;
}

// The first encode or decode after resetCipher() reads AppConfig::instance() again.
const GcmCipher &cipher()
{
    auto &s = state();
    if (!s.cipher) {
        const AppConfig &cfg = AppConfig::instance();
        s.cipher.emplace(cfg.prefsKey.toUtf8(), cfg.prefsAssociatedData.toUtf8());
    }
    return *s.cipher;
}

void resetCipher()
{
    state().cipher.reset();
    state().encodedNames.clear();
}

// The fallback keeps the app working without persistence; a later initDataBase still replaces
// these backends.
void ensureOpen()
{
    auto &s = state();
    if (s.open)
        return;
    qCWarning(lcStorage).noquote() << "Preference store used before it was opened; keeping settings in memory only";
    s.prefs = std::make_shared<MemoryPreferenceBackend>();
    s.secure = std::make_shared<MemorySecureStore>();
    s.open = true;
}

// The stored key of a setting: the enciphered name, computed once per name.
QString storedKey(const QString &name)
{
    auto &s = state();
    auto it = s.encodedNames.constFind(name);
    if (it != s.encodedNames.cend())
        return *it;
    // Cached per name, so within one cipher every read and write of that name uses the same stored
    // key.
    QString key = CacheUtil::encode(name);
    s.encodedNames.insert(name, key);
    return key;
}

// A failure is only logged; the value setString already put in the cache stays for this run.
QCoro::Task<bool> writeSecret(std::shared_ptr<SecureStore> secure, QString name, QString value)
{
    const SecureResult result = co_await secure->write(name, value);
    if (!result.ok)
        qCWarning(lcStorage).noquote() << QStringLiteral("Secure store: could not save %1 (%2); kept for this run only")
                                              .arg(name, result.error);
    co_return result.ok;
}

QCoro::Task<void> removeSecret(std::shared_ptr<SecureStore> secure, QString name)
{
    const SecureResult result = co_await secure->remove(name);
    if (!result.ok)
        qCWarning(lcStorage).noquote() << QStringLiteral("Secure store: could not remove %1 (%2)").arg(name, result.error);
}

// Accepts integers of any width, whole doubles below 9e18 in magnitude, and numeric text. Values
// such as 3.5, NaN, unsigned values above the qint64 maximum, and "abc" give nullopt.
std::optional<qint64> wholeNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return v.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong: {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // The 9.0e18 bound keeps the cast below the qint64 maximum of about 9.22e18.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e18)
            return qint64(d);
        return std::nullopt;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // INI files give every number back as text.
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// StrictBase64::encode written straight into the text, without a Base64 byte array in between.
QString base64Text(const QByteArray &bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    // Four characters for each started group of three bytes: 5 bytes give (5+2)/3*4 = 8
    // characters.
    QString out((n + 2) / 3 * 4, Qt::Uninitialized);
    QChar *o = out.data();
    qsizetype i = 0;
    // Packs three bytes into 24 bits and emits four 6-bit indices into the alphabet.
    for (; i + 3 <= n; i += 3) {
        const quint32 v = (quint32(p[i]) << 16) | (quint32(p[i + 1]) << 8) | p[i + 2];
        *o++ = QLatin1Char(kAlphabet[(v >> 18) & 63]);
        *o++ = QLatin1Char(kAlphabet[(v >> 12) & 63]);
        *o++ = QLatin1Char(kAlphabet[(v >> 6) & 63]);
        *o++ = QLatin1Char(kAlphabet[v & 63]);
    }
    // One leftover byte gives two characters plus "==", and two leftover bytes give three
    // characters plus "="; 4 bytes, for example, end with "==".
    if (n - i == 1) {
        const quint32 v = quint32(p[i]) << 16;
        *o++ = QLatin1Char(kAlphabet[(v >> 18) & 63]);
        *o++ = QLatin1Char(kAlphabet[(v >> 12) & 63]);
        *o++ = QLatin1Char('=');
        *o++ = QLatin1Char('=');
    } else if (n - i == 2) {
        const quint32 v = (quint32(p[i]) << 16) | (quint32(p[i + 1]) << 8);
        *o++ = QLatin1Char(kAlphabet[(v >> 18) & 63]);
        *o++ = QLatin1Char(kAlphabet[(v >> 12) & 63]);
        *o++ = QLatin1Char(kAlphabet[(v >> 6) & 63]);
        *o++ = QLatin1Char('=');
    }
    return out;
}

// Only the exact lowercase text "true" or "false" counts. "True" or "1" gives nullopt, and getBool
// falls back to its default.
std::optional<bool> boolean(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // INI files give booleans back as "true" / "false".
        const QString t = v.toString();
        if (t == QLatin1String("true"))
            return true;
        if (t == QLatin1String("false"))
            return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

}

// Resets the cipher and caches and marks the store open before the first co_await, so calls made
// while secrets load already see the new backends. The secrets are then read one at a time.
QCoro::Task<void> CacheUtil::initDataBase(std::shared_ptr<PreferenceBackend> prefs, std::shared_ptr<SecureStore> secure)
{
    auto &s = state();
    resetCipher();
    s.prefs = std::move(prefs);
    s.secure = secure;
    s.secrets.clear();
    s.secretWrites.clear();
    s.open = true;
    Utils::clearListDataCache();

    for (const QString &name : kSecretKeys) {
        // Snapshot of the write counter: if setString or removeKey touches this name while the
        // read is pending, the counter moves and the older stored value is not inserted.
        const quint64 writesBefore = s.secretWrites.value(name);
        const SecureResult result = co_await secure->read(name);
        if (state().secure != secure)
            co_return;   // the store was replaced meanwhile
        if (!result.ok) {
            qCWarning(lcStorage).noquote() << QStringLiteral("Secure store: cannot read %1 (%2)").arg(name, result.error);
            continue;
        }
        // A store without an entry inserts nothing, leaving the name absent from the cache.
        if (result.value && state().secretWrites.value(name) == writesBefore)
            state().secrets.insert(name, *result.value);
    }
}

// Production backends: a QSettings preference store and a keychain secure store.
QCoro::Task<void> CacheUtil::initDataBase()
{
    return initDataBase(std::make_shared<QSettingsPreferenceBackend>(), std::make_shared<KeychainSecureStore>());
}

// Synchronous counterpart of initDataBase with memory backends and no secrets to load.
void CacheUtil::useInMemoryForTests()
{
    auto &s = state();
    resetCipher();
    s.prefs = std::make_shared<MemoryPreferenceBackend>();
    s.secure = std::make_shared<MemorySecureStore>();
    s.secrets.clear();
    s.secretWrites.clear();
    s.open = true;
    Utils::clearListDataCache();
}

bool CacheUtil::isOpen()
{
    return state().open;
}

// The object is owned by the shared state; a later initDataBase or useInMemoryForTests may replace
// it.
PreferenceBackend *CacheUtil::prefs()
{
    ensureOpen();
    return state().prefs.get();
}

SecureStore *CacheUtil::secure()
{
    ensureOpen();
    return state().secure.get();
}

bool CacheUtil::isSecretKey(const QString &name)
{
    return std::find(kSecretKeys.begin(), kSecretKeys.end(), name) != kSecretKeys.end();
}

QString CacheUtil::encode(const QString &plain)
{
    return base64Text(cipher().encrypt(plain.toUtf8()));
}

// Falls back to the stored text itself when it is not strict Base64 or does not decrypt, so values
// not written by encode() are read back unchanged; only a debug line records it.
std::optional<QString> CacheUtil::decode(const std::optional<QString> &stored)
{
    if (!stored)
        return std::nullopt;
    try {
        const QByteArray sealed = StrictBase64::decode(*stored);
        return QString::fromUtf8(cipher().decrypt(sealed));
    } catch (const std::exception &e) {
        qCDebug(lcStorage).noquote() << QStringLiteral("Error Decode: ") + QString::fromUtf8(e.what());
        return stored;
    }
}

std::optional<QString> CacheUtil::getString(const QString &name)
{
    ensureOpen();
    auto &s = state();
    // Secrets come only from the in-memory copy, never from the preference backend, and they are
    // not enciphered here.
    if (isSecretKey(name)) {
        auto it = s.secrets.constFind(name);
        if (it == s.secrets.cend())
            return std::nullopt;
        return *it;
    }
    const QVariant v = s.prefs->value(storedKey(name));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return decode(v.toString());
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        // A foreign value of another type: handed back as its text.
        return v.toString();
    // Lists, maps and other types read as absent.
    default:
        return std::nullopt;
    }
}

QCoro::Task<bool> CacheUtil::setString(const QString &name, const QString &value)
{
    ensureOpen();
    auto &s = state();
    // The cache and counter change before the asynchronous write starts, so reads see the new
    // value at once even if the store write later fails.
    if (isSecretKey(name)) {
        s.secrets.insert(name, value);
        ++s.secretWrites[name];
        return writeSecret(s.secure, name, value);
    }
    // Both the name and the value are enciphered; the value is kept as Base64 text.
    return s.prefs->setValue(storedKey(name), encode(value));
}

std::optional<qint64> CacheUtil::getInt(const QString &name)
{
    ensureOpen();
    // Integers and booleans are stored as plain values; only their key is enciphered.
    return wholeNumber(state().prefs->value(storedKey(name)));
}

QCoro::Task<bool> CacheUtil::setInt(const QString &name, qint64 value)
{
    ensureOpen();
    return state().prefs->setValue(storedKey(name), QVariant::fromValue<qlonglong>(value));
}

bool CacheUtil::getBool(const QString &name, bool def)
{
    ensureOpen();
    return boolean(state().prefs->value(storedKey(name))).value_or(def);
}

QCoro::Task<bool> CacheUtil::setBool(const QString &name, bool value)
{
    ensureOpen();
    return state().prefs->setValue(storedKey(name), QVariant(value));
}

// A missing DATA_LIST reads as an empty array; text that is not JSON, or not an array, throws
// FormatError.
nlohmann::ordered_json CacheUtil::getList()
{
    const QString text = getString(QString::fromLatin1(Keys::DATA_LIST)).value_or(QStringLiteral("[]"));
    nlohmann::ordered_json list;
    try {
        list = nlohmann::ordered_json::parse(text.toStdString());
    } catch (const nlohmann::json::exception &e) {
        throw FormatError(std::string("DATA_LIST is not valid JSON: ") + e.what());
    }
    if (!list.is_array())
        throw FormatError("DATA_LIST is not a JSON array");
    return list;
}

QCoro::Task<bool> CacheUtil::setList(const std::vector<Server> &list)
{
    // The array of every server's JSON text, each written once straight into
    // the stored text: the same bytes as an array of Server::toJson() strings
    // dumped compactly with malformed UTF-8 replaced.
    std::string text;
    std::string entry;
    text.reserve(list.size() * 320 + 2);
    text.push_back('[');
    for (std::size_t i = 0; i < list.size(); ++i) {
        entry.clear();
        list[i].appendJson(entry);
        if (i > 0)
            text.push_back(',');
        // Each entry is itself JSON text, so it goes into the outer array as an escaped JSON
        // string.
        appendJsonString(text, entry);
    }
    text.push_back(']');

    const QString name = QString::fromLatin1(Keys::DATA_LIST);
    ensureOpen();
    // If DATA_LIST is one of the secret names, it takes the secret path through setString.
    if (isSecretKey(name))
        return setString(name, QString::fromStdString(text));
    // The text is UTF-8 already: enciphered as it is, without a round trip through UTF-16.
    const QString stored = base64Text(cipher().encrypt(QByteArray::fromRawData(text.data(), qsizetype(text.size()))));
    // Releases the plain copy of the list before the write is awaited.
    text = {};
    return state().prefs->setValue(storedKey(name), stored);
}

// Removes only MAC_SUDO_PWD. The cache entry is dropped and the counter bumped first, so a pending
// read cannot bring the old value back.
QCoro::Task<void> CacheUtil::removeKey()
{
    ensureOpen();
    auto &s = state();
    const QString name = QString::fromLatin1(Keys::MAC_SUDO_PWD);
    s.secrets.remove(name);
    ++s.secretWrites[name];
    return removeSecret(s.secure, name);
}

// Rereads the preference backend at once, then refreshes only AUTH_DATA from the secure store; the
// other secrets keep their cached values.
QCoro::Task<void> CacheUtil::reload()
{
    ensureOpen();
    auto &s = state();
    s.prefs->reload();

    const QString name = QString::fromLatin1(Keys::AUTH_DATA);
    const std::shared_ptr<SecureStore> secure = s.secure;
    const quint64 writesBefore = s.secretWrites.value(name);
    const SecureResult result = co_await secure->read(name);
    auto &now = state();
    // A newer local write, or another store opened meanwhile, wins.
    if (now.secure != secure || now.secretWrites.value(name) != writesBefore)
        co_return;
    if (!result.ok) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Secure store: cannot read %1 (%2)").arg(name, result.error);
        co_return;
    }
    // An entry missing from the store removes the cached one, so a deletion in the store is
    // reflected here.
    if (result.value)
        now.secrets.insert(name, *result.value);
    else
        now.secrets.remove(name);
}

}
