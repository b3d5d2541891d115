// The real client signs in as a user does: the login dialog on its own X
// server, the account and password typed as keys, a wrong password refused
// with its notice, the right one opening the main window with the account's
// name; and after a logout (the client restarts itself through its helper)
// the dialog comes back and signs in again. A service whose certificate the
// client does not trust is refused, and the dialog says so in the user's
// language (the log names the service's address).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "realapp_harness.h"
#include "vexor/testsupport/handshake_relay.h"

namespace {

constexpr int kSignInWaitMs = 60000;
// The demonstration world's first account and its real name.
constexpr char kRealName[] = "Dana Demo";

class FrontdeskRealAppSignIn : public ::testing::Test {
 protected:
  void SubmitLogin(const std::string& account, const std::string& password) {
    ASSERT_TRUE(session_.SubmitLogin(account, password)) << session_.Problem();
  }

  // A wrong password: the dialog stays and says so; no main window.
  // `beforeSubmit` runs once the dialog is the user's, just before the
  // password goes.
  void RefuseAWrongPassword(const std::function<void()>& beforeSubmit = {}) {
    ASSERT_TRUE(session_.WaitForWindow("CLoginDlg", kSignInWaitMs));
    ASSERT_TRUE(session_.DismissUpdateOffer()) << "the world's newer client is offered and cancelled";
    if (beforeSubmit) beforeSubmit();
    ASSERT_NO_FATAL_FAILURE(SubmitLogin(session_.sim().Account(), "not-the-password"));
    std::string tip;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> control = session_.probe().Find("TipText");
          tip = session_.probe().Text("TipText").value_or("");
          return control && control->visible && !tip.empty();
        },
        30000))
        << "the dialog's notice";
    EXPECT_NE(tip.find("password"), std::string::npos) << tip;
    EXPECT_TRUE(session_.probe().Window("CLoginDlg").value_or(realapp::Control{}).visible);
    const std::optional<realapp::Control> main = session_.probe().Window("CMainWnd");
    EXPECT_FALSE(main && main->visible) << "no main window after a wrong password";
  }

  // The right password: the dialog goes, the main window shows the name.
  void SignInWithTheRightPassword() {
    ASSERT_NO_FATAL_FAILURE(SubmitLogin(session_.sim().Account(), session_.sim().Password()));
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> main = session_.probe().Window("CMainWnd");
          return main && main->visible;
        },
        kSignInWaitMs))
        << "signed in";
    EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("BtnMenu") == kRealName; }, 30000))
        << session_.probe().Text("BtnMenu").value_or("(no menu button)");
    EXPECT_TRUE(realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> login = session_.probe().Window("CLoginDlg");
          return !login || !login->visible;
        },
        10000))
        << "the login dialog closed";
  }

  // Outlives the session: the client may still ask through it at its end.
  std::unique_ptr<vextest::HandshakeRelay> relay_;
  realapp::Session session_;
};

TEST_F(FrontdeskRealAppSignIn, TheLoginDialogRefusesAWrongPasswordThenSignsIn) {
  realapp::Session::Options options;
  options.signIn = false;
  std::string error;
  ASSERT_TRUE(session_.Start(options, &error)) << error;
  ASSERT_NO_FATAL_FAILURE(RefuseAWrongPassword());
  ASSERT_NO_FATAL_FAILURE(SignInWithTheRightPassword());
  // The service saw both attempts of the account.
  EXPECT_GE(session_.sim().JournalFor(13, "/access/login").size(), 2u);
  // A login of the user's own opens the main window three quarters of the
  // monitor wide and five sixths high, centred on the work area (the X
  // screen here, which has no panels), and drawn there.
  const std::optional<realapp::Control> main = session_.probe().Window("CMainWnd");
  ASSERT_TRUE(main);
  const int width = session_.screen().Width() / 4 * 3, height = session_.screen().Height() / 6 * 5;
  EXPECT_EQ(main->rect.Width(), width) << main->rect.Text();
  EXPECT_EQ(main->rect.Height(), height) << main->rect.Text();
  EXPECT_EQ(main->rect.left, (session_.screen().Width() - width) / 2) << main->rect.Text();
  EXPECT_EQ(main->rect.top, (session_.screen().Height() - height) / 2) << main->rect.Text();
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.screen().Grab(main->rect.Inset(20)).DistinctColours() > 8; },
                                 10000))
      << "the main window is drawn where it stands";
  session_.SaveScreen("signed-in");
}

