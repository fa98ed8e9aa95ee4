// The bridge's owner-only configuration folders, and the clean-up of those a
// killed run left behind.
#include "privatedir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace tovana {
namespace {

using namespace std::chrono_literals;

// A scratch root standing in for $TMPDIR; removed with all it holds.
class StaleRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = "/tmp/tovana-stale-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        if (!root.empty())
            std::system(("rm -rf '" + root + "'").c_str());
    }

    std::string at(const std::string &name) const { return root + "/" + name; }

    // A folder as PrivateDir leaves it: mode 0700 with a configuration file.
    void makeFolder(const std::string &name, std::chrono::seconds age) const
    {
        const std::string path = at(name);
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
        const int fd = ::open((path + "/config.json").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "{}", 2), 2);
        ::close(fd);
        setAge(path, age);
    }
    static void setAge(const std::string &path, std::chrono::seconds age)
    {
        timeval now {};
        ::gettimeofday(&now, nullptr);
        timeval times[2] = {now, now};
        times[0].tv_sec -= age.count();
        times[1].tv_sec -= age.count();
        ASSERT_EQ(::lutimes(path.c_str(), times), 0) << path;
    }
    bool exists(const std::string &name) const
    {
        struct stat st {};
        return ::lstat(at(name).c_str(), &st) == 0;
    }

    std::string root;
};

TEST(PrivateDir, TheFolderAndItsFilesAreOwnerOnly)
{
    PrivateDir dir;
    ASSERT_TRUE(dir.valid()) << dir.error();
    const std::string file = dir.writeFile("config.json", "{}");
    ASSERT_FALSE(file.empty()) << dir.error();
    struct stat st {};
    ASSERT_EQ(::stat(dir.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    const std::string path = dir.path();
    dir.remove();
    EXPECT_NE(::stat(path.c_str(), &st), 0);
}

TEST_F(StaleRoot, OnlyOurOldFoldersAreRemoved)
{
    makeFolder("tovana-core-Ab12cD", 2h);    // ours, left by a killed run
    makeFolder("tovana-core-zz9999", 16min); // ours, just past the age
    makeFolder("tovana-core-fresh1", 10s);   // a start in progress
    makeFolder("other-app-Ab12cD", 2h);      // not our name
    makeFolder("tovana-core-Ab12c", 2h);     // five letters: not a mkdtemp name
    makeFolder("tovana-core-Ab-12c", 2h);    // not letters and digits
    makeFolder("tovana-core-deep01", 2h);    // holds a folder: not one of ours
    ASSERT_EQ(::mkdir(at("tovana-core-deep01/inner").c_str(), 0700), 0);
    setAge(at("tovana-core-deep01"), 2h);
    // A link named like ours, pointing at a folder that must survive.
    makeFolder("target", 2h);
    ASSERT_EQ(::symlink(at("target").c_str(), at("tovana-core-link01").c_str()), 0);
    setAge(at("tovana-core-link01"), 2h);
    // A plain file named like ours.
    const int fd = ::open(at("tovana-core-file01").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    setAge(at("tovana-core-file01"), 2h);

    EXPECT_EQ(PrivateDir::removeStale(root, PrivateDir::kStaleAge), 2);

    EXPECT_FALSE(exists("tovana-core-Ab12cD"));
    EXPECT_FALSE(exists("tovana-core-zz9999"));
    for (const char *kept : {"tovana-core-fresh1", "other-app-Ab12cD", "tovana-core-Ab12c", "tovana-core-Ab-12c",
                             "tovana-core-deep01", "tovana-core-deep01/inner", "target", "target/config.json",
                             "tovana-core-link01", "tovana-core-file01"})
        EXPECT_TRUE(exists(kept)) << kept;
}

TEST_F(StaleRoot, SomeoneElsesFolderIsKept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    makeFolder("tovana-core-Their1", 2h);
    ASSERT_EQ(::lchown(at("tovana-core-Their1").c_str(), 65534, 65534), 0);

    EXPECT_EQ(PrivateDir::removeStale(root, PrivateDir::kStaleAge), 0);
    EXPECT_TRUE(exists("tovana-core-Their1"));
    EXPECT_TRUE(exists("tovana-core-Their1/config.json"));
}

TEST_F(StaleRoot, AMissingRootRemovesNothing)
{
    EXPECT_EQ(PrivateDir::removeStale(root + "/absent", PrivateDir::kStaleAge), 0);
}

}
}
