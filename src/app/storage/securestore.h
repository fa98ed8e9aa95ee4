#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

namespace tovana {

// Outcome of one secure-store operation. `value` is only meaningful for reads;
// `error` is a short description that never holds the secret itself.
struct SecureResult {
    bool ok = false;
    std::optional<QString> value;
    QString error;
};

// The platform's credential store (the keychain). Items are named by the
// setting's key name and hold the plain text.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    // A missing item is a success with no value.
    virtual QCoro::Task<SecureResult> read(QString name) = 0;
    virtual QCoro::Task<SecureResult> write(QString name, QString value) = 0;
    // Removing an item that does not exist is a success.
    virtual QCoro::Task<SecureResult> remove(QString name) = 0;
};

}
