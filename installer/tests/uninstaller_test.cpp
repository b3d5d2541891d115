// The uninstaller's refusals: it removes only the installation the uninstall
// entry records, holding the install manifest, and it drops only its own
// line from the desktop's scheme defaults.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/windows.h>

#include <filesystem>
#include <vector>

#include "desktop_entries.h"
#include "process_logic.h"
#include "uninstaller.h"

namespace {

// Writes the uninstall entry that UninstallProduct compares with the folder it is given. A failed
// ASSERT leaves only this helper, not the calling test.
void RecordInstallation(const std::string& folder) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::wstring location = vexbase::Utf8ToWide(folder);
  // The size is in bytes and takes in the terminator: a path of 9 characters is stored as 10 wide
  // characters.
  RegSetValueExW(key, L"InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                 static_cast<DWORD>((location.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

// Points the desktop's data and config folders into a temporary folder and clears the uninstall
// entry on both sides of each test, as the registry outlives a single test.
class UninstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", temp_.File("xdgdata").c_str(), 1);
    setenv("XDG_CONFIG_HOME", temp_.File("config").c_str(), 1);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
  }
  void TearDown() override { RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey); }
  // A program folder with a client and, when `manifest`, setupmd5.ini.
  std::string MakeProgramFolder(const std::string& name, bool manifest) {
    // The closing slash matters to the tests: file names are appended directly, and the same
    // string is both recorded and passed to UninstallProduct.
    const std::string folder = temp_.File(name) + "/";
    vexbase::EnsureFolder(folder);
    vextest::WriteFile(folder + "vexor", "#!/bin/sh\n");
    // The manifest is just a UTF-16LE byte-order mark with no entries, so the tests that remove
    // this folder show that its presence is enough.
    if (manifest) vextest::WriteFile(folder + "setupmd5.ini", "\xFF\xFE");
    return folder;
  }
  vextest::TempDir temp_;
};

TEST_F(UninstallerTest, OnlyTheRecordedInstallationWithItsManifestIsRemoved) {
  struct Case {
    const char* what;
    bool recorded;      // the entry names the folder (else another one)
    bool manifest;
    UninstallResult result;
  };
  // The first two rows hold the same flags and differ only in their text, which the loop compares
  // to decide whether to record another folder or nothing at all.
  const Case cases[] = {
      {"no uninstall entry", false, true, UninstallResult::kNotInstalled},
      {"another folder recorded", false, true, UninstallResult::kNotInstalled},
      {"no manifest", true, false, UninstallResult::kNotInstalled},
      {"the installation", true, true, UninstallResult::kRemoved},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a fresh folder, prefix0 to prefix3, since a refused one stays on disk and
    // would blur the next check.
    const std::string folder = MakeProgramFolder("prefix" + std::to_string(n++), c.manifest);
    // Drops the entry of the case before, which would otherwise stand in for a missing one.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
    if (c.recorded) RecordInstallation(folder);
    else if (std::string(c.what) != "no uninstall entry") RecordInstallation(MakeProgramFolder("other", true));
    EXPECT_EQ(UninstallProduct(folder), c.result) << c.what;
    // A refusal must leave the client file alone, so the file exists exactly when the result is
    // not kRemoved.
    EXPECT_EQ(std::filesystem::exists(folder + "vexor"), c.result != UninstallResult::kRemoved) << c.what;
  }
  EXPECT_TRUE(std::filesystem::exists(temp_.File("other/vexor"))) << "a folder merely recorded elsewhere stays";
}

// The helper programs' own files go with the program; the user's data stays.
TEST_F(UninstallerTest, TheHelpersFilesAndTheFoldersLeftEmptyGoTheUsersDataStays) {
  // Taken before the variable changes, so that the last line can point the data folder back to
  // where it was.
  const std::string saved = vexbase::DataFolder();
  setenv("VEXOR_DATA_DIR", temp_.File("data/").c_str(), 1);
  const std::string data = vexbase::DataFolder();
  const std::string accounts = vexbase::LauncherAccountFile();
  // These must all go: the account file with its two companions, the web data at two depths, and a
  // program copy in each of two work folders, one of them with a random-looking ending.
  const std::vector<std::string> helpers = {accounts, accounts + ".sealed", accounts + ".key",
                                            vexbase::WebDataFolder() + "localstorage/portal.sqlite",
                                            vexbase::WebDataFolder() + "cache/WebKitCache/Version 16/salt",
                                            data + "upd/vexor", data + ".patchrun-stage-Ab12Cd/vexor"};
  // These lie in the same data folder as the helpers' files, so removing that folder as a whole
  // would fail the test.
  const std::vector<std::string> users = {data + "login.ini", data + "log/2026-12-17_patchrun_log.txt",
                                          data + "Users/13800000001/KeepPic/pc_1_2.jpg"};
  const auto write = [](const std::string& path, const char* bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    vextest::WriteFile(path, bytes);
  };
  for (const std::string& path : helpers) write(path, "helper");
  for (const std::string& path : users) write(path, "user");
  // A folder that never held a file, beside KeepPic which does: emptiness decides which of the two
  // goes.
  vexbase::EnsureFolder(data + "Users/13800000001/FacePic/");
  const std::string folder = MakeProgramFolder("prefix", true);
  RecordInstallation(folder);

  ASSERT_EQ(UninstallProduct(folder), UninstallResult::kRemoved);

  for (const std::string& path : helpers) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  // The first two held only helper files, so they are empty only after those are deleted; this
  // shows that folders are cleared after files.
  for (const std::string& path : {vexbase::WebDataFolder(), data + "upd/", data + "Users/13800000001/FacePic/"}) {
    EXPECT_FALSE(std::filesystem::exists(path)) << path << ": a folder left empty goes";
  }
  for (const std::string& path : users) EXPECT_EQ(vextest::ReadFile(path), "user") << path;
  EXPECT_TRUE(std::filesystem::exists(data + "Users/13800000001/KeepPic/")) << "a folder with the user's files stays";
  setenv("VEXOR_DATA_DIR", saved.c_str(), 1);
}

// The list sits in the folder that SetUp gave as XDG_CONFIG_HOME. The same handler line stands in
// two sections, and only the one under Default Applications may go.
TEST_F(UninstallerTest, OnlyItsOwnSchemeDefaultLineIsDropped) {
  vexbase::EnsureFolder(temp_.File("config"));
  const std::string list = temp_.File("config/mimeapps.list");
  vextest::WriteFile(list, "[Default Applications]\nx-scheme-handler/vexord=vexord.desktop;\ntext/html=web.desktop;\n"
                           "[Added Associations]\nx-scheme-handler/vexord=vexord.desktop;other.desktop;\n");
  EXPECT_TRUE(RemoveDefaultSchemeHandler("vexord", kUrlEntryName));
  EXPECT_EQ(vextest::ReadFile(list), "[Default Applications]\ntext/html=web.desktop;\n[Added Associations]\n"
                                     "x-scheme-handler/vexord=vexord.desktop;other.desktop;\n");
  // Here the handler is the sole entry, so dropping it leaves a bare section heading, which counts
  // as empty and takes the file with it.
  vextest::WriteFile(list, "[Default Applications]\nx-scheme-handler/vexord=vexord.desktop;\n");
  EXPECT_TRUE(RemoveDefaultSchemeHandler("vexord", kUrlEntryName));
  EXPECT_FALSE(std::filesystem::exists(list)) << "a file left empty goes";
}

}  // namespace
