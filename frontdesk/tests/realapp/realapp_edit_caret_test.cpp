// Mending a mistyped text in the real client's boxes as a user does: the
// caret moved with the arrows and Home, a character fixed in the middle,
// Shift+End to select the rest and type over it, Ctrl+A to replace it all.
// What the client did with the text is checked where it shows: the
// simulator's sign-in with the mended password or account, the device tree's search
// result; the caret is seen moving in the box's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "realapp_harness.h"
#include "realapp_login.h"
#include "realapp_tree.h"

namespace {

constexpr char kRegion[] = "East region";
constexpr char kCity[] = "Harbour City";
constexpr char kStore[] = "Harbour City Store 1";
constexpr char kOtherStore[] = "Hill Town Store 2";

// The columns in which two pictures of one box differ: their span, 0 when
// none does.
int ChangedSpan(const realapp::Image& a, const realapp::Image& b) {
  int first = a.width, last = -1;
  for (int y = 0; y < std::min(a.height, b.height); ++y) {
    for (int x = 0; x < std::min(a.width, b.width); ++x) {
      if (a.At(x, y) == b.At(x, y)) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  return last < 0 ? 0 : last - first + 1;
}

class FrontdeskRealAppEditCaret : public ::testing::Test {
 protected:
  bool Shows(const std::string& name, const std::string& text) {
    return realapp::WaitUntil([&] { return session_.probe().Text(name) == text; }, 10000);
  }
  // Presses `key` and waits for the box's text to read `text`.
  bool KeyGives(const std::string& name, const std::string& key, const std::string& text, bool shift = false) {
    return session_.screen().Key(key, false, shift) && Shows(name, text);
  }
  // The caret moves one character left: the box's picture changes in a
  // strip about a character wide (the caret gone from one place, drawn at
  // the next), the text staying as it is.
  void ExpectCaretMovesLeft(const std::string& name) {
    const realapp::Rect box = session_.probe().Find(name).value_or(realapp::Control{}).rect.Inset(3);
    ASSERT_FALSE(box.Empty());
    const std::string text = session_.probe().Text(name).value_or("");
    const realapp::Image before = session_.screen().Grab(box);
    ASSERT_TRUE(session_.screen().Key("Left"));
    int span = 0;
    EXPECT_TRUE(realapp::WaitUntil(
        [&] {
          span = ChangedSpan(before, session_.screen().Grab(box));
          return span > 0;
        },
        10000))
        << "no caret moved in " << name << "; " << session_.SaveScreen(name + "-no-caret");
    EXPECT_LE(span, 24) << "more than the caret changed in " << name << "; " << session_.SaveScreen(name + "-changed");
    EXPECT_EQ(session_.probe().Text(name), text);
  }

  void FocusTheAccountBox() {
    ASSERT_TRUE(session_.WaitForControl("CbAccount"));
    ASSERT_TRUE(session_.Click("CbAccount"));
    ASSERT_TRUE(realapp::WaitUntil(
        [&] { return session_.probe().Find("CbAccount").value_or(realapp::Control{}).focused; }, 10000));
  }
  // The simulator took a sign-in of `account`.
  void ExpectSignInAs(const std::string& account) {
    bool asked = false;
    for (const Json::Value& entry : session_.sim().JournalFor(13, "/access/login")) {
      asked = asked || realapp::RequestValue(entry, "account") == account;
    }
    EXPECT_TRUE(asked) << "the sign-in the simulator took";
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppEditCaret, APasswordMendedInItsMiddleSignsIn) {
  ASSERT_NO_FATAL_FAILURE(realapp::StartAtTheLoginDialog(session_));
  const std::string account = session_.sim().Account(0), password = session_.sim().Password(0);
  ASSERT_GE(password.size(), 8u);

  ASSERT_NO_FATAL_FAILURE(FocusTheAccountBox());
  ASSERT_TRUE(session_.TypeInto("CbAccount", account, false)) << session_.Problem();

  // Its fifth character mistyped, its last two wrong.
  std::string typed = password;
  typed[4] = typed[4] == 'Q' ? 'R' : 'Q';
  typed.replace(typed.size() - 2, 2, "zz");
  ASSERT_TRUE(session_.TypeInto("EditPwd", typed)) << session_.Problem();
  ExpectCaretMovesLeft("EditPwd");
  ASSERT_TRUE(session_.screen().Key("Home"));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(session_.screen().Key("Right"));
  std::string now = typed;
  now.erase(4, 1);
  ASSERT_TRUE(KeyGives("EditPwd", "BackSpace", now)) << "the fifth character goes, not the last";
  ASSERT_TRUE(session_.screen().Type(password.substr(4, 1)));
  now.insert(4, password.substr(4, 1));
  ASSERT_TRUE(Shows("EditPwd", now)) << "typed where the caret stands";
  ASSERT_TRUE(session_.screen().Key("End"));
  ASSERT_TRUE(session_.screen().Key("Left"));
  ASSERT_TRUE(session_.screen().Key("Left"));
  ASSERT_TRUE(session_.screen().Key("End", false, true));
  ASSERT_TRUE(session_.screen().Type(password.substr(password.size() - 2)));
  ASSERT_TRUE(Shows("EditPwd", password)) << "Shift+End selected the wrong end, the typing replaced it";

  ASSERT_TRUE(session_.Click("BtnLogin"));
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd")) << session_.SaveScreen("not-signed-in");
  ExpectSignInAs(account);
}

TEST_F(FrontdeskRealAppEditCaret, AnAccountMendedInItsMiddleSignsIn) {
  ASSERT_NO_FATAL_FAILURE(realapp::StartAtTheLoginDialog(session_));
  const std::string account = session_.sim().Account(0), password = session_.sim().Password(0);
  ASSERT_GE(account.size(), 4u);

  ASSERT_NO_FATAL_FAILURE(FocusTheAccountBox());
  // Its second character left out, a wrong one typed at its end.
  const std::string typed = account.substr(0, 1) + account.substr(2) + "x";
  ASSERT_TRUE(session_.TypeInto("CbAccount", typed, false)) << session_.Problem();
  ASSERT_TRUE(Shows("CbAccount", typed));
  ExpectCaretMovesLeft("CbAccount");  // before the "x"
  ASSERT_TRUE(KeyGives("CbAccount", "Delete", account.substr(0, 1) + account.substr(2)))
      << "Delete takes the character after the caret";
  ASSERT_TRUE(session_.screen().Key("Home"));
  ASSERT_TRUE(session_.screen().Key("Right"));
  ASSERT_TRUE(session_.screen().Type(account.substr(1, 1)));
  ASSERT_TRUE(Shows("CbAccount", account)) << "typed where the caret stands";

  ASSERT_TRUE(session_.TypeInto("EditPwd", password)) << session_.Problem();
  ASSERT_TRUE(session_.Click("BtnLogin"));
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd")) << session_.SaveScreen("not-signed-in");
  ExpectSignInAs(account);
}

TEST_F(FrontdeskRealAppEditCaret, ASearchMendedInItsMiddleThenReplacedWithCtrlAFindsEachStore) {
  std::string error;
  ASSERT_TRUE(session_.Start({}, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd", 60000)) << "signed in by hand-over";
  std::string problem;
  ASSERT_TRUE(realapp::OpenDemoStore(session_, kRegion, kCity, kStore, &problem)) << problem;
  const auto rowShown = [&](const std::string& start) {
    for (const realapp::Control& control : session_.probe().Controls("CMainWnd")) {
      if (control.visible && control.text.rfind(start, 0) == 0) return true;
    }
    return false;
  };
  ASSERT_TRUE(rowShown(kStore));

  ASSERT_TRUE(session_.TypeInto("EditSearch", "Hill Twn Stre 2")) << session_.Problem();
  ExpectCaretMovesLeft("EditSearch");  // before "2"
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(session_.screen().Key("Left"));
  ASSERT_TRUE(session_.screen().Type("o"));
  ASSERT_TRUE(Shows("EditSearch", "Hill Twn Store 2"));
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(session_.screen().Key("Left"));
  ASSERT_TRUE(session_.screen().Type("o"));
  ASSERT_TRUE(Shows("EditSearch", kOtherStore)) << "both mended in the middle";
  ASSERT_TRUE(session_.screen().Key("Return"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return rowShown(kOtherStore) && !rowShown(kStore); }, 10000))
      << "the tree shows the mended search's store alone; " << session_.SaveScreen("first-search");

  ASSERT_TRUE(session_.screen().Key("a", true));
  ASSERT_TRUE(session_.screen().Type(kStore));
  ASSERT_TRUE(Shows("EditSearch", kStore)) << "Ctrl+A, then the typing replaced the whole search";
  ASSERT_TRUE(session_.screen().Key("Return"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return rowShown(kStore) && !rowShown(kOtherStore); }, 10000))
      << "the tree shows the new search's store alone; " << session_.SaveScreen("second-search");
}

}  // namespace
