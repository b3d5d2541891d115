// Text conversions, folders, formats, error texts, deletion and the two
// command forms of the start-up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/langsel/language_table.h>
#include <vexor/testsupport/temp_dir.h>

#include <cstring>

#include "base/start_commands.h"
#include "testkit/fake_hublet.h"
#include "base/helpers/app_paths.h"
#include "ui/error_texts.h"
#include "ui/file_ops.h"
#include "base/helpers/formats.h"
#include "ui/html_escape.h"
#include "base/helpers/text_convert.h"

namespace {

// Calls the client's small helpers directly, without a window, and compares their results with
// fixed values at the edges: size limits, full buffers, unknown codes, empty input, links and
// malformed commands. The fixture puts the shared fake back to its start state and loads the
// English table before each test, because some helpers read the last login or the current
// language. The deletion test works on real temporary folders; the command tests at the end take
// apart the strings the program can be started with.
class FrontdeskHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeHublet::Get().Reset();
    ASSERT_TRUE(langsel::CurrentLanguage().Load(std::string(FRONTDESK_PROGRAM_DIR) + "I18N", "English"));
  }
};

// The unit is chosen from the byte count before rounding: 1048575 is one byte short of a megabyte,
// so it stays in KB and rounds up to 1024.00. Zero shows as two dashes. The last two sizes do not
// fit in 32 bits; cut to that width, 4 GB would become 0 and 5 GB would read as 1.00GB.
TEST_F(FrontdeskHelpersTest, FileSizesAreFormattedByTheirUnit) {
  const std::pair<uint64_t, std::wstring> cases[] = {
      {0, L"--"},          {1023, L"1023B"},          {1024, L"1.00KB"},           {1048575, L"1024.00KB"},
      {1048576, L"1.00MB"}, {1073741824, L"1.00GB"}, {4ull << 30, L"4.00GB"}, {5ull << 30, L"5.00GB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(FormatFileSize(bytes), text) << bytes;
}

TEST_F(FrontdeskHelpersTest, Utf8IntoAFixedBufferIsCutAtACharacterAndTerminated) {
  const std::wstring chinese(30, L'\u4E2D');
  char buffer[64];
  // Filling the buffer first means the length below is right only if the helper writes the
  // terminator itself.
  std::memset(buffer, 'x', sizeof(buffer));
  CStringToUtf8(chinese, buffer, sizeof(buffer));
  EXPECT_EQ(std::strlen(buffer), 63u);  // 21 whole characters of 3 bytes
  EXPECT_EQ(Utf8ToCString(buffer), std::wstring(21, L'\u4E2D'));
  // Eight bytes leave seven for text. Two characters take six, and the seventh byte would split a
  // third, so it is left out. In the 64-byte buffer the 63 bytes divide evenly, so only this case
  // tests the cut inside a character. The null result tells of the cut, yet the buffer still holds
  // the shortened, terminated text.
  char small[8];
  EXPECT_EQ(WideToUtf8Buf(chinese.c_str(), small, sizeof(small)), nullptr);
  EXPECT_EQ(std::strlen(small), 6u);
  EXPECT_NE(WideToUtf8Buf(L"abc", small, sizeof(small)), nullptr);
  EXPECT_EQ(Utf8ToCString(nullptr), L"");
  EXPECT_EQ(Utf8ToCString(""), L"");
}

TEST_F(FrontdeskHelpersTest, TheDataFolderIsCutToTheBufferAndStillReported) {
  wchar_t full[260];
  ASSERT_TRUE(GetAppDataPath(260, full));
  EXPECT_EQ(vexbase::WideToUtf8(full), vexbase::DataFolder());
  // The size counts the terminator, so 5 leaves room for four characters. The result is true all
  // the same: a caller cannot learn from it that the path was cut.
  wchar_t cut[5];
  EXPECT_TRUE(GetAppDataPath(5, cut));
  EXPECT_EQ(std::wstring(cut), std::wstring(full).substr(0, 4));
}

// Codes without an entry, including a negative one, give the fallback key instead of failing.
// Different codes may share one text, as 10 and 11 do. GetNetErrorText differs: for 6 it returns
// an empty text, not the fallback. The literal texts hold only with the English table from SetUp.
TEST_F(FrontdeskHelpersTest, ErrorCodesWithoutATextShareTheFallback) {
  EXPECT_EQ(ErrorCodeKey(3), std::string("STRING_ERR_UNKNOWN"));
  EXPECT_EQ(ErrorCodeKey(392), std::string("STRING_ERR_UNKNOWN"));
  EXPECT_EQ(ErrorCodeKey(-1), std::string("STRING_ERR_UNKNOWN"));
  EXPECT_EQ(GetErrorCodeText(10), GetErrorCodeText(11));
  EXPECT_EQ(GetErrorCodeText(5), GetErrorCodeText(363));
  EXPECT_EQ(GetErrorCodeText(14), L"Token failure");
  EXPECT_EQ(ErrorCodeKey(391), std::string("STRING_NO_ADUIT_PERMISSION"));
  EXPECT_EQ(GetNetErrorText(4), L"The file list is empty!");
  EXPECT_EQ(GetNetErrorText(6), L"");
}

// An empty input still counts as one empty piece, which becomes the number 0, so the list is never
// empty here. Mind the order of arguments: one splitter takes the separator first, the other the
// list.
TEST_F(FrontdeskHelpersTest, SplittingKeepsEmptyPieces) {
  std::vector<int> numbers;
  SplitStringToInts(".", numbers, "1.2.3");
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
  numbers.clear();
  SplitStringToInts(".", numbers, "");
  EXPECT_EQ(numbers, (std::vector<int>{0}));
  std::vector<std::string> pieces;
  SplitStdString(pieces, "*", "a**b");
  EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b"}));
  // Only the text's case is ignored; the ending has to be passed in lower case.
  EXPECT_TRUE(EndsWithNoCase("A.MP4", ".mp4"));
  EXPECT_FALSE(EndsWithNoCase("a.mp4", ".MP4"));
}

// The tree holds a folder with a file and a link to a second folder outside. Both entries must go
// while the link's target keeps its file and, with false as the second argument, the tree's own
// folder stays. The call returns false although the entries are gone, so false does not mean that
// nothing was deleted. The checks use lstat because it looks at the link itself, where stat would
// answer for the target.
TEST_F(FrontdeskHelpersTest, FolderDeletionNeverFollowsALink) {
  vextest::TempDir outside;
  vextest::WriteFile(outside.File("keep.txt"), "precious");
  vextest::TempDir tree;
  ASSERT_EQ(mkdir((tree.path() + "sub").c_str(), 0700), 0);
  vextest::WriteFile(tree.File("sub/a.txt"), "a");
  ASSERT_EQ(symlink(outside.path().c_str(), (tree.path() + "link").c_str()), 0);
  EXPECT_FALSE(DeleteFolderTree(vexbase::Utf8ToWide(tree.path()), false));
  struct stat info {};
  EXPECT_NE(lstat((tree.path() + "sub").c_str(), &info), 0);
  EXPECT_NE(lstat((tree.path() + "link").c_str(), &info), 0);
  EXPECT_EQ(vextest::ReadFile(outside.File("keep.txt")), "precious");
  EXPECT_EQ(lstat(tree.path().c_str(), &info), 0);

  // A folder that is itself a link is not read.
  const std::string linked = tree.path() + "to-outside";
  ASSERT_EQ(symlink(outside.path().c_str(), linked.c_str()), 0);
  EXPECT_FALSE(DeleteFolderTree(vexbase::Utf8ToWide(linked), true));
  EXPECT_EQ(vextest::ReadFile(outside.File("keep.txt")), "precious");
}

TEST_F(FrontdeskHelpersTest, TheAccountIsOneSafeComponentOfTheUserFolder) {
  // With an empty account the path ends at the Users folder, without a component for the account.
  FakeHublet::Get().login().lastLogin = SdkLoginParam{};
  EXPECT_EQ(vexbase::WideToUtf8(GetUserDataPath()), vexbase::DataFolder() + "Users/");
  std::strcpy(FakeHublet::Get().login().lastLogin.achUser, "../../etc");
  const std::string folder = vexbase::WideToUtf8(GetUserDataPath());
  // The prefix alone proves little, since a path that climbs out again also begins with it; the
  // search for a parent step closes that gap.
  EXPECT_EQ(folder.rfind(vexbase::DataFolder() + "Users/", 0), 0u);
  EXPECT_EQ(folder.find("/../"), std::string::npos);
  EXPECT_EQ(GetLoginIniPath(), GetLoginIniPath());
}

// The text is wrapped in one r element, inside which other tags show as written. A closing r tag
// within the text would end that early, so a new r is opened right after it and the colour tag
// that follows stays plain text.
TEST_F(FrontdeskHelpersTest, PushedTextShowsAsWrittenInHtmlLabels) {
  EXPECT_EQ(EscapeHtmlText(L"plain"), L"<r>plain</r>");
  EXPECT_EQ(EscapeHtmlText(L"<b>x</a>"), L"<r><b>x</a></r>");
  EXPECT_EQ(EscapeHtmlText(L"a</r><c #FF0000>b"), L"<r>a</r></r><r><c #FF0000>b</r>");
}

// One command and the fields it should give. The request is compared only when page is true, so
// rows without a page leave it empty.
struct KefuCase {
  const wchar_t* command;
  int mode;
  const char* token;
  const char* name;
  const char* from;
  int storeId;
  bool page;
  KefuPageRequest request;
};

// Splitting comes before decoding: in the third row the encoded ampersand becomes part of the
// token, where decoding first would have ended the token at t. A slash at the very end is dropped,
// so portal and 7 come out without it. Mode 3 appears in the row with a store number; the others
// give 2 and store 0.
TEST_F(FrontdeskHelpersTest, UrlProtocolCommandsAreCutThenDecoded) {
  const KefuCase cases[] = {
      {L"token:abc&name:Bob&from:portal/", 2, "abc", "Bob", "portal", 0, false, {}},
      {L"token:t1&name:Ann&store_id:42&from:web&page:appcenter&subpage:report_exam&param:7/", 3, "t1", "Ann", "web", 42,
       true, {4, 402, 4022, 7}},
      {L"token:t%26x&name:A%20B&from:w", 2, "t&x", "A B", "w", 0, false, {}},
      {L"token:t&name:N&from:f&page:home&subpage:event_center&param:3", 2, "t", "N", "f", 0, true, {1, 401, 0, 3}},
  };
  for (const KefuCase& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.command));
    const std::optional<KefuCommand> parsed = ParseKefuCommand(c.command);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->kefuMode, c.mode);
    EXPECT_STREQ(parsed->login.achToken, c.token);
    EXPECT_STREQ(parsed->login.achName, c.name);
    EXPECT_STREQ(parsed->login.achFrom, c.from);
    EXPECT_EQ(parsed->login.nStoreId, c.storeId);
    ASSERT_EQ(parsed->page.has_value(), c.page);
    if (c.page) {
      EXPECT_EQ(parsed->page->page, c.request.page);
      EXPECT_EQ(parsed->page->subpage, c.request.subpage);
      EXPECT_EQ(parsed->page->item, c.request.item);
      EXPECT_EQ(parsed->page->param, c.request.param);
    }
  }
  // The token and the name are both required; each of these commands lacks one of them.
  EXPECT_FALSE(ParseKefuCommand(L"token:abc&from:x"));
  EXPECT_FALSE(ParseKefuCommand(L"name:abc&from:x"));
}

