// Message pictures end to end: a picture host (the simulator) serving a
// JPEG made by ffmpeg at test time, a body that is no JPEG and a missing
// picture; the web-API client's download as the second way; and picture
// paths from outside kept inside the user's picture folder.
#include <apigate/apigate.h>
#include <vexor/base/folders.h>
#include <vexor/testsupport/temp_dir.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "hub/folders.h"
#include "main_test_support.h"
#include "modules/main/main_pictures.h"

namespace {

constexpr int kPictureHost = cloudsim::kWebsiteService;

// Writes one 64x48 test frame with ffmpeg and returns the file's bytes, or an empty string when
// the command fails. The path is quoted for the shell, so a folder name with spaces works.
std::string MadeJpeg(const vextest::TempDir& folder) {
  const std::string path = folder.File("made.jpg");
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=64x48 "
                              "-frames:v 1 '" + path + "'";
  return std::system(command.c_str()) == 0 ? vextest::ReadFile(path) : std::string();
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

class MainPictures : public maintest::MainHub {
 protected:
  void SetUp() override {
    maintest::MainHub::SetUp();
    jpeg_ = MadeJpeg(media_);
    // An empty result stops the set-up here, and GoogleTest then skips the test body, so a machine
    // without ffmpeg fails at this line and not in the comparisons.
    ASSERT_GT(jpeg_.size(), 4u) << "ffmpeg made no picture";
    ASSERT_TRUE(SignIn());
    Serve("/pics/photo.jpg", cloudsim::Answer::Text(200, jpeg_, "image/jpeg"));
    Serve("/pics/page.jpg", cloudsim::Answer::Text(200, "<html>not a picture</html>", "text/html"));
    Serve("/pics/gone.jpg", cloudsim::Answer::Text(404, "missing"));
  }

  void Serve(const std::string& path, cloudsim::Answer answer) { sim_->Script({kPictureHost, "GET", path}, answer); }
  std::string Url(const std::string& path) const { return sim_->BaseUrl(kPictureHost) + path; }
  // Joined without a separator, so the folder text has to end with one.
  std::string Target(const std::string& name) const { return mainpictures::PictureFolder() + name; }

  vextest::TempDir media_;
  std::string jpeg_;
};

TEST_F(MainPictures, AJpegAndABodyThatIsNoJpegAreSavedAndAMissingPictureIsNot) {
  struct Row {
    const char* path;
    int result;
    bool saved;
  };
  // The status decides, not the content: both 200 answers are saved and give 1, while the 404
  // gives 0 and its body must not be left as a file.
  const Row rows[] = {{"/pics/photo.jpg", 1, true}, {"/pics/page.jpg", 1, true}, {"/pics/gone.jpg", 0, false}};
  for (const Row& row : rows) {
    const std::string target = Target(std::string(vexbase::BaseName(row.path)));
    EXPECT_EQ(Main().DownloadPic(Url(row.path).c_str(), target.c_str()), row.result) << row.path;
    EXPECT_EQ(Exists(target), row.saved) << row.path;
  }
  EXPECT_EQ(vextest::ReadFile(Target("photo.jpg")), jpeg_);
  EXPECT_EQ(vextest::ReadFile(Target("page.jpg")), "<html>not a picture</html>") << "kept; only the log notes it";
  // The missing picture was asked for twice: directly and the second way.
  EXPECT_EQ(RequestsOf(kPictureHost, "/pics/gone.jpg"), 2u);
}

TEST_F(MainPictures, ADroppedTransferFallsBackToTheWebApiClientsDownload) {
  cloudsim::Fault dropped = cloudsim::Fault::Close(8);
  // One use of the fault breaks the first GET and lets the second reach the scripted picture; a
  // lasting fault would defeat both ways. Two requests for one call are the proof that the second
  // way was taken.
  dropped.times = 1;
  sim_->InjectFault({kPictureHost, "GET", "/pics/photo.jpg"}, dropped);
  const std::string target = Target("fallback.jpg");
  EXPECT_EQ(Main().DownloadPic(Url("/pics/photo.jpg").c_str(), target.c_str()), 1);
  EXPECT_EQ(vextest::ReadFile(target), jpeg_);
  EXPECT_EQ(RequestsOf(kPictureHost, "/pics/photo.jpg"), 2u);
}

TEST_F(MainPictures, APathThatLeavesTheUserFolderKeepsOnlyItsNameInThePictureFolder) {
  const std::string outside = media_.File("escaped.jpg");
  // Starts inside the user folder, so a check of the prefix alone would accept it: image/..
  // returns to that folder and the two further steps climb above it. The call still succeeds, with
  // escaped2.jpg placed in the picture folder.
  const std::string climbing = GetUserFolder() + "image/../../../escaped2.jpg";
  EXPECT_EQ(Main().DownloadPic(Url("/pics/photo.jpg").c_str(), outside.c_str()), 1);
  EXPECT_EQ(Main().DownloadPic(Url("/pics/photo.jpg").c_str(), climbing.c_str()), 1);
  EXPECT_FALSE(Exists(outside));
  EXPECT_EQ(vextest::ReadFile(Target("escaped.jpg")), jpeg_);
  EXPECT_EQ(vextest::ReadFile(Target("escaped2.jpg")), jpeg_);
  EXPECT_EQ(Main().DownloadPic("", Target("x.jpg").c_str()), 0);
  EXPECT_EQ(Main().DownloadPic(Url("/pics/photo.jpg").c_str(), nullptr), 0);
}

}  // namespace
