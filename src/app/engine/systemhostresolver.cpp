/*
 * Resolves a host to its IPv4 addresses as text. QHostInfo's callback is bridged into a coroutine
 * through a QPromise and QFuture pair. HostResolver::system() hands out one shared resolver for
 * the whole process.
 */
#include "engine/systemhostresolver.h"

#include <QFuture>
#include <QHostAddress>
#include <QHostInfo>
#include <QPromise>

#include <QCoroFuture>

#include <memory>

namespace tovana {

QCoro::Task<QStringList> SystemHostResolver::lookupIpv4(QString host)
{
    QHostAddress literal;
    // A literal address skips the lookup, and an IPv6 literal such as "::1" yields an empty list.
    if (literal.setAddress(host)) {
        if (literal.protocol() == QAbstractSocket::IPv4Protocol)
            co_return QStringList{literal.toString()};
        co_return QStringList{};
    }

    // Shared ownership keeps the promise alive inside the callback after this frame suspends.
    auto promise = std::make_shared<QPromise<QStringList>>();
    QFuture<QStringList> future = promise->future();
    promise->start();
    QHostInfo::lookupHost(host, [promise](const QHostInfo &info) {
        QStringList addresses;
        // A failed lookup still finishes the promise, with an empty list.
        if (info.error() == QHostInfo::NoError) {
            for (const QHostAddress &address : info.addresses()) {
                if (address.protocol() == QAbstractSocket::IPv4Protocol)
                    addresses.append(address.toString());
            }
        }
        promise->addResult(addresses);
        promise->finish();
    });
    const QStringList addresses = co_await future;
    co_return addresses;
}

std::shared_ptr<HostResolver> HostResolver::system()
{
    static std::shared_ptr<HostResolver> resolver = std::make_shared<SystemHostResolver>();
    return resolver;
}

}