// A dash in the second field makes the parser call the password source, once for each accepted
// command, and an optional third field names the monitor. A command with a password written out,
// or with no second field, is refused without asking, which is why the count stays at 2.
TEST_F(FrontdeskHelpersTest, AHandOverTakesItsPasswordFromTheLauncherNotTheCommandLine) {
  SdkLoginParam param{};
  std::string monitor;
  int asked = 0;
  const PasswordSource password = [&] {
    ++asked;
    return std::string("s3cret");
  };
  ASSERT_TRUE(ParseHandOverLogin(L"demo,-", password, &param, &monitor));
  EXPECT_STREQ(param.achUser, "demo");
  EXPECT_STREQ(param.achPwd, "s3cret");
  EXPECT_EQ(param.bRememberMe, 1);
  EXPECT_EQ(param.bAutoLogin, 0);
  EXPECT_TRUE(monitor.empty());
  ASSERT_TRUE(ParseHandOverLogin(L"demo,-,HDMI-1", password, &param, &monitor));
  EXPECT_EQ(monitor, "HDMI-1");
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(ParseHandOverLogin(L"demo,s3cret", password, &param, &monitor));
  EXPECT_FALSE(ParseHandOverLogin(L"demo", password, &param, &monitor));
  EXPECT_EQ(asked, 2);
}

}  // namespace
