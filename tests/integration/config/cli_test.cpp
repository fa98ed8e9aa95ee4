// tovana-cli config and build, end to end.
#include "support/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

struct Run {
    // Stays -1 when the process times out or crashes.
    int exitCode = -1;
    std::string out;
    std::string err;
};

Run cli(const QStringList &args)
{
    const QString dir = qEnvironmentVariable("TOVANA_BINARY_DIR");
    // TOVANA_BINARY_DIR chooses the binary when it is set; otherwise the path fixed at compile
    // time is used.
    const QString binary = dir.isEmpty() ? QStringLiteral(TOVANA_CLI_DEFAULT) : dir + QStringLiteral("/bin/tovana-cli");
    QProcess process;
    // Compiled-in settings only: no override file or variables from the machine.
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOVANA_CONFIG_FILE"), QStringLiteral("/nonexistent/tovana-config.json"));
    env.remove(QStringLiteral("TOVANA_CONNECTIVITY_CHECK_URL"));
    process.setProcessEnvironment(env);
    process.start(binary, args);
    // A run longer than 30 s is killed and reported as exit -1, with the process error text in err
    // and nothing in out.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        return {-1, {}, process.errorString().toStdString()};
    }
    // A crash also reports -1, and "crashed: " is put before whatever stderr held so the cause
    // shows in the assertion message.
    const bool crashed = process.exitStatus() != QProcess::NormalExit;
    return {crashed ? -1 : process.exitCode(), process.readAllStandardOutput().toStdString(),
            (crashed ? "crashed: " : "") + process.readAllStandardError().toStdString()};
}

QString fixture(const char *name)
{
    return testsupport::sourceDir() + QStringLiteral("/tests/data/config/") + QString::fromUtf8(name);
}

// Reads core_links.txt as one trimmed link per non-blank line. An unreadable file gives an empty
// list, which the tests' ASSERTs then stop on.
QStringList links()
{
    QFile file(fixture("core_links.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result;
    for (const auto &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            result << QString::fromUtf8(line.trimmed());
    }
    return result;
}

// ordered_json keeps insertion order, so these keys come back in the order the CLI printed them,
// and comparing them checks that order as well.
std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    for (const auto &[k, v] : object.items())
        keys.push_back(k);
    return keys;
}

}

TEST(CliConfigTest, PrintsTheConfigurationOfALinkWithTheChosenDns)
{
    const auto all = links();
    ASSERT_FALSE(all.isEmpty());
    // "--dns 3" selects the server list checked below, and the log level comes out as "none".
    const auto run = cli({QStringLiteral("config"), QStringLiteral("--dns"), QStringLiteral("3"), all[0]});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto config = Json::parse(run.out);
    EXPECT_EQ(config["dns"], Json({{"servers", {"9.9.9.9", "149.112.112.112"}}}));
    EXPECT_EQ(config["log"]["loglevel"], "none");
}

