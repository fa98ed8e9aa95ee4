#pragma once

#include "account/encodeutil.h"
#include "account/httputils.h"
#include "panelsimprocess.h"
#include "storage/appconfig.h"
#include "storage/cacheutil.h"
#include "support/testsupport.h"

#include <QFile>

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

inline nlohmann::ordered_json panelConfig()
{
    QFile file(testsupport::sourceDir() + QStringLiteral("/tests/data/account/panel.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing panel.json");
    auto config = nlohmann::ordered_json::parse(file.readAll().toStdString());
    // The panel enciphers node lists with the password the client's built-in
    // configuration yields.
    const auto defaults = tovana::AppConfig::defaults();
    config["payloadPassword"] = tovana::EncodeUtil(tovana::EncodeUtil::settingsFrom(defaults)).decode();
    config["hiddenTextTable"] = defaults.hiddenTextTable.toStdString();
    return config;
}

// One simulator for the whole suite, reset before every test; a fresh store,
// configuration and HTTP client per test.
class SimTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sim = std::make_unique<panelsim::PanelSimProcess>();
        if (!sim->start(panelConfig()))
            FAIL() << sim->error().toStdString();
    }

    static void TearDownTestSuite() { sim.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(sim && sim->isRunning());
        sim->reset();
        tovana::CacheUtil::useInMemoryForTests();
        tovana::AppConfig config = tovana::AppConfig::defaults();
        config.panelBaseUrl = sim->baseUrl();
        tovana::AppConfig::setInstanceForTests(config);
        device = std::make_shared<FakeDevice>();
        tovana::HttpUtils::Options options;
        options.inactivityTimeout = std::chrono::milliseconds(600);
        tovana::HttpUtils::setInstance(std::make_unique<tovana::HttpUtils>(options, device));
    }

    void TearDown() override
    {
        tovana::HttpUtils::setInstance(nullptr);
        tovana::AppConfig::resetInstanceForTests();
    }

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

    inline static std::unique_ptr<panelsim::PanelSimProcess> sim;
    std::shared_ptr<FakeDevice> device;
};

}