TEST_F(FrontdeskRealAppSignIn, LogoutBringsBackTheLoginDialogWhichSignsInAgain) {
  std::string error;
  ASSERT_TRUE(session_.Start({}, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kSignInWaitMs)) << "signed in by hand-over";
  ASSERT_TRUE(session_.WaitForControl("BtnMenu"));
  ASSERT_TRUE(session_.ClickUntilShown("BtnMenu", "menu_logout")) << "the account menu";
  ASSERT_TRUE(session_.Click("menu_logout"));
  ASSERT_TRUE(session_.AdoptRestartedClient(kSignInWaitMs, &error)) << error;
  ASSERT_NO_FATAL_FAILURE(RefuseAWrongPassword());
  ASSERT_NO_FATAL_FAILURE(SignInWithTheRightPassword());
  // The restarted client signed in afresh: the hand-over's sign-in, the
  // wrong password and the right one.
  EXPECT_GE(session_.sim().JournalFor(13, "/access/login").size(), 3u);
}

// A busy service gives up the handshake of the sign-in's domain lookup (the
// client was slower than its limit): the lookup goes again on a fresh
// connection, so a wrong password is still refused with its own notice, not
// that of a service out of reach, and the right one signs in.
TEST_F(FrontdeskRealAppSignIn, AHandshakeTheServiceGaveUpStillRefusesAWrongPasswordThenSignsIn) {
  realapp::Session::Options options;
  options.signIn = false;
  options.domainService = [this](int simulatorsPort) {
    relay_ = std::make_unique<vextest::HandshakeRelay>(simulatorsPort);
    return relay_->Url("");
  };
  std::string error;
  ASSERT_TRUE(session_.Start(options, &error)) << error;
  ASSERT_TRUE(relay_);
  int before = 0;
  ASSERT_NO_FATAL_FAILURE(RefuseAWrongPassword([&] {
    before = relay_->Connections();
    relay_->HoldNextHandshake();
  }));
  EXPECT_GE(relay_->Connections(), before + 2) << "the lookup given up and its fresh connection";
  ASSERT_NO_FATAL_FAILURE(SignInWithTheRightPassword());
}

// The service goes down and comes back having forgotten every session it
// had (its state without them): the client's next keep-alive finds its token
// gone, and the client signs in again with the account it holds, silently,
// as the same signed-in process with its main window.
TEST_F(FrontdeskRealAppSignIn, AServiceBackWithoutItsSessionsIsSignedInToAgainByTheSameClient) {
  std::string error;
  ASSERT_TRUE(session_.Start({}, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kSignInWaitMs)) << "signed in by hand-over";
  const pid_t client = session_.client().Pid();
  ASSERT_TRUE(session_.sim().Kill()) << "the service is down";
  ASSERT_TRUE(session_.sim().ForgetSessions());
  ASSERT_TRUE(session_.sim().StartAgain(&error)) << error;

  // The keep-alive runs every minute; the journal is the new start's.
  constexpr int kKeepAliveWaitMs = 100000;
  const auto firstOf = [&](const char* path) -> uint64_t {
    const std::vector<Json::Value> entries = session_.sim().JournalFor(13, path);
    return entries.empty() ? 0 : entries.front()["sequence"].asUInt64();
  };
  EXPECT_TRUE(realapp::WaitUntil([&] { return firstOf("/access/login_active") != 0; }, kKeepAliveWaitMs))
      << "the keep-alive reached the service; " << session_.SaveScreen("no-keep-alive");
  EXPECT_TRUE(realapp::WaitUntil([&] { return firstOf("/access/login") != 0; }, 30000))
      << "signed in again; " << session_.SaveScreen("not-signed-in-again");
  EXPECT_GT(firstOf("/access/login"), firstOf("/access/login_active")) << "after the token was found gone";
  EXPECT_EQ(session_.client().Pid(), client) << "the client did not start again";
  EXPECT_TRUE(session_.probe().Find("VideoWnd0").has_value()) << "the same signed-in main window";
  session_.SaveScreen("signed-in-again");
}

