// The registration and password reset forms against the panel simulator.
#include "account/accounttimings.h"
#include "account/registerform.h"
#include "account/resetpasswordform.h"
#include "apisim.h"
#include "frame/screenpresence.h"
#include "storage/webhelper.h"

#include <QSignalSpy>

using namespace tovana;
using namespace accountapitest;

namespace {

// Drives the registration and password reset forms through their task-returning entry points
// against the simulated panel, checking field errors, toasts, request bodies, close signals and
// cooldown state. Each test builds a form, fills it through its setters, runs the returned task to
// completion with testsupport::runTask, then inspects the form, the simulator's recorded requests
// and the toaster. ResetSim saves the shared AccountTimings before each test and restores it
// afterwards, because several tests lengthen or shorten the cooldown tick. The constants are the
// expected field-error texts, shared by both forms.
const QString kNeedEmail = QStringLiteral("Vui lòng nhập email");
const QString kNeedPassword = QStringLiteral("Vui lòng nhập mật khẩu");
const QString kShortPassword = QStringLiteral("Mật khẩu tối thiểu 6 ký tự");
const QString kNeedConfirm = QStringLiteral("Vui lòng xác nhận mật khẩu");
const QString kMismatch = QStringLiteral("Mật khẩu xác nhận không khớp");
const QString kNeedCode = QStringLiteral("Vui lòng nhập mã xác minh");

// Fixture for RegisterForm; the terms flag defaults to ticked and the invite code to empty, so
// most tests pass only the three text fields.
class RegisterSim : public ApiSimTest {
protected:
    static void fill(RegisterForm &form, const QString &email, const QString &password, const QString &confirm,
                     bool terms = true, const QString &invite = {})
    {
        form.setEmail(email);
        form.setPassword(password);
        form.setConfirmPassword(confirm);
        form.setInviteCode(invite);
        form.setTermsAccepted(terms);
    }
};

// Runs client-side validation only: every case fails on at least one field, so no request and no
// toast may appear across all six cases.
TEST_F(RegisterSim, ValidationShowsEveryFieldErrorAndSendsNothing)
{
    struct Case {
        QString email, password, confirm;
        QString emailError, passwordError, confirmError;
    };
    // Errors are independent per field: a blank email still lets the password and confirm checks
    // run, e.g. "   "/"abc"/"" yields all three errors, with "abc" failing the 6-character
    // minimum.
    const std::vector<Case> cases = {
        {"", "", "", kNeedEmail, kNeedPassword, kNeedConfirm},
        {"   ", "abc", "", kNeedEmail, kShortPassword, kNeedConfirm},
        {"moi@example.vn", "", "abcdef", "", kNeedPassword, kMismatch},
        {"moi@example.vn", "abcdef", "", "", "", kNeedConfirm},
        {"moi@example.vn", "abcdef", "abcdeg", "", "", kMismatch},
        // Passwords are compared as typed, blanks included.
        {"moi@example.vn", "abcdef ", "abcdef", "", "", kMismatch},
    };
    for (const auto &c : cases) {
        // A fresh form per case keeps errors from one case out of the next.
        RegisterForm form;
        fill(form, c.email, c.password, c.confirm);
        testsupport::runTask(form._register());
        // Labels each expectation so a failure names the inputs of the case that broke.
        const std::string label = (c.email + "|" + c.password + "|" + c.confirm).toStdString();
        EXPECT_EQ(form.emailError(), c.emailError) << label;
        EXPECT_EQ(form.passwordError(), c.passwordError) << label;
        EXPECT_EQ(form.confirmError(), c.confirmError) << label;
    }
    EXPECT_TRUE(sim->requests().empty());
    EXPECT_TRUE(toaster.toasts.empty());
}

// An unticked terms box does not suppress the field errors; both the errors and one error toast
// appear.
TEST_F(RegisterSim, UntickedTermsShowTheErrorsAndTheTermsToast)
{
    RegisterForm form;
    fill(form, QString(), QStringLiteral("abc"), QString(), false);
    testsupport::runTask(form._register());
    EXPECT_EQ(form.emailError(), kNeedEmail);
    EXPECT_EQ(form.passwordError(), kShortPassword);
    EXPECT_EQ(form.confirmError(), kNeedConfirm);
    ASSERT_EQ(toaster.toasts.size(), 1u);
    EXPECT_EQ(toaster.toasts[0].text, QStringLiteral("Bạn cần đồng ý điều khoản dịch vụ"));
    EXPECT_EQ(toaster.toasts[0].type, ToastType::err);

    // Valid fields but unticked terms: still nothing is sent.
    fill(form, QStringLiteral("moi@example.vn"), QStringLiteral("matkhau99"), QStringLiteral("matkhau99"), false);
    testsupport::runTask(form._register());
    EXPECT_TRUE(sim->requests().empty());
}

// The email and invite code are padded with blanks to show both are trimmed before sending, while
// the password is sent as typed.
TEST_F(RegisterSim, ASuccessfulRegistrationSendsTheFullBodyAndClosesTheForm)
{
    RegisterForm form;
    QSignalSpy closed(&form, &RegisterForm::closeRequested);
    fill(form, QStringLiteral("  moi@example.vn "), QStringLiteral("matkhau99"), QStringLiteral("matkhau99"), true,
         QStringLiteral(" FRIEND1 "));
    testsupport::runTask(form._register());

    const auto sent = requestsTo("api/v3/passport/auth/register");
    ASSERT_EQ(sent.size(), 1u);
    // email_code and recaptcha_data are always present in the body, empty here because the form
    // never collects them.
    EXPECT_EQ(json::parse(sent[0]["body"].get<std::string>()),
              json({{"email", "moi@example.vn"}, {"password", "matkhau99"}, {"email_code", ""},
                    {"invite_code", "FRIEND1"}, {"recaptcha_data", ""}}));
    ASSERT_EQ(toaster.toasts.size(), 1u);
    EXPECT_EQ(toaster.toasts[0].text, QStringLiteral("Đăng ký thành công"));
    EXPECT_EQ(toaster.toasts[0].type, ToastType::success);
    // closeRequested fires once, and busy is cleared again after the request finishes.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(form.busy());
    // Registration neither signs in nor fills the sign-in fields.
    EXPECT_EQ(stored(Keys::AUTH_DATA), std::nullopt);
    EXPECT_EQ(WebHelper::getEmail(), QString());
    EXPECT_FALSE(WebHelper::getLogin());
}

// Both a refusal from the panel and an HTML answer give the same fixed failure toast, with no
// panel text shown and the form left open.
TEST_F(RegisterSim, ARefusedRegistrationShowsOnlyTheFixedText)
{
    for (const char *mode : {"none", "html"}) {
        // Resets the simulator and toaster so each mode starts with no recorded requests or
        // toasts.
        sim->reset();
        toaster.toasts.clear();
        // In "none" mode no fault is set, so the failure comes only from the panel's own password
        // rule.
        if (std::string(mode) == "html")
            fault("api/v3/passport/auth/register", "html");
        RegisterForm form;
        QSignalSpy closed(&form, &RegisterForm::closeRequested);
        // The simulated panel wants 8 characters: it refuses this one.
        fill(form, QStringLiteral("moi@example.vn"), QStringLiteral("abcdef"), QStringLiteral("abcdef"));
        testsupport::runTask(form._register());
        ASSERT_EQ(toaster.toasts.size(), 1u) << mode;
        EXPECT_EQ(toaster.toasts[0].text, QStringLiteral("Đăng ký thất bại")) << mode;
        EXPECT_EQ(toaster.toasts[0].type, ToastType::err) << mode;
        EXPECT_EQ(closed.count(), 0) << mode;
        EXPECT_FALSE(form.busy()) << mode;
    }
}

// Once the form's parent is marked gone, the pending answer produces no toast and no close, and
// the form stops accepting edits.
TEST_F(RegisterSim, AFormWhoseModalItemWasTakenAwayChangesNothingWhenTheAnswerComes)
{
    // The modal item holding the form; the navigation takes it away while
    // the request runs, before the form is disposed or deleted.
    QObject modalItem;
    auto *form = new RegisterForm(&modalItem);
    QSignalSpy closed(form, &RegisterForm::closeRequested);
    fill(*form, QStringLiteral("moi@example.vn"), QStringLiteral("matkhau99"), QStringLiteral("matkhau99"));
    // The task is created but not yet run; busy is already true, so the form marks itself busy
    // before its first suspension.
    auto task = form->_register();
    ASSERT_TRUE(form->busy());
    ScreenPresence::markGone(&modalItem);
    EXPECT_FALSE(form->isShown());
    // The request still reaches the panel, as the count below shows; only the reaction to its
    // answer is withheld.
    testsupport::runTask(std::move(task));

    EXPECT_EQ(requestsTo("api/v3/passport/auth/register").size(), 1u);
    EXPECT_TRUE(toaster.toasts.empty());
    EXPECT_EQ(closed.count(), 0);
    // busy stays set, because the answer handling that would clear it is skipped for a gone form.
    EXPECT_TRUE(form->busy());
    form->setEmail(QStringLiteral("khac@example.vn"));
    // The setter is ignored, so the email keeps its value from before markGone.
    EXPECT_EQ(form->email(), QStringLiteral("moi@example.vn"));
}

// Fixture for ResetPasswordForm; AccountTimings::current() returns a shared reference, so any test
// that changes it must have it restored.
class ResetSim : public ApiSimTest {
protected:
    void SetUp() override
    {
        ApiSimTest::SetUp();
        // Copy taken after the base setup and put back in TearDown before the base teardown, so
        // timing changes never leak into later tests.
        saved = AccountTimings::current();
    }
    void TearDown() override
    {
        AccountTimings::current() = saved;
        ApiSimTest::TearDown();
    }

