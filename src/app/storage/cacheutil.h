#pragma once

#include "storage/keys.h"
#include "storage/preferencebackend.h"
#include "storage/securestore.h"
#include "storage/server.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace tovana {

// The only gateway to persistent settings. Key names and text values are
// enciphered (AES-256-GCM, fixed key, zero nonce, fixed associated data) and
// written as Base64; whole numbers and booleans keep their native type under
// enciphered key names. AUTH_DATA, password and mac_sudo_pwd live in the
// secure store instead and are loaded into memory when the store opens.
//
// Reads answer synchronously from memory. Writes change memory at once and
// return a task carrying the platform's success flag; the task may be dropped
// without awaiting it, the write still completes.
class CacheUtil {
public:
    // Opens the store: keeps the backends and loads the secrets into memory.
    static QCoro::Task<void> initDataBase(std::shared_ptr<PreferenceBackend> prefs,
                                          std::shared_ptr<SecureStore> secure);
    // The platform backends: QSettings in its native format and the keychain.
    static QCoro::Task<void> initDataBase();
    // Fresh in-memory backends, ready at once.
    static void useInMemoryForTests();
    static bool isOpen();

    static PreferenceBackend *prefs();
    static SecureStore *secure();

    static QString encode(const QString &plain);
    static std::optional<QString> decode(const std::optional<QString> &stored);

    static std::optional<QString> getString(const QString &name);
    static QCoro::Task<bool> setString(const QString &name, const QString &value);
    static std::optional<qint64> getInt(const QString &name);
    static QCoro::Task<bool> setInt(const QString &name, qint64 value);
    static bool getBool(const QString &name, bool def = false);
    static QCoro::Task<bool> setBool(const QString &name, bool value);

    // The array stored under DATA_LIST ("[]" when absent). Throws FormatError
    // when the stored text is not JSON or not a JSON array.
    static nlohmann::ordered_json getList();
    static QCoro::Task<bool> setList(const std::vector<Server> &list);

    // Deletes mac_sudo_pwd, the only entry the client ever removes.
    static QCoro::Task<void> removeKey();

    // Another writer's changes become visible: the preferences at once, the
    // session token once it has been read again from the secure store (a
    // failed read keeps the token in memory). The other secrets stay as loaded.
    static QCoro::Task<void> reload();

    // Whether `name` is kept in the secure store.
    static bool isSecretKey(const QString &name);
};

}
