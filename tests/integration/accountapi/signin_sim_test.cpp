// The sign-in form against the panel simulator.
#include "account/signinform.h"
#include "apisim.h"
#include "frame/screenpresence.h"
#include "storage/appconfig.h"
#include "storage/settings.h"
#include "storage/webhelper.h"

#include <QDateTime>

using namespace tovana;
using namespace accountapitest;

namespace {

// Checks the sign-in form against the simulated panel: prefilling from stored or configured
// credentials, validation, the login request, storing the token and login time, the follow-up
// subscription fetch, and navigation to the dashboard. Each test fills the form, runs submitTask
// to completion, then inspects the form's result line and field errors, stored keys, the
// simulator's recorded requests, the toaster and the navigator. Failure cases inject simulator
// faults on the login or subscription endpoints. The last tests cover a form that is busy,
// destroyed or whose screen is marked gone while its request runs.
class SignInSim : public ApiSimTest {
protected:
    static void fill(SignInForm &form, const QString &email, const QString &password)
    {
        form.setEmail(email);
        form.setPassword(password);
    }
};

TEST_F(SignInSim, StartsWithTheStoredCredentials)
{
    {
        SignInForm fresh;
        EXPECT_EQ(fresh.email(), QString());
        EXPECT_EQ(fresh.password(), QString());
        EXPECT_TRUE(fresh.passwordHidden());
        EXPECT_FALSE(fresh.busy());
    }
    // Values stored under EMAIL and PASSWORD are read when a new form is built.
    store(Keys::EMAIL, QStringLiteral("lan@example.vn"));
    store(Keys::PASSWORD, QStringLiteral("matkhau123"));
    SignInForm form;
    EXPECT_EQ(form.email(), QStringLiteral("lan@example.vn"));
    EXPECT_EQ(form.password(), QStringLiteral("matkhau123"));
}

TEST_F(SignInSim, ADemoAccountIsFilledInOnlyWhenNothingIsStored)
{
    // Copies the current config, sets the demo credentials and installs the copy.
    AppConfig config = AppConfig::instance();
    config.prefillEmail = QStringLiteral("demo@example.com");
    config.prefillPassword = QStringLiteral("tovana-demo");
    AppConfig::setInstanceForTests(config);
    {
        SignInForm fresh;
        EXPECT_EQ(fresh.email(), QStringLiteral("demo@example.com"));
        EXPECT_EQ(fresh.password(), QStringLiteral("tovana-demo"));
    }
    // Once only an email is stored, the demo password is not used either, so the password field
    // stays empty.
    store(Keys::EMAIL, QStringLiteral("lan@example.vn"));
    SignInForm form;
    EXPECT_EQ(form.email(), QStringLiteral("lan@example.vn"));
    EXPECT_EQ(form.password(), QString());
}

// A successful login stores the token and login time, fetches the subscription with the new token,
// sets the login flag and replaces the route with the dashboard.
TEST_F(SignInSim, ASuccessfulSignInStoresTheSessionFetchesTheSubscriptionAndOpensHome)
{
    SignInForm form;
    fill(form, QStringLiteral("lan@example.vn"), QStringLiteral("matkhau123"));
    // Taken before the submit, so the stored login time must be at least this value.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    testsupport::runTask(form.submitTask());

    const auto login = requestsTo("api/v3/passport/auth/login");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(json::parse(login[0]["body"].get<std::string>()),
              json({{"email", "lan@example.vn"}, {"password", "matkhau123"}}));

    EXPECT_EQ(stored(Keys::AUTH_DATA), QStringLiteral("tok-lan-5e1"));
    EXPECT_GE(CacheUtil::getInt(QString::fromLatin1(Keys::TIME_LOGIN)).value_or(0), before);
    EXPECT_EQ(form.resultText(), QStringLiteral("Login Successfully"));
    EXPECT_TRUE(form.resultSuccess());
    EXPECT_FALSE(form.busy());
    // The subscription answer from the simulator is stored, and its id is checked to prove it was
    // saved.
    EXPECT_EQ(storedSubscription()["subscription_id"], 7);
    // The subscription request used the new token.
    EXPECT_EQ(requestsTo("api/v3/user/getSubscribe").at(0)["headers"]["authorization"], "tok-lan-5e1");
    // The only toast is the progress message for the subscription fetch.
    EXPECT_EQ(toaster.texts(), QStringList{QStringLiteral("Getting Server...")});
    EXPECT_TRUE(WebHelper::getLogin());
    EXPECT_EQ(navigator.replaced, QStringList{QStringLiteral("/dashboard")});
}

TEST_F(SignInSim, AFailedSignInKeepsTheTypedCredentialsAndShowsThePanelsMessage)
{
    {
        SignInForm form;
        fill(form, QStringLiteral("lan@example.vn"), QStringLiteral("sai-mat-khau"));
        testsupport::runTask(form.submitTask());
        EXPECT_EQ(form.resultText(), QStringLiteral("Login Failed - Incorrect email or password"));
        EXPECT_FALSE(form.resultSuccess());
        EXPECT_FALSE(form.busy());
    }
    // A refused login stores neither token nor subscription and does not navigate.
    EXPECT_EQ(stored(Keys::AUTH_DATA), std::nullopt);
    EXPECT_EQ(stored(Keys::SUBSCRIBE_INFO), std::nullopt);
    EXPECT_FALSE(WebHelper::getLogin());
    EXPECT_TRUE(navigator.replaced.isEmpty());

    // A form reopened after the failure shows the mistyped credentials, which were stored despite
    // the failure.
    SignInForm reopened;
    EXPECT_EQ(reopened.email(), QStringLiteral("lan@example.vn"));
    EXPECT_EQ(reopened.password(), QStringLiteral("sai-mat-khau"));
}

// Only the 500 answer carries a message, which is appended after " - "; a timeout, HTML, a body
// without a token or an empty body give the bare line.
TEST_F(SignInSim, FailedAnswersGiveTheFailureLine)
{
    struct Case {
        const char *name;
        json fault;
        QString line;
    };
    const std::vector<Case> cases = {
        {"field errors", {{"mode", "500"}}, QStringLiteral("Login Failed - The email is not valid.")},
        {"no answer", {{"mode", "timeout"}}, QStringLiteral("Login Failed")},
        {"html page", {{"mode", "html"}}, QStringLiteral("Login Failed")},
        {"no token", {{"mode", "body"}, {"contentType", "application/json"}, {"body", R"({"data":{}})"}},
         QStringLiteral("Login Failed")},
        {"empty answer", {{"mode", "body"}, {"body", ""}}, QStringLiteral("Login Failed")},
    };
    for (const auto &c : cases) {
        // Clears the previous case's fault before adding this case's fault for the login path.
        sim->reset();
        json f = c.fault;
        f["path"] = "api/v3/passport/auth/login";
        sim->addFault(f);
        SignInForm form;
        fill(form, QStringLiteral("lan@example.vn"), QStringLiteral("matkhau123"));
        testsupport::runTask(form.submitTask());
        EXPECT_EQ(form.resultText(), c.line) << c.name;
        EXPECT_FALSE(form.resultSuccess()) << c.name;
        EXPECT_FALSE(form.busy()) << c.name;
        EXPECT_EQ(stored(Keys::AUTH_DATA), std::nullopt) << c.name;
    }
}

// Checks stop at the first failing field, so an empty email hides any password error.
TEST_F(SignInSim, ValidationStopsAtTheFirstProblemAndSendsNothing)
{
    struct Case {
        QString email;
        QString password;
        QString emailError;
        QString passwordError;
    };
    // The minimum here is 8, unlike the 6 used by the register and reset forms.
    const std::vector<Case> cases = {
        {"", "", "Please input email", ""},
        {"", "matkhau123", "Please input email", ""},
        {"lan@example.vn", "", "", "Please input password"},
        {"lan@example.vn", "1234567", "", "Password must be at least 8 characters long"},
        // Seven UTF-16 code units.
        {"lan@example.vn", QStringLiteral("mậtkhẩu"), "", "Password must be at least 8 characters long"},
    };
    for (const auto &c : cases) {
        SignInForm form;
        fill(form, c.email, c.password);
        testsupport::runTask(form.submitTask());
        EXPECT_EQ(form.emailError(), c.emailError) << c.email.toStdString() << "/" << c.password.toStdString();
        EXPECT_EQ(form.passwordError(), c.passwordError) << c.email.toStdString() << "/" << c.password.toStdString();
        EXPECT_FALSE(form.busy());
    }
    // No case reached the panel, and the email was not stored either.
    EXPECT_TRUE(sim->requests().empty());
    // Nothing was stored either.
    EXPECT_EQ(stored(Keys::EMAIL), std::nullopt);
}

// Exactly 8 characters passes the minimum, and the leading blank of the email is kept both in the
// request and in storage.
TEST_F(SignInSim, EightCharactersAreSentAndTheEmailIsNotTrimmed)
{
    SignInForm form;
    fill(form, QStringLiteral(" lan@example.vn"), QStringLiteral("12345678"));
    testsupport::runTask(form.submitTask());
    const auto login = requestsTo("api/v3/passport/auth/login");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(json::parse(login[0]["body"].get<std::string>())["email"], " lan@example.vn");
    EXPECT_EQ(stored(Keys::EMAIL), QStringLiteral(" lan@example.vn"));
}

// Editing the password clears the result line from the failed login and then the field error from
// a failed validation.
TEST_F(SignInSim, TypingClearsTheFieldErrorAndTheResultLine)
{
    SignInForm form;
    fill(form, QStringLiteral("lan@example.vn"), QStringLiteral("sai-mat-khau"));
    testsupport::runTask(form.submitTask());
    ASSERT_FALSE(form.resultText().isEmpty());
    // An empty password clears the result line, and the next submit then fails validation.
    form.setPassword(QString());
    EXPECT_TRUE(form.resultText().isEmpty());
    testsupport::runTask(form.submitTask());
    ASSERT_FALSE(form.passwordError().isEmpty());
    form.setPassword(QStringLiteral("x"));
    EXPECT_TRUE(form.passwordError().isEmpty());
}

// A refused subscription fetch does not undo the sign-in result; the panel's message is toasted
// with an empty prefix before " - ", and there is no login flag or navigation.
TEST_F(SignInSim, WhenTheSubscriptionFailsTheScreenStaysWithTheGreenLine)
{
    fault("api/v3/user/getSubscribe", "403", {{"body", R"({"message":"Thiết bị vượt giới hạn"})"}});
    SignInForm form;
    fill(form, QStringLiteral("lan@example.vn"), QStringLiteral("matkhau123"));
    testsupport::runTask(form.submitTask());
    EXPECT_EQ(form.resultText(), QStringLiteral("Login Successfully"));
    EXPECT_TRUE(form.resultSuccess());
    EXPECT_EQ(toaster.texts(), QStringList{QStringLiteral(" - Thiết bị vượt giới hạn")});
    EXPECT_FALSE(WebHelper::getLogin());
    EXPECT_TRUE(navigator.replaced.isEmpty());
}

// A one-time timeout keeps the first request pending long enough for the second submit to be tried
// while busy.
TEST_F(SignInSim, ASecondPressWhileBusyStartsNothing)
{
    fault("api/v3/passport/auth/login", "timeout", {{"times", 1}});
    SignInForm form;
    fill(form, QStringLiteral("lan@example.vn"), QStringLiteral("matkhau123"));
    // submit starts the request without waiting for it, so the form is busy when submitTask is
    // called.
    form.submit();
    ASSERT_TRUE(form.busy());
    // This second call returns without sending, which is why only one login request is recorded.
    testsupport::runTask(form.submitTask());
    ASSERT_TRUE(waitUntil([&] { return !form.busy(); }));
    EXPECT_EQ(requestsTo("api/v3/passport/auth/login").size(), 1u);
}

// Destroying the form while its login runs still lets the request finish, but nothing after it
// happens: no subscription fetch and no navigation.
TEST_F(SignInSim, AFormClosedDuringTheRequestIsLeftAlone)
{
    auto form = std::make_unique<SignInForm>();
    fill(*form, QStringLiteral("lan@example.vn"), QStringLiteral("matkhau123"));
    auto task = form->submitTask();
    form.reset();
    testsupport::runTask(std::move(task));
    // The credentials were stored before the request; nothing was navigated.
    EXPECT_EQ(stored(Keys::EMAIL), QStringLiteral("lan@example.vn"));
    EXPECT_TRUE(navigator.replaced.isEmpty());
    EXPECT_TRUE(requestsTo("api/v3/user/getSubscribe").empty());
}

// Once the screen is marked gone, the answer is dropped: no result line, busy stays set, and no
// subscription fetch, navigation or toast follows.
TEST_F(SignInSim, AScreenTakenAwayDuringTheRequestShowsNoResult)
{
    // The sign-in screen holding the form is popped or replaced while the
    // request runs; the screen object lives on during its exit animation.
    QObject screen;
    auto *form = new SignInForm(&screen);
    fill(*form, QStringLiteral("lan@example.vn"), QStringLiteral("matkhau123"));
    auto task = form->submitTask();
    ASSERT_TRUE(form->busy());
    ScreenPresence::markGone(&screen);
    testsupport::runTask(std::move(task));

    EXPECT_EQ(requestsTo("api/v3/passport/auth/login").size(), 1u);
    EXPECT_EQ(form->resultText(), QString());
    EXPECT_TRUE(form->busy());
    EXPECT_TRUE(requestsTo("api/v3/user/getSubscribe").empty());
    EXPECT_TRUE(navigator.replaced.isEmpty());
    EXPECT_TRUE(toaster.toasts.empty());
}

}
