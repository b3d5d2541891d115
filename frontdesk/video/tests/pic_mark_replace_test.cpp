// Saving a marked picture: the marked picture replaces the original whole,
// and a save that cannot be written leaves the original as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vexor/base/text.h>
#include <vexor/gfx/picture.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "testkit/fake_fixture.h"
#include "video/snapshots/pic_mark_dlg.h"

namespace {

class FrontdeskPicMarkReplaceTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    folder_ = DataFolder() + "marks-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::create_directories(folder_);
    path_ = folder_ + "shot.jpg";
    // Noise-like stripes keep the JPEG well above the write limit below.
    vexgfx::Picture picture(640, 360, 0xFF2040C0);
    for (int y = 0; y < 360; ++y) {
      for (int x = 0; x < 640; ++x) picture.surface().SetPixel(x, y, 0xFF000000u | ((x * 7919u + y * 104729u) & 0xFFFFFFu));
    }
    ASSERT_TRUE(picture.SaveJpeg(path_));
    original_ = Bytes(path_);
    ASSERT_GT(original_.size(), 16384u);
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // Runs the dialog on the picture: one rectangle, then save.
  unsigned MarkAndSave() {
    CPicMarkDlg dialog;
    EXPECT_TRUE(dialog.Create(nullptr, L"CPicMarkDlg", WS_POPUP, 0));
    dialog.SetPicture(vexbase::Utf8ToWide(path_));
    dialog.CenterWindow();
    ui().AnswerModalByClick(L"BtnSave");
    return dialog.ShowModal();
  }
  size_t FilesInFolder() const {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) count += entry.is_regular_file() ? 1 : 0;
    return count;
  }

  std::string folder_;
  std::string path_;
  std::string original_;
};

TEST_F(FrontdeskPicMarkReplaceTest, TheMarkedPictureReplacesTheOriginalWithNothingLeftBeside) {
  EXPECT_EQ(MarkAndSave(), 1u);
  EXPECT_TRUE(vexgfx::Picture::FromFile(path_).has_value());
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(FrontdeskPicMarkReplaceTest, ASaveThatCannotBeWrittenKeepsTheOriginal) {
  // Files may grow to 4 KB only while the dialog saves.
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const unsigned result = MarkAndSave();
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, 2u);
  EXPECT_EQ(Bytes(path_), original_);
  EXPECT_EQ(FilesInFolder(), 1u);
}

}  // namespace
