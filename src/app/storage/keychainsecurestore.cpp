#include "storage/keychainsecurestore.h"

#include <qt6keychain/keychain.h>

#include <QCoroSignal>
#include <QPointer>

#include <memory>

namespace tovana {

namespace {

// Owns a job while it is awaited. A job that outlives its wait (timeout) is
// left to delete itself once it finishes.
struct JobOwner {
    QPointer<QKeychain::Job> job;
    bool finished = false;
    ~JobOwner()
    {
        if (!job)
            return;
        if (finished)
            job->deleteLater();
        else
            job->setAutoDelete(true);
    }
};

QString describe(const QKeychain::Job *job)
{
    return QStringLiteral("error %1: %2").arg(int(job->error())).arg(job->errorString());
}

// Starts `job` and waits for it; true when it finished within `timeout`.
QCoro::Task<bool> runJob(std::shared_ptr<JobOwner> owner, std::chrono::milliseconds timeout)
{
    QKeychain::Job *job = owner->job;
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    std::weak_ptr<JobOwner> weak = owner;
    QObject::connect(job, &QKeychain::Job::finished, job, [weak]() {
        if (auto o = weak.lock())
            o->finished = true;
    });
    job->start();
    if (!owner->finished)
        co_await qCoro(job, &QKeychain::Job::finished, timeout);
    co_return owner->finished;
}

}

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout)
{
}

QCoro::Task<SecureResult> KeychainSecureStore::read(QString name)
{
    auto owner = std::make_shared<JobOwner>();
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    owner->job = job;
    job->setKey(name);
    if (!co_await runJob(owner, m_timeout))
        co_return SecureResult{false, std::nullopt, QStringLiteral("credential store did not answer")};
    if (job->error() == QKeychain::EntryNotFound)
        co_return SecureResult{true, std::nullopt, {}};
    if (job->error() != QKeychain::NoError)
        co_return SecureResult{false, std::nullopt, describe(job)};
    co_return SecureResult{true, job->textData(), {}};
}

QCoro::Task<SecureResult> KeychainSecureStore::write(QString name, QString value)
{
    auto owner = std::make_shared<JobOwner>();
    auto *job = new QKeychain::WritePasswordJob(m_service);
    owner->job = job;
    job->setKey(name);
    job->setTextData(value);
    if (!co_await runJob(owner, m_timeout))
        co_return SecureResult{false, std::nullopt, QStringLiteral("credential store did not answer")};
    if (job->error() != QKeychain::NoError)
        co_return SecureResult{false, std::nullopt, describe(job)};
    co_return SecureResult{true, std::nullopt, {}};
}

QCoro::Task<SecureResult> KeychainSecureStore::remove(QString name)
{
    auto owner = std::make_shared<JobOwner>();
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    owner->job = job;
    job->setKey(name);
    if (!co_await runJob(owner, m_timeout))
        co_return SecureResult{false, std::nullopt, QStringLiteral("credential store did not answer")};
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        co_return SecureResult{false, std::nullopt, describe(job)};
    co_return SecureResult{true, std::nullopt, {}};
}

}
