// The real client with a damaged file of its own: a language file that
// lacks a text shows the other language's text where the key would have
// stood, and the log names the file and the key once; a layout cut in half
// is named, with what is wrong in it, in a message box and in the log
// instead of its window silently not appearing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <cstdint>
#include <string>
#include <vector>

#include "realapp_harness.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

constexpr int kDamagedFileStartWaitMs = 60000;

// Rewrites a language file without the line of `key`.
bool DropLanguageKey(const std::filesystem::path& file, const std::string& key) {
  std::ifstream in(file);
  std::stringstream kept;
  std::string line;
  bool dropped = false;
  while (std::getline(in, line)) {
    if (line.rfind(key + "=", 0) == 0) {
      dropped = true;
      continue;
    }
    kept << line << '\n';
  }
  in.close();
  std::ofstream(file, std::ios::trunc) << kept.str();
  return dropped;
}

// A start at the login dialog of a program folder with a copy of its own
// of `copied`, which `damage` (given that copy's path) changes first.
void StartWithDamagedCopy(realapp::Session& session, const char* copied,
                          const std::function<void(const std::filesystem::path&)>& damage) {
  realapp::Session::Options options;
  options.signIn = false;
  options.program = session.ProgramFolderWithCopyOf(copied);
  ASSERT_FALSE(options.program.empty());
  ASSERT_NO_FATAL_FAILURE(damage(std::filesystem::path(options.program).parent_path() / copied));
  std::string error;
  ASSERT_TRUE(session.Start(options, &error)) << error;
}

TEST(FrontdeskRealAppDamagedFiles, ATextTheLanguageFileLacksShowsTheOtherLanguagesTextAndIsLoggedOnce) {
  realapp::Session session;
  ASSERT_NO_FATAL_FAILURE(StartWithDamagedCopy(session, "I18N", [](const std::filesystem::path& folder) {
    ASSERT_TRUE(DropLanguageKey(folder / "English.lang", "STRING_FORGET_PWD"));
  }));
  ASSERT_TRUE(session.WaitForWindow("CLoginDlg", kDamagedFileStartWaitMs));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> link = session.probe().FindText("忘记密码？");
        return link && link->visible && !link->rect.Empty();
      },
      15000))
      << "the Chinese text stands in; " << session.SaveScreen("missing-text");
  session.SaveScreen("missing-text");
  EXPECT_FALSE(session.probe().FindText("STRING_FORGET_PWD").has_value()) << "no raw key on screen";
  const std::vector<std::string> logged = session.client().LogLines("has no text for STRING_FORGET_PWD");
  ASSERT_EQ(logged.size(), 1u) << "logged once";
  EXPECT_NE(logged.front().find("English.lang"), std::string::npos) << logged.front();
}

// The message box's text that names `what`, empty when none shows it.
std::string MessageNaming(realapp::Session& session, const std::string& what) {
  for (const realapp::Control& control : session.probe().Controls("CMessageBoxDlg")) {
    if (control.visible && control.text.find(what) != std::string::npos) return control.text;
  }
  return std::string();
}

TEST(FrontdeskRealAppDamagedFiles, ALoginLayoutCutInHalfIsNamedInAMessageAndTheLog) {
  realapp::Session session;
  ASSERT_NO_FATAL_FAILURE(StartWithDamagedCopy(session, "ResCfg", [](const std::filesystem::path& folder) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(folder / "LOGIN_DLG.xml", ec);
    ASSERT_FALSE(ec);
    std::filesystem::resize_file(folder / "LOGIN_DLG.xml", size / 2, ec);
    ASSERT_FALSE(ec);
  }));
  std::string message;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        message = MessageNaming(session, "LOGIN_DLG.xml");
        return !message.empty();
      },
      kDamagedFileStartWaitMs))
      << session.SaveScreen("no-message");
  session.SaveScreen("damaged-layout");
  EXPECT_NE(message.find("A file of the client cannot be read"), std::string::npos) << message;
  EXPECT_NE(message.find("is damaged"), std::string::npos) << "what is wrong: " << message;
  const std::vector<std::string> logged = session.client().LogLines("LOGIN_DLG.xml is damaged");
  EXPECT_FALSE(logged.empty()) << "the log names the file";
}

// A login.ini cut short and a registry.txt of random bytes: the client
// signs in all the same, and its log names the login file and what of it
// was left out (the client itself reads nothing of the registry file).
TEST(FrontdeskRealAppDamagedFiles, ACutLoginFileAndARandomRegistryAreSurvivedAndTheCutIsLogged) {
  vextest::TempDir temp;
  const std::string data = temp.File("data/");
  std::filesystem::create_directories(data);
  std::ofstream(data + "login.ini", std::ios::binary) << "[Language]\r\nType=2\r\n[Start]\r\nFirstStart=0\r\n[Acco";
  std::string randomBytes;
  uint32_t seed = 9;
  for (int i = 0; i < 8192; ++i) randomBytes.push_back(static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24));
  std::ofstream(data + "registry.txt", std::ios::binary) << randomBytes;

  realapp::Session session;
  realapp::Session::Options options;
  options.dataFolder = data;
  std::string error;
  ASSERT_TRUE(session.Start(options, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CMainWnd", kDamagedFileStartWaitMs)) << "signed in";
  ASSERT_TRUE(session.WaitForControl("BtnMenu"));
  session.SaveScreen("signed-in-with-damaged-files");
  const std::string logged = data + "login.ini: ignored 1 unreadable line, the first (line 5) neither a section";
  EXPECT_TRUE(realapp::WaitUntil([&] { return session.client().LogLines(logged).size() == 1; }, 15000))
      << "logged once with the file's name";
}

}  // namespace
