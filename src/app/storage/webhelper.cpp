/*
 * Reads and writes the login flag, the e-mail and the password through CacheUtil under fixed keys,
 * with false or an empty string when a value is absent.
 */
#include "storage/webhelper.h"

#include "storage/cacheutil.h"

namespace tovana::WebHelper {

namespace {
QString key(const char *name) { return QString::fromLatin1(name); }

// Awaits the store's write and discards its success flag, so a caller of setLogin cannot tell
// whether the write was stored.
QCoro::Task<void> discardResult(QCoro::Task<bool> write)
{
    co_await std::move(write);
}
}

bool getLogin()
{
    return CacheUtil::getBool(key(Keys::IS_LOGIN_WEB), false);
}

QCoro::Task<void> setLogin(bool b)
{
    return discardResult(CacheUtil::setBool(key(Keys::IS_LOGIN_WEB), b));
}

QString getEmail()
{
    return CacheUtil::getString(key(Keys::EMAIL)).value_or(QString());
}

QCoro::Task<bool> setEmail(QString text)
{
    return CacheUtil::setString(key(Keys::EMAIL), text);
}

QString getPassword()
{
    return CacheUtil::getString(key(Keys::PASSWORD)).value_or(QString());
}

QCoro::Task<bool> setPassword(QString text)
{
    return CacheUtil::setString(key(Keys::PASSWORD), text);
}

}
