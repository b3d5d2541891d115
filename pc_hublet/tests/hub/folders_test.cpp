/*
 * Checks the folder functions and the bounded text conversions they sit beside. The data folder
 * comes from the environment, and the user folder is built from it and the account last passed to
 * Login, so the order of logins decides the expected paths. Conversions into fixed buffers are
 * tried at their limits: too long, exactly fitting, size zero and null.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <vexor/base/folders.h>
#include <vexor/testsupport/temp_dir.h>

#include "hub/folders.h"
#include "hub/hublet_manager.h"
#include "hub_test_support.h"
#include "hublet/hublet.h"

namespace {

SdkLoginParam FolderLoginOf(const char* account) {
  SdkLoginParam param{};
  std::strncpy(param.achUser, account, sizeof(param.achUser) - 1);
  return param;
}

TEST(HubletFolders, DataAndProgramFolders) {
  std::string data = vexbase::DataFolder();
  EXPECT_EQ(GetDataFolder(), data);
  wchar_t wide[kFolderCapacity];
  ASSERT_TRUE(GetDataFolderW(wide));
  // The folder ends in a slash, so callers can append a file name directly.
  EXPECT_EQ(wide[std::wcslen(wide) - 1], L'/');
  // The function fills only an empty string; one that already has text is left as it is.
  std::string ansi = "kept";
  GetDataFolderAnsi(ansi);
  EXPECT_EQ(ansi, "kept");
  ansi.clear();
  GetDataFolderAnsi(ansi);
  EXPECT_EQ(ansi, data);
  EXPECT_EQ(GetExeFolderW(), vexbase::ProgramFolder());
  // The two differ by the trailing slash, which only the W form has.
  EXPECT_EQ(GetExeFolder() + "/", GetExeFolderW());
  EXPECT_TRUE(IsDirectory(GetExeFolder().c_str()));
  EXPECT_FALSE(IsDirectory((GetExeFolder() + "/no-such-folder").c_str()));
  EXPECT_FALSE(IsDirectory(nullptr));
}

TEST(HubletFolders, ADataFolderThatWouldNotFitIsRefusedNotCut) {
  vextest::TempDir temp;
  std::string deep = temp.path() + std::string(300, 'd') + "/";
  setenv("VEXOR_DATA_DIR", deep.c_str(), 1);
  wchar_t wide[kFolderCapacity];
  // A marker that shows the buffer is not touched when the call refuses.
  wide[0] = L'x';
  EXPECT_FALSE(GetDataFolderW(wide));
  EXPECT_EQ(wide[0], L'x');
  EXPECT_EQ(GetDataFolder(), "");
}

TEST(HubletFolders, TheUserFolderFollowsTheSignedInAccount) {
  ASSERT_NE(GetMainManager(), nullptr) << "the client makes it first";
  std::string users = vexbase::DataFolder() + "Users/";
  EXPECT_EQ(GetUserFolder(), users) << "before a login";
  SdkLoginParam bob = FolderLoginOf("bob");
  Login(&bob);
  EXPECT_EQ(GetUserFolder(), users + "bob/");
  EXPECT_EQ(GetConfigIniPath(), users + "bob/config.ini");
  SdkLoginParam sneaky = FolderLoginOf("../../etc");
  Login(&sneaky);
  std::string folder = GetUserFolder();
  EXPECT_EQ(folder.rfind(users, 0), 0u);
  // The first slash after the Users/ prefix must be the last character, as in "bob/". The slashes
  // and dots of the account name thus cannot lead out of the Users folder or make a deeper one.
  EXPECT_EQ(folder.find('/', users.size()), folder.size() - 1) << "one component: " << folder;
}

// The record worker asks for the user folder off the GUI thread: that must
// never build the manager and its modules there.
TEST(HubletFolders, AskingForTheUserFolderBuildsNoManager) {
  hubtest::InFreshProcess([&] {
    EXPECT_EQ(GetUserFolder(), vexbase::DataFolder() + "Users/");
    EXPECT_EQ(ExistingMainManager(), nullptr);
  });
}

TEST(HubletFolders, BoundedConversionsKeepWhatFits) {
  std::wstring long600(600, L'a');
  char buffer[520];
  // Filled with x so that a missing terminator would show.
  std::memset(buffer, 'x', sizeof(buffer));
  CStringWToUtf8(long600, buffer, sizeof(buffer));
  // 600 one-byte characters meet 520 bytes: 519 are kept and the last byte is the terminator.
  EXPECT_EQ(std::strlen(buffer), 519u);
  EXPECT_EQ(buffer[519], '\0');

  std::wstring text = L"gr\u00fc\u00df";  // 6 bytes in UTF-8
  // Six bytes of text and the terminator fill this exactly.
  char exact[7];
  CStringWToAnsi(text, exact, sizeof(exact));
  EXPECT_STREQ(exact, "gr\xc3\xbc\xc3\x9f");
  char short4[4];
  WcharToUtf8Bounded(text.c_str(), short4, sizeof(short4));
  EXPECT_EQ(std::string(short4), std::string("gr\xc3"));

  // A size of zero or a null source must write nothing, not even a terminator.
  char untouched[2] = {'q', 'q'};
  CStringWToUtf8(text, untouched, 0);
  WcharToUtf8Bounded(nullptr, untouched, sizeof(untouched));
  EXPECT_EQ(untouched[0], 'q');
  CStringWToUtf8(text, nullptr, 10);

  EXPECT_EQ(Utf8ToCStringW("gr\xc3\xbc\xc3\x9f"), text);
  EXPECT_EQ(Utf8ToCStringW(nullptr), L"");
}

}  // namespace
