#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace tovana {

class MacosTunHelper;
class SystemProxy;

// The crash record: before the system proxy or TUN mode changes the machine,
// what is to be undone is written to the store; it is cleared once undone.
// When the application starts and finds a record, a crash or a kill left the
// change behind, and recoverIfNeeded() undoes it first.
//
// SystemProxy and MacosTunHelper keep the record themselves; the application
// start only calls recoverIfNeeded().
class ModeRecovery {
public:
    // The store key of the record (an enciphered text; empty means none).
    static constexpr char kStoreKey[] = "PENDING_SYSTEM_CHANGES";

    struct Record {
        bool systemProxy = false;
        bool tun = false;
        // TUN only: what stopTun needs.
        QStringList bypassIps;
        QString gateway;
        bool dnsRoutes = false;

        bool isEmpty() const { return !systemProxy && !tun; }
        bool operator==(const Record &) const = default;
    };

    static QByteArray encode(const Record &record);
    // Nothing for an empty or unreadable text.
    static std::optional<Record> decode(const QByteArray &text);

    // The record in the store, if any.
    static std::optional<Record> pending();

    // Each completes when the store has (or has not) kept the change.
    static QCoro::Task<bool> noteSystemProxyApplied();
    static QCoro::Task<bool> noteSystemProxyCleared();
    static QCoro::Task<bool> noteTunStarted(QStringList bypassIps, QString gateway, bool dnsRoutes);
    static QCoro::Task<bool> noteTunStopped();

    // At application start: undoes what a record left behind (clears the
    // system proxy; deletes the routes and ends the helper) and logs one line.
    // A recorded gateway that is not an IPv4 address is not used.
    // True when a record was found. A stored administrator password left by
    // the crashed run is removed afterwards.
    static QCoro::Task<bool> recoverIfNeeded();
    static QCoro::Task<bool> recoverIfNeeded(SystemProxy &proxy, MacosTunHelper &tun);

private:
    static QCoro::Task<bool> store(Record record);
};

}
