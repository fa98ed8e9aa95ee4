#pragma once

#include "account/deviceinfoservice.h"
#include "account/encodeutil.h"
#include "account/httputils.h"
#include "panelsimprocess.h"
#include "storage/appconfig.h"
#include "storage/cacheutil.h"
#include "support/testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace testsupport {

// The panel simulator's configuration read from `relativePath` under the
// source tree. The panel enciphers node lists with the password the client's
// built-in configuration yields, and hides texts with its table.
inline nlohmann::ordered_json panelSimConfig(const QString &relativePath)
{
    QFile file(sourceDir() + u'/' + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing " + relativePath.toStdString());
    auto config = nlohmann::ordered_json::parse(file.readAll().toStdString());
    const auto defaults = tovana::AppConfig::defaults();
    config["payloadPassword"] = tovana::EncodeUtil(tovana::EncodeUtil::settingsFrom(defaults)).decode();
    config["hiddenTextTable"] = defaults.hiddenTextTable.toStdString();
    return config;
}

// One simulator for a whole suite, and per test a fresh in-memory store, a
// configuration pointing at the simulator and an HTTP client. A suite starts
// the simulator in its SetUpTestSuite (startSim), stops it in
// TearDownTestSuite (stopSim), and calls setUpClient / tearDownClient from
// its SetUp / TearDown.
class PanelSimFixture : public ::testing::Test {
protected:
    static void startSim(const QString &configPath)
    {
        sim = std::make_unique<panelsim::PanelSimProcess>();
        if (!sim->start(panelSimConfig(configPath)))
            FAIL() << sim->error().toStdString();
    }

    static void stopSim() { sim.reset(); }

    // Resets the simulator and gives the client its store, configuration and
    // an HTTP client that reports `device`.
    static void setUpClient(std::shared_ptr<tovana::DeviceInfoService> device)
    {
        ASSERT_TRUE(sim && sim->isRunning());
        sim->reset();
        tovana::CacheUtil::useInMemoryForTests();
        tovana::AppConfig config = tovana::AppConfig::defaults();
        config.panelBaseUrl = sim->baseUrl();
        tovana::AppConfig::setInstanceForTests(config);
        tovana::HttpUtils::Options options;
        options.inactivityTimeout = std::chrono::milliseconds(600);
        tovana::HttpUtils::setInstance(std::make_unique<tovana::HttpUtils>(options, std::move(device)));
    }

    static void tearDownClient()
    {
        tovana::HttpUtils::setInstance(nullptr);
        tovana::AppConfig::resetInstanceForTests();
    }

    inline static std::unique_ptr<panelsim::PanelSimProcess> sim;
};

}
