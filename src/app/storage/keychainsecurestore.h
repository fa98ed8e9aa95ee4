#pragma once

#include "storage/securestore.h"

#include <chrono>

namespace QKeychain { class Job; }

namespace tovana {

// The platform credential store through QtKeychain: the macOS keychain, the
// Secret Service on Linux. Items live under the service name given (default
// "Tovana"), one per key name. There is no fallback to a plain-text file:
// without a credential service every operation fails and says so.
class KeychainSecureStore : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Tovana"),
                                 std::chrono::milliseconds timeout = std::chrono::seconds(30));

    QCoro::Task<SecureResult> read(QString name) override;
    QCoro::Task<SecureResult> write(QString name, QString value) override;
    QCoro::Task<SecureResult> remove(QString name) override;

    QString service() const { return m_service; }

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};

}