    static void fill(ResetPasswordForm &form, const QString &email, const QString &code, const QString &password,
                     const QString &confirm)
    {
        form.setEmail(email);
        form.setCode(code);
        form.setPassword(password);
        form.setConfirmPassword(confirm);
    }

    AccountTimings saved;
};

// A one-hour tick keeps the countdown from moving during the test, so the cooldown reads its
// starting value of 60.
TEST_F(ResetSim, SendingACodeStartsTheCooldownDuringWhichTheButtonIsInert)
{
    AccountTimings::current().codeCooldownTick = std::chrono::hours(1);
    ResetPasswordForm form;
    form.setEmail(QStringLiteral(" lan@example.vn "));
    EXPECT_EQ(form.sendCodeLabel(), QStringLiteral("Gửi"));
    testsupport::runTask(form._sendEmailCode());

    const auto sent = requestsTo("api/v3/passport/comm/sendEmailVerify");
    ASSERT_EQ(sent.size(), 1u);
    // The email is sent trimmed, along with an empty recaptcha_data field.
    EXPECT_EQ(json::parse(sent[0]["body"].get<std::string>()), json({{"email", "lan@example.vn"}, {"recaptcha_data", ""}}));
    ASSERT_EQ(toaster.toasts.size(), 1u);
    EXPECT_EQ(toaster.toasts[0].text, QStringLiteral("Đã gửi mã xác minh"));
    EXPECT_EQ(toaster.toasts[0].type, ToastType::success);
    EXPECT_EQ(form.cooldownSeconds(), 60);
    EXPECT_EQ(form.sendCodeLabel(), QStringLiteral("Gửi (60s)"));
    // During the cooldown the button is disabled, and sendingCode is false again once the request
    // has finished.
    EXPECT_FALSE(form.canSendCode());
    EXPECT_FALSE(form.sendingCode());

    // Editing the e-mail does not make the button usable again.
    form.setEmail(QStringLiteral("other@example.vn"));
    // A second send during the cooldown makes no request, even after the email changed; the count
    // stays at 1.
    testsupport::runTask(form._sendEmailCode());
    EXPECT_EQ(requestsTo("api/v3/passport/comm/sendEmailVerify").size(), 1u);
}

// Five seconds at a 20 ms tick finishes in about 100 ms, so the whole countdown is observed
// quickly.
TEST_F(ResetSim, TheCooldownCountsDownToOneSecondThenReturnsToSend)
{
    AccountTimings::current().codeCooldownSeconds = 5;
    AccountTimings::current().codeCooldownTick = std::chrono::milliseconds(20);
    ResetPasswordForm form;
    QStringList labels;
    // changed also fires for unrelated edits such as setEmail, so a label is recorded only when it
    // differs from the last one.
    QObject::connect(&form, &ResetPasswordForm::changed, [&] {
        if (labels.isEmpty() || labels.last() != form.sendCodeLabel())
            labels << form.sendCodeLabel();
    });
    form.setEmail(QStringLiteral("lan@example.vn"));
    testsupport::runTask(form._sendEmailCode());
    // Waits for the countdown to reach zero, then checks that every label from 5s down to 1s
    // appeared once before the plain label returned.
    ASSERT_TRUE(waitUntil([&] { return form.cooldownSeconds() == 0; }));
    EXPECT_EQ(labels, (QStringList{"Gửi", "Gửi (5s)", "Gửi (4s)", "Gửi (3s)", "Gửi (2s)", "Gửi (1s)", "Gửi"}));
    EXPECT_TRUE(form.canSendCode());
    // After the cooldown, a second send is allowed and reaches the panel.
    testsupport::runTask(form._sendEmailCode());
    EXPECT_EQ(requestsTo("api/v3/passport/comm/sendEmailVerify").size(), 2u);
}

TEST_F(ResetSim, AFailedCodeRequestLeavesTheButtonUsable)
{
    // The fault applies to one request only, so the retry below succeeds.
    fault("api/v3/passport/comm/sendEmailVerify", "500", {{"times", 1}});
    ResetPasswordForm form;
    form.setEmail(QStringLiteral("lan@example.vn"));
    testsupport::runTask(form._sendEmailCode());
    // A failed send shows the same text both under the email field and in an error toast, and
    // starts no cooldown.
    EXPECT_EQ(form.emailError(), QStringLiteral("Gửi mã thất bại"));
    ASSERT_EQ(toaster.toasts.size(), 1u);
    EXPECT_EQ(toaster.toasts[0].text, QStringLiteral("Gửi mã thất bại"));
    EXPECT_EQ(toaster.toasts[0].type, ToastType::err);
    EXPECT_EQ(form.cooldownSeconds(), 0);
    EXPECT_TRUE(form.canSendCode());
    testsupport::runTask(form._sendEmailCode());
    EXPECT_EQ(requestsTo("api/v3/passport/comm/sendEmailVerify").size(), 2u);
    // The successful retry clears the earlier email error.
    EXPECT_EQ(form.emailError(), QString());
}

TEST_F(ResetSim, SendingACodeNeedsAnEmailAndClearsTheOtherErrors)
{
    ResetPasswordForm form;
    // Submitting the empty reset form first sets errors on the other fields, so the send below can
    // be shown to clear them.
    testsupport::runTask(form._resetPassword());
    ASSERT_FALSE(form.codeError().isEmpty());
    form.setEmail(QStringLiteral("   "));
    // A blank-only email counts as missing, and the check runs before any request.
    testsupport::runTask(form._sendEmailCode());
    EXPECT_EQ(form.emailError(), kNeedEmail);
    EXPECT_EQ(form.codeError(), QString());
    EXPECT_EQ(form.passwordError(), QString());
    EXPECT_EQ(form.confirmError(), QString());
    EXPECT_TRUE(sim->requests().empty());
}

TEST_F(ResetSim, ResetValidationShowsEveryFieldError)
{
    struct Case {
        QString email, code, password, confirm;
        QString emailError, codeError, passwordError, confirmError;
    };
    // A blank email or code counts as missing; in the second case a matching confirm gets no error
    // even though the 5-character password is too short.
    const std::vector<Case> cases = {
        {"", "", "", "", kNeedEmail, kNeedCode, kNeedPassword, kNeedConfirm},
        {" ", " ", "12345", "12345", kNeedEmail, kNeedCode, kShortPassword, ""},
        {"lan@example.vn", "135790", "", "abcdef", "", "", kNeedPassword, kMismatch},
        {"lan@example.vn", "135790", "abcdef", "abcdeX", "", "", "", kMismatch},
        {"lan@example.vn", "135790", "abcdef", "", "", "", "", kNeedConfirm},
    };
    for (const auto &c : cases) {
        ResetPasswordForm form;
        fill(form, c.email, c.code, c.password, c.confirm);
        testsupport::runTask(form._resetPassword());
        const std::string label = (c.email + "|" + c.code + "|" + c.password + "|" + c.confirm).toStdString();
        EXPECT_EQ(form.emailError(), c.emailError) << label;
        EXPECT_EQ(form.codeError(), c.codeError) << label;
        EXPECT_EQ(form.passwordError(), c.passwordError) << label;
        EXPECT_EQ(form.confirmError(), c.confirmError) << label;
    }
    EXPECT_TRUE(sim->requests().empty());
}

// The first attempt uses a code the simulated panel rejects; the second uses the one it accepts,
// then a direct login proves the password changed.
TEST_F(ResetSim, AResetWithTheSentCodeChangesThePasswordAndClosesTheForm)
{
    AccountTimings::current().codeCooldownTick = std::chrono::hours(1);
    ResetPasswordForm form;
    QSignalSpy closed(&form, &ResetPasswordForm::closeRequested);
    form.setEmail(QStringLiteral("lan@example.vn"));
    testsupport::runTask(form._sendEmailCode());
    // Clears the send-code success toast so the reset toasts can be counted on their own.
    toaster.toasts.clear();

    fill(form, QStringLiteral("lan@example.vn"), QStringLiteral(" 000000 "), QStringLiteral("matkhau-moi"),
         QStringLiteral("matkhau-moi"));
    // The rejected reset shows an error toast, keeps the form open and clears busy.
    testsupport::runTask(form._resetPassword());
    ASSERT_EQ(toaster.toasts.size(), 1u);
    EXPECT_EQ(toaster.toasts[0].text, QStringLiteral("Đổi mật khẩu thất bại"));
    EXPECT_EQ(toaster.toasts[0].type, ToastType::err);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_FALSE(form.busy());

    toaster.toasts.clear();
    // Only the code changes; it is sent trimmed, as the body check shows.
    form.setCode(QStringLiteral(" 135790 "));
    testsupport::runTask(form._resetPassword());
    const auto sent = requestsTo("api/v3/passport/auth/forget");
    // Both attempts reached the panel, so the body checked is the second one at index 1.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(json::parse(sent[1]["body"].get<std::string>()),
              json({{"email", "lan@example.vn"}, {"password", "matkhau-moi"}, {"email_code", "135790"},
                    {"recaptcha_data", ""}}));
    ASSERT_EQ(toaster.toasts.size(), 1u);
    EXPECT_EQ(toaster.toasts[0].text, QStringLiteral("Đổi mật khẩu thành công"));
    EXPECT_EQ(toaster.toasts[0].type, ToastType::success);
    EXPECT_EQ(closed.count(), 1);

