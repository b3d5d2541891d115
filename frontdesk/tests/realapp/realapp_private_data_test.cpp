// What the client keeps in its data folder is the user's alone: after a
// sign-in (the account list, the sealed passwords, the logs, the tour
// groups and whatever else it wrote), every folder there is rwx------ and
// every file rw------- at most, and what an older client left open to
// others is tightened at the start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vexor/testsupport/temp_dir.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "realapp_harness.h"

namespace {

TEST(FrontdeskRealAppPrivateData, AfterASignInEveryFolderIs0700AndEveryFile0600) {
  vextest::TempDir temp;
  const std::string data = temp.File("data/");
  // As an older client left it: open to the group and others.
  std::filesystem::create_directories(data + "log");
  std::filesystem::create_directories(data + "Users/old");
  std::ofstream(data + "log/2026-1-1_vexor.log") << "an older day's log\n";
  std::ofstream(data + "Users/old/tour.ini") << "[Tour]\n";
  for (const char* folder : {"", "log", "Users", "Users/old"}) ::chmod((data + folder).c_str(), 0755);
  for (const char* file : {"log/2026-1-1_vexor.log", "Users/old/tour.ini"}) ::chmod((data + file).c_str(), 0644);

  realapp::Session session;
  realapp::Session::Options options;
  options.dataFolder = data;
  std::string error;
  ASSERT_TRUE(session.Start(options, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CMainWnd", 60000)) << "signed in";
  ASSERT_TRUE(session.WaitForControl("BtnMenu", 60000));
  // The sign-in's own files are written by then: the account list and the
  // sealed password among them.
  ASSERT_TRUE(realapp::WaitUntil([&] { return std::filesystem::exists(data + "login.ini"); }, 30000));
  session.client().Stop();

  std::vector<std::string> listing;
  size_t files = 0;
  struct stat info {};
  ASSERT_EQ(::lstat(data.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "the data folder";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
    ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
    if (S_ISLNK(info.st_mode)) continue;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", info.st_mode & 07777);
    listing.push_back(std::string(mode) + " " + std::filesystem::relative(entry.path(), data).string());
    if (S_ISDIR(info.st_mode)) {
      EXPECT_EQ(info.st_mode & 0777, 0700u) << listing.back();
    } else {
      ++files;
      EXPECT_EQ(info.st_mode & 077, 0u) << listing.back();
    }
  }
  EXPECT_GT(files, 3u) << "the sign-in wrote its files";
  std::string text;
  for (const std::string& line : listing) text += line + "\n";
  std::ofstream(session.ArtifactFolder() + "modes.txt") << text;
  RecordProperty("modes", text);
}

}  // namespace