TEST(CliConfigTest, ReadsAJsonConfigurationFromAFile)
{
    // A leading "@" makes the argument a path to read the JSON configuration from.
    const auto run = cli({QStringLiteral("config"), QStringLiteral("@") + fixture("full_config.json")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto config = Json::parse(run.out);
    EXPECT_EQ(config["outbounds"][1]["tag"], "edge");
    EXPECT_EQ(config["dns"], Json({{"servers", {"8.8.8.8", "8.8.4.4"}}}));
}

TEST(CliConfigTest, RefusesBadDataAndBadArguments)
{
    // Every bad input has to exit with code 2, print nothing on stdout, and have stderr contain
    // the given text.
    const struct {
        QStringList args;
        const char *stderrHas;
    } cases[] = {
        {{"config", "https://example.com"}, "url is invalid - https"},
        {{"config", "[1]"}, "JSON cấu hình Xray không hợp lệ"},
        {{"config", "--dns", "9", "x"}, "--dns takes 0 to 3"},
        {{"config"}, "usage"},
        {{"config", "@/nonexistent/file"}, "cannot read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto run = cli(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.stderrHas), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

TEST(CliBuildTest, BalancedGroupPrintsTheResultObject)
{
    const auto all = links();
    ASSERT_GE(all.size(), 3);
    // There are two names for three links, so the bogus middle link is skipped under the second
    // name. That leaves only two addresses and one warning.
    const auto run = cli({QStringLiteral("build"), QStringLiteral("--balanced"), QStringLiteral("--strategy"),
                          QStringLiteral("leastLoad"), QStringLiteral("--name"), QStringLiteral("Một"),
                          QStringLiteral("--name"), QStringLiteral("Hai"), all[0], QStringLiteral("bogus"), all[4]});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto out = Json::parse(run.out);
    // Checks both which keys appear and the order they are printed in.
    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"configJson", "serverAddresses", "isLoadBalanced",
                                                     "skippedCount", "warnings"}));
    EXPECT_EQ(keysOf(out["configJson"]), (std::vector<std::string>{"stats", "policy", "log", "inbounds", "outbounds",
                                                                  "dns", "routing", "burstObservatory"}));
    EXPECT_EQ(out["serverAddresses"], Json::array({"vm.example.com", "tr.example.com"}));
    EXPECT_EQ(out["isLoadBalanced"], true);
    EXPECT_EQ(out["skippedCount"], 1);
    EXPECT_EQ(out["warnings"], Json::array({"Hai: link cấu hình không hợp lệ"}));
    EXPECT_EQ(out["configJson"]["burstObservatory"]["pingConfig"]["destination"],
              "https://www.gstatic.com/generate_204");
}

TEST(CliBuildTest, OneServerWithOptimizedRouting)
{
    const auto all = links();
    ASSERT_FALSE(all.isEmpty());
    // The "--dns=1" form with an equals sign is accepted as well.
    const auto run = cli({QStringLiteral("build"), QStringLiteral("--optimize"), QStringLiteral("--dns=1"), all[2]});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto out = Json::parse(run.out);
    EXPECT_EQ(out["isLoadBalanced"], false);
    EXPECT_EQ(out["skippedCount"], 0);
    EXPECT_EQ(out["serverAddresses"], Json::array({"vl.example.com"}));
    const auto &routing = out["configJson"]["routing"];
    EXPECT_EQ(routing["domainStrategy"], "AsIs");
    EXPECT_EQ(routing["rules"][0]["domain"].size(), 35u);
    EXPECT_EQ(routing["rules"][1]["outboundTag"], "proxy");
    EXPECT_EQ(out["configJson"]["dns"]["servers"][0], "1.1.1.1");
}

TEST(CliLogLines, OnlyWithVerbose)
{
    // A server nothing listens on: the probe fails at once.
    const QString link = QStringLiteral("trojan://pw-one@127.0.0.1:1?security=none#Nowhere");
    // ping prints a result on stdout either way. Log lines go to stderr only with --verbose, given
    // before the subcommand, and they leave stdout the same.
    const auto quiet = cli({QStringLiteral("ping"), link});
    EXPECT_EQ(quiet.err.find("tovana."), std::string::npos) << quiet.err;
    EXPECT_FALSE(quiet.out.empty());
    const auto verbose = cli({QStringLiteral("--verbose"), QStringLiteral("ping"), link});
    EXPECT_NE(verbose.err.find("PingCustom"), std::string::npos) << verbose.err;
    EXPECT_EQ(verbose.out, quiet.out);
}

TEST(CliBuildTest, BuildFailuresGoToStandardErrorWithExitCodeTwo)
{
    const struct {
        QStringList args;
        const char *stderrIs;
    } cases[] = {
        {{"build", "bogus"}, "Máy chủ 1: link cấu hình không hợp lệ\n"},
        {{"build", "--name", "Alpha", "  "}, "Alpha: thiếu link cấu hình\n"},
        {{"build", "--balanced", "x", "y"},
         "Không có máy chủ hợp lệ. Máy chủ 1: link cấu hình không hợp lệ; Máy chủ 2: link cấu hình không hợp lệ\n"},
        {{"build"}, "Không có máy chủ để tạo cấu hình Xray\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto run = cli(c.args);
        EXPECT_EQ(run.exitCode, 2);
        // stderr is compared exactly, trailing newline included.
        EXPECT_EQ(run.err, c.stderrIs);
        EXPECT_TRUE(run.out.empty());
    }
}

TEST(CliBuildTest, RefusesBadOptions)
{
    // An unknown strategy, a --dns value of 4, an unknown flag and a --name with no value each
    // print build's usage line and exit with code 2.
    for (const QStringList &args : {QStringList{"build", "--strategy", "fastest", "x"},
                                    QStringList{"build", "--dns", "4", "x"}, QStringList{"build", "--turbo", "x"},
                                    QStringList{"build", "x", "--name"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const auto run = cli(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("usage: tovana-cli build"), std::string::npos) << run.err;
    }
}
