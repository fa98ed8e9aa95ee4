// The update check's version comparison, the answer it reads, and the dialog's states.
#include "account/updatecheck.h"
#include "account/updatedialogmodel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tovana;
using json = nlohmann::ordered_json;

namespace {

// The dialog is wanted when the version names differ as exact strings, or when they match and the
// installed build is below the panel's code. A higher build never hides a differing name: "1.2.0"
// with 12 against "1.1.0" with 11 still wants the dialog, and a trailing blank in the panel's name
// is enough to differ.
TEST(UpdateCheck, VersionComparison)
{
    struct Case {
        const char *installedName;
        qint64 installedBuild;
        const char *panelName;
        qint64 panelCode;
        bool dialog;
    };
    const std::vector<Case> cases = {
        {"1.1.0", 11, "1.1.0", 11, false},  // same build
        {"1.1.0", 12, "1.1.0", 11, false},  // newer build, same text
        {"1.0.0", 10, "1.1.0", 11, true},   // older
        {"1.1.0", 10, "1.1.0", 11, true},   // same text, older build
        {"1.2.0", 12, "1.1.0", 11, true},   // newer build but another text
        {"1.1.0", 11, "1.1.0 ", 11, true},  // texts compare exactly
    };
    for (const auto &c : cases) {
        // The link takes no part in the comparison, so every case shares the same one.
        const UpdateCheck::Release release{QString::fromLatin1(c.panelName), c.panelCode, QStringLiteral("x")};
        EXPECT_EQ(UpdateCheck::isUpdateNeeded(QString::fromLatin1(c.installedName), c.installedBuild, release), c.dialog)
            << c.installedName << " " << c.installedBuild << " vs " << c.panelName << " " << c.panelCode;
    }
}

TEST(UpdateCheck, TheEntryOfThisClient)
{
    // The list mixes entries for other devices, a plain string and two entries for this client.
    // The test expects the first "Unsupported Device" entry to be taken, with code 12, and the
    // later one with code 30 to be ignored.
    const json answer = json::parse(R"([
        {"device":"Android","version_name":"9","version_code":9,"link":"a"},
        "noise",
        {"device":"Unsupported Device","version_name":"1.2","version_code":12,"link":"https://example.invalid/x.dmg"},
        {"device":"Unsupported Device","version_name":"3","version_code":30,"link":"later"}
    ])");
    const auto release = UpdateCheck::releaseOf(answer);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->versionName, QStringLiteral("1.2"));
    EXPECT_EQ(release->versionCode, 12);
    EXPECT_EQ(release->link, QStringLiteral("https://example.invalid/x.dmg"));

    // The same answer as text.
    EXPECT_EQ(UpdateCheck::releaseOf(json(answer.dump()))->versionCode, 12);
    // An answer with no entry for this client, or an empty list, gives nullopt rather than
    // throwing.
    EXPECT_EQ(UpdateCheck::releaseOf(json::parse(R"([{"device":"Android"}])")), std::nullopt);
    EXPECT_EQ(UpdateCheck::releaseOf(json::array()), std::nullopt);
}

TEST(UpdateCheck, UnreadableAnswersThrow)
{
    // Each text throws: an object instead of a list, text that is not JSON, a missing
    // version_code, a version_code given as text, and a version_name given as a number. A wrongly
    // typed field in the matching entry is an error, not an entry to skip.
    for (const char *text : {R"({"device":"Unsupported Device"})", "<html></html>",
                             R"([{"device":"Unsupported Device","version_name":"1","link":"x"}])",
                             R"([{"device":"Unsupported Device","version_name":"1","version_code":"v1","link":"x"}])",
                             R"([{"device":"Unsupported Device","version_name":1,"version_code":1,"link":"x"}])"}) {
        EXPECT_ANY_THROW(UpdateCheck::releaseOf(json(std::string(text)))) << text;
    }
}

TEST(UpdateDialogModel, StatesOfTheDialog)
{
    // The arguments are link, build code and version name, in that order; versionLine shows them
    // as name then code in brackets, here 1.2 and 12.
    UpdateDialogModel dialog(QStringLiteral("https://example.invalid/x.dmg"), 12, QStringLiteral("1.2"));
    EXPECT_EQ(dialog.title(), QStringLiteral("Cập nhật ứng dụng"));
    EXPECT_EQ(dialog.versionLine(), QStringLiteral("Phiên bản mới: 1.2 (12)"));
    EXPECT_EQ(dialog.hint(), QStringLiteral("Tải file APK và cài đặt trực tiếp."));
    EXPECT_EQ(dialog.downloadState(), QStringLiteral("Chưa tải"));
    EXPECT_EQ(dialog.progress(), 0.0);
    EXPECT_EQ(dialog.downloadedText(), QStringLiteral("Đã tải: 0 B"));
    EXPECT_EQ(dialog.errorNote(), QString());
    EXPECT_FALSE(dialog.canRetry());

    // notes takes errorNote at each changed signal, so the list records every value the note
    // passes through, in order.
    QStringList notes;
    QObject::connect(&dialog, &UpdateDialogModel::changed, [&] { notes << dialog.errorNote(); });
    // download fails at once here and sets the note before returning, which is what the
    // expectations right after the call depend on; the failure also makes canRetry true.
    dialog.download();
    EXPECT_EQ(dialog.errorNote(), QStringLiteral("Chỉ hỗ trợ tải & cài APK trên Android."));
    EXPECT_TRUE(dialog.canRetry());
    // retry gives two more changed signals, one with the empty note and one with the note set
    // again, for three in all.
    dialog.retry();
    // Cleared, then set again.
    EXPECT_EQ(notes, (QStringList{"Chỉ hỗ trợ tải & cài APK trên Android.", "", "Chỉ hỗ trợ tải & cài APK trên Android."}));
    EXPECT_EQ(dialog.downloadState(), QStringLiteral("Chưa tải"));

    QSignalSpy finished(&dialog, &UpdateDialogModel::finished);
    // A second close emits no second finished, so the spy counts exactly one.
    dialog.close();
    dialog.close();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(dialog.isClosed());
}

}