    // Signs in straight against the simulator with the new password; a 200 answer shows the reset
    // took effect.
    const auto answer = sim->request("POST", "api/v3/passport/auth/login",
                                     R"({"email":"lan@example.vn","password":"matkhau-moi"})",
                                     {"User-Agent: Tovana", "X-Hwid: 0123456789abcdef0123456789abcdef", "X-Device: test"});
    EXPECT_EQ(answer.status, 200);
}

// After dispose the cooldown no longer ticks, and a reset whose task runs after dispose shows
// nothing.
TEST_F(ResetSim, ClosingTheFormStopsTheCooldownAndSilencesItsRequests)
{
    AccountTimings::current().codeCooldownTick = std::chrono::milliseconds(10);
    ResetPasswordForm form;
    form.setEmail(QStringLiteral("lan@example.vn"));
    testsupport::runTask(form._sendEmailCode());
    ASSERT_EQ(form.cooldownSeconds(), 60);
    form.dispose();
    // The predicate never holds, so this only waits 100 ms; at a 10 ms tick a running countdown
    // would have dropped about ten seconds.
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(form.cooldownSeconds(), 60);

    toaster.toasts.clear();
    ResetPasswordForm other;
    fill(other, QStringLiteral("lan@example.vn"), QStringLiteral("1"), QStringLiteral("abcdef"), QStringLiteral("abcdef"));
    auto task = other._resetPassword();
    // dispose comes after the task is created but before it runs, so the answer arrives at a
    // disposed form.
    other.dispose();
    testsupport::runTask(std::move(task));
    EXPECT_TRUE(toaster.toasts.empty());
}

// Marking the parent gone has the same effect as dispose: the cooldown stops, and later submits
// send nothing.
TEST_F(ResetSim, AFormWhoseModalItemWasTakenAwayStopsItsCooldownAndStaysQuiet)
{
    AccountTimings::current().codeCooldownTick = std::chrono::milliseconds(10);
    QObject modalItem;
    ResetPasswordForm form(&modalItem);
    form.setEmail(QStringLiteral("lan@example.vn"));
    testsupport::runTask(form._sendEmailCode());
    ASSERT_EQ(form.cooldownSeconds(), 60);
    ScreenPresence::markGone(&modalItem);
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(form.cooldownSeconds(), 60);

    toaster.toasts.clear();
    fill(form, QStringLiteral("lan@example.vn"), QStringLiteral("135790"), QStringLiteral("matkhau-moi"),
         QStringLiteral("matkhau-moi"));
    // Unlike the register test, this submit starts after the parent is gone, so no forget request
    // is made at all.
    testsupport::runTask(form._resetPassword());
    EXPECT_TRUE(requestsTo("api/v3/passport/auth/forget").empty());
    EXPECT_TRUE(toaster.toasts.empty());
}

}