// The service ends the session for good: the keep-alive finds the token
// gone and the sign-in again is refused. The client starts again to its login
// dialog, whose tip says why, in the client's language, above the update
// offer the new start brings.
TEST_F(FrontdeskRealAppSignIn, ASessionTheServiceEndsStartsAgainToTheLoginDialogSayingWhyAboveTheUpdateOffer) {
  std::string error;
  ASSERT_TRUE(session_.Start({}, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kSignInWaitMs)) << "signed in by hand-over";
  const auto refuse = [&](const char* path, int code) {
    Json::Value fault(Json::objectValue);
    fault["service"] = 13;
    fault["method"] = "GET";
    fault["path"] = path;
    fault["kind"] = "service-code";
    fault["code"] = code;
    fault["msg"] = "refused";
    return session_.sim().Command("/fault", fault);
  };
  ASSERT_TRUE(refuse("/access/login_active", 701007)) << "the token no longer exists";
  ASSERT_TRUE(refuse("/access/login", 701002)) << "the account is disabled";

  // The keep-alive runs every minute.
  ASSERT_TRUE(session_.AdoptRestartedClient(100000, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CLoginDlg", kSignInWaitMs)) << session_.SaveScreen("no-login-dialog");
  ASSERT_TRUE(session_.WaitForWindow("CCheckUpdateDlg", kSignInWaitMs)) << "the world's newer client is offered";
  constexpr char kWhy[] = "It is detected that your account is logged in from other places.";
  std::optional<realapp::Control> tip;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        tip = session_.probe().Find("TipText");
        const std::string text = session_.probe().Text("TipText").value_or("");
        return tip && tip->visible && !tip->rect.Empty() && text.find(kWhy) != std::string::npos;
      },
      30000))
      << session_.SaveScreen("no-reason");
  ASSERT_TRUE(tip.has_value());
  EXPECT_TRUE(realapp::WaitUntil(
      [&] { return session_.screen().TopWindowAt(tip->rect.left + 4, tip->rect.CentreY()) == tip->window; }, 10000))
      << "the reason is on top; " << session_.SaveScreen("reason-hidden");
  session_.SaveScreen("reason-above-the-offer");
}

// The client trusts only the system's certificates: the simulator's own
// CA is not among them. The user's sign-in in the dialog shows the notice in
// the dialog, the launcher's hand-over in a message box.
TEST(FrontdeskRealAppUntrustedService, TheSignInSaysTheServicesCertificateIsNotTrustedInEitherLanguage) {
  struct Case {
    bool english;
    bool handOver;  // the launcher's sign-in, else the user's in the dialog
    const char* notice;
  };
  constexpr char kEnglish[] = "The service's certificate is not trusted: the connection was refused";
  for (const Case& c : {Case{true, false, kEnglish}, Case{false, false, "服务的证书不受信任，连接已被拒绝"},
                        Case{true, true, kEnglish}}) {
    const std::string shot = std::string("untrusted-") + (c.english ? "english" : "chinese") + (c.handOver ? "-hand-over" : "");
    SCOPED_TRACE(shot);
    realapp::Session session;
    realapp::Session::Options options;
    options.signIn = c.handOver;
    options.trustService = false;
    options.english = c.english;
    std::string error;
    ASSERT_TRUE(session.Start(options, &error)) << error;
    if (!c.handOver) {
      ASSERT_TRUE(session.WaitForWindow("CLoginDlg", kSignInWaitMs));
      ASSERT_TRUE(session.SubmitLogin(session.sim().Account(), session.sim().Password())) << session.Problem();
    }
    EXPECT_TRUE(realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> notice = session.probe().FindText(c.notice);
          return notice && notice->visible && !notice->rect.Empty();
        },
        kSignInWaitMs))
        << session.SaveScreen(shot);
    session.SaveScreen(shot);
    const std::vector<std::string> logged = session.client().LogLines("is not trusted");
    ASSERT_FALSE(logged.empty()) << "the log says why";
    EXPECT_NE(logged.front().find("https://127.0.0.1:"), std::string::npos) << logged.front();
    const std::optional<realapp::Control> main = session.probe().Window("CMainWnd");
    EXPECT_FALSE(main && main->visible);
  }
}

}  // namespace
