// vexord's entry, as the installation writes it, opens a "vexord:" link as
// a plain X session does it (xdg-open without a desktop environment, which
// reads the entry's Exec line itself) and as a desktop does it (gio): the
// handler gets the link as its one argument.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vexor/testsupport/run_program.h>
#include <vexor/testsupport/temp_dir.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "desktop_entries.h"

namespace {

std::string EntriesRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits (bounded) for the handler's record: gio starts it without waiting.
std::string WaitForRecord(const std::string& path) {
  for (int i = 0; i < 1000 && !std::filesystem::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string text = EntriesRead(path);
  for (int i = 0; i < 100 && (text.empty() || text.back() != '\n'); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    text = EntriesRead(path);
  }
  return text;
}

TEST(InstallerDesktopEntryTest, TheLinkHandlerEntryOpensALinkThroughXdgOpenAndGio) {
  struct Case {
    const char* folder;
    bool xdgOpen;  // xdg-open splits the Exec line at blanks: a folder with one is for desktops only
  };
  for (const Case& c : {Case{"opt/vexor/", true}, Case{"my programs/vexor/", false}}) {
    SCOPED_TRACE(c.folder);
    vextest::TempDir home;
    const std::string install = home.File(c.folder);
    const std::string record = home.File("got.txt");
    std::filesystem::create_directories(install);
    std::ofstream(install + "vexord") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record << "'\n";
    ::chmod((install + "vexord").c_str(), 0755);
    setenv("XDG_DATA_HOME", home.File("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.File("config").c_str(), 1);
    ASSERT_TRUE(WriteDesktopEntry(ApplicationsFolder(), kUrlEntryName, UrlHandlerEntryText(install + "vexord"), false));
    ASSERT_TRUE(SetDefaultSchemeHandler("vexord", kUrlEntryName));
    const std::string link = "vexord:token:abc&name:demo&from:link/";
    const std::vector<std::string> session = {"env",
                                              "-u",
                                              "XDG_CURRENT_DESKTOP",
                                              "-u",
                                              "DESKTOP_SESSION",
                                              "-u",
                                              "GNOME_DESKTOP_SESSION_ID",
                                              "-u",
                                              "KDE_FULL_SESSION",
                                              "XDG_DATA_DIRS=" + home.File("none"),
                                              "DISPLAY=:0"};
    if (c.xdgOpen) {
      std::vector<std::string> xdgOpen = session;
      xdgOpen.insert(xdgOpen.end(), {"xdg-open", link});
      EXPECT_EQ(vextest::RunProgram(xdgOpen), 0) << EntriesRead(ApplicationsFolder() + kUrlEntryName);
      EXPECT_EQ(WaitForRecord(record), link + "\n");
      std::filesystem::remove(record);
    }
    std::vector<std::string> gio = session;
    gio.insert(gio.end(), {"gio", "open", link});
    EXPECT_EQ(vextest::RunProgram(gio), 0);
    EXPECT_EQ(WaitForRecord(record), link + "\n");
  }
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
