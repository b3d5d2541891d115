// Adding pictures to check items: the snapshot name, the local import rule
// over real files, and opening videos only by web address through the shell.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <vexor/base/text.h>
#include <vexor/shell/recording_shell.h>

#include "inspection/online_check/online_check_pictures.h"
#include "testkit/fake_fixture.h"

namespace {

// Exercises the picture helpers on real files and on a shell that records its calls. Each test
// that needs files writes them into its own folder, with WriteBytes making files of an exact size
// for the import limits. Snapshot names and standard picture addresses are compared as text, while
// videos are judged both by the returned value and by what reached the shell.
void WriteBytes(const std::string& path, size_t bytes) { std::ofstream(path, std::ios::binary) << std::string(bytes, 'x'); }

class FrontdeskOnlineCheckPicturesTest : public FrontdeskUiTest {
 protected:
  // The folder is named after the running test, so files of one test don't change the free names
  // or counts of another. It ends in a slash because callers append file names directly.
  std::string Folder() const {
    const std::string folder = DataFolder() + "KeepPic/" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::create_directories(folder);
    return folder;
  }
};

TEST_F(FrontdeskOnlineCheckPicturesTest, SnapshotNamesCarryTheUserAndTheSecond) {
  EXPECT_EQ(inspection::SnapshotFileName(7, 1700000000), L"pc_7_1700000000.jpg");
  EXPECT_EQ(inspection::SnapshotFileName(0, 5), L"pc_0_5.jpg");
}

TEST_F(FrontdeskOnlineCheckPicturesTest, ASnapshotPathTakenWithinItsSecondGetsTheFirstFreeCount) {
  const std::wstring folder = vexbase::Utf8ToWide(Folder());
  EXPECT_EQ(inspection::FreeSnapshotPath(folder, 7, 1700000000), folder + L"pc_7_1700000000.jpg");
  // Each round creates a file at the path just offered and asks again. With the plain name taken
  // the answer is _1, and with _1 taken as well it is _2.
  for (const wchar_t* next : {L"pc_7_1700000000_1.jpg", L"pc_7_1700000000_2.jpg"}) {
    const std::wstring taken = inspection::FreeSnapshotPath(folder, 7, 1700000000);
    std::ofstream(vexbase::WideToUtf8(taken)) << "taken";
    EXPECT_EQ(inspection::FreeSnapshotPath(folder, 7, 1700000000), folder + next);
  }
  // The count belongs to one second: the next second starts again with a plain name.
  EXPECT_EQ(inspection::FreeSnapshotPath(folder, 7, 1700000001), folder + L"pc_7_1700000001.jpg");
}

TEST_F(FrontdeskOnlineCheckPicturesTest, LocalImportsCountExistingFilesAndAddOnlyThoseWithinTheSizeWindow) {
  const std::string folder = Folder();
  // Both limits are exclusive. 512 bytes is too small and 513 fits; 10485759 fits and 10485760,
  // which is 10 * 1024 * 1024, is too large.
  WriteBytes(folder + "512.jpg", 512);
  WriteBytes(folder + "513.jpg", 513);
  WriteBytes(folder + "max.jpg", 10485759);
  WriteBytes(folder + "over.jpg", 10485760);
  // A directory with a picture's name checks that the path must be a file, not merely exist.
  std::filesystem::create_directories(folder + "dir.jpg");
  auto wide = [&](const char* name) { return vexbase::Utf8ToWide(folder + name); };
  auto added = [](const std::vector<inspection::ImportedPicture>& pictures) {
    std::vector<std::string> names;
    for (const auto& p : pictures) names.push_back(std::filesystem::path(vexbase::WideToUtf8(p.path)).filename());
    return names;
  };
  const std::vector<std::wstring> all = {wide("missing.jpg"), wide("dir.jpg"), wide("512.jpg"),
                                         wide("513.jpg"),     wide("max.jpg"), wide("over.jpg")};
  EXPECT_EQ(added(inspection::ChooseImportedPictures(all, 0)), (std::vector<std::string>{"513.jpg", "max.jpg"}));
  // Five held: the 512-byte file takes the last slot without being added.
  EXPECT_EQ(added(inspection::ChooseImportedPictures(all, 5)), std::vector<std::string>{});
  // One slot of six is left. The missing file doesn't use it, 513.jpg takes it, and max.jpg finds
  // none.
  EXPECT_EQ(added(inspection::ChooseImportedPictures({wide("missing.jpg"), wide("513.jpg"), wide("max.jpg")}, 5)),
            std::vector<std::string>{"513.jpg"});
  // With six pictures held already, even a fitting file is refused.
  EXPECT_TRUE(inspection::ChooseImportedPictures({wide("513.jpg")}, 6).empty());
  EXPECT_EQ(inspection::ChooseImportedPictures({wide("513.jpg")}, 0).at(0).size, 513);
}

TEST_F(FrontdeskOnlineCheckPicturesTest, StandardPictureAddressesAreCutFromTheButtonsTextByTheirLengths) {
  const std::wstring a = L"https://files.test/s/1.jpg";
  const std::wstring b = L"https://files.test/s/\u5e97.jpg";
  const std::wstring joined = a + b;
  struct Case {
    uint64_t lengths[3];
    std::vector<std::string> addresses;
  };
  // Zero lengths are skipped wherever they stand. A length past the end, such as 500 with 26
  // characters left, takes what remains. When the first length uses up the whole text, the 4 after
  // it still yields a second entry.
  const Case cases[] = {
      {{a.size(), b.size(), 0}, {vexbase::WideToUtf8(a), vexbase::WideToUtf8(b)}},
      {{0, a.size(), b.size()}, {vexbase::WideToUtf8(a), vexbase::WideToUtf8(b)}},
      {{0, 0, 0}, {}},  // still an (empty) signing request
      {{a.size(), 500, 0}, {vexbase::WideToUtf8(a), vexbase::WideToUtf8(b)}},
      {{joined.size(), 4, 0}, {vexbase::WideToUtf8(joined), ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(inspection::StandardPictureAddresses(joined, c.lengths), c.addresses);
  const std::wstring longOne(600, L'a');
  const uint64_t lengths[3] = {600, 0, 0};
  // An address of 600 characters is cut to 511, even though its length was given correctly.
  EXPECT_EQ(inspection::StandardPictureAddresses(longOne, lengths).at(0).size(), 511u);
}

TEST_F(FrontdeskOnlineCheckPicturesTest, VideosOpenOnlyAsWebAddressesThroughTheShell) {
  struct Case {
    const wchar_t* address;
    bool opens;
  };
  // The scheme must be https in lower case with something after it. Local paths, file and script
  // addresses are refused, as is the bare scheme.
  const Case cases[] = {{L"https://files.test/v/clip.mp4", true}, {L"HTTP://files.test/clip.mp4", false},
                        {L"/home/user/clip.mp4", false},          {L"C:\\videos\\clip.mp4", false},
                        {L"file:///etc/passwd", false},           {L"https://", false},
                        {L"", false},                             {L"javascript:alert(1)", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.address));
    // The recorded calls pile up over the cases, so the difference is checked: a refused address
    // must not reach the shell at all, beyond returning false.
    const size_t before = shell().Calls().size();
    EXPECT_EQ(inspection::OpenCheckVideo(c.address), c.opens);
    EXPECT_EQ(shell().Calls().size(), before + (c.opens ? 1 : 0));
  }
  const std::vector<std::string> calls = shell().Calls();
  ASSERT_FALSE(calls.empty());
  // The first case is the one that opens, so the first recorded call must carry its address.
  EXPECT_NE(calls.front().find("https://files.test/v/clip.mp4"), std::string::npos) << calls.front();
}

}  // namespace
