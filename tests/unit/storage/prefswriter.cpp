// A second process for the store tests: opens the INI-backed store at
// argv[1] and writes argv[2] under "email", argv[3] under DATA_INDEX and true
// under ONBOARDED. Exits 0 when every write was accepted.
#include "storage/cacheutil.h"
#include "storage/memorysecurestore.h"
#include "storage/qsettingspreferencebackend.h"

#include <QCoreApplication>
#include <QTimer>

#include <QCoroTask>

using namespace tovana;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString email = QString::fromUtf8(argv[2]);
    const qint64 index = QByteArray(argv[3]).toLongLong();

    int rc = 1;
    auto run = [&]() -> QCoro::Task<void> {
        co_await CacheUtil::initDataBase(std::make_shared<QSettingsPreferenceBackend>(path),
                                         std::make_shared<MemorySecureStore>());
        const bool a = co_await CacheUtil::setString(QString::fromLatin1(Keys::EMAIL), email);
        const bool b = co_await CacheUtil::setInt(QString::fromLatin1(Keys::DATA_INDEX), index);
        const bool c = co_await CacheUtil::setBool(QString::fromLatin1(Keys::ONBOARDED), true);
        rc = a && b && c ? 0 : 1;
        QCoreApplication::exit(rc);
    };
    QTimer::singleShot(0, [&] { (void)run(); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(3); });
    return app.exec();
}
