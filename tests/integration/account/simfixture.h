#pragma once

#include "account/httputils.h"
#include "support/panelsimfixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace accounttest {

// A device whose model and release hold non-ASCII characters.
class FakeDevice : public tovana::DeviceInfoService {
public:
    QCoro::Task<QString> computerName() override { co_return QStringLiteral("Lan’s Mac"); }
    QCoro::Task<QString> platformUuid() override { co_return QStringLiteral("8A1B2C3D-0000-4E5F-9A8B-112233445566"); }
    QCoro::Task<QString> modelIdentifier() override { co_return QStringLiteral("MacBookPro18,3 – Tím"); }
    QString systemName() override { return QStringLiteral("macOS"); }
    QCoro::Task<QString> osRelease() override { co_return QStringLiteral("14.4 β"); }
    QString appVersion() override { return QStringLiteral("1.0.0"); }
};

// One simulator for the whole suite, reset before every test; a fresh store,
// configuration and HTTP client per test.
class SimTest : public testsupport::PanelSimFixture {
protected:
    static void SetUpTestSuite() { startSim(QStringLiteral("tests/data/account/panel.json")); }

    static void TearDownTestSuite() { stopSim(); }

    void SetUp() override
    {
        device = std::make_shared<FakeDevice>();
        setUpClient(device);
    }

    void TearDown() override { tearDownClient(); }

    static QString url(const char *path) { return sim->baseUrl() + u'/' + QString::fromLatin1(path); }
    static tovana::HttpUtils &http() { return tovana::HttpUtils::instance(); }

    // Runs a request and gives the error it failed with.
    template <typename T>
    static std::optional<tovana::HttpError> failureOf(QCoro::Task<T> task)
    {
        try {
            testsupport::runTask(std::move(task));
        } catch (const tovana::HttpError &e) {
            return e;
        }
        return std::nullopt;
    }

    std::shared_ptr<FakeDevice> device;
};

}
