// The standard-picture viewer's preview arithmetic as tables, and its
// private picture folder on the real file system.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "inspection/standard_pics/private_picture_folder.h"
#include "inspection/standard_pics/standard_pic_geometry.h"

namespace {

using inspection::DraggedRect;
using inspection::FitPreview;
using inspection::NextZoomScale;
using inspection::PrivatePictureFolder;
using inspection::ZoomedRect;

// Compares the four edges one by one, so a mismatch reports only false; the two tables that
// compare a whole rectangle per row print the edges they got beside it.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The area's centre is (390, 220), and each expected rectangle is centred there. At 1520 x 400 the
// width gives 760/1520 = 0.5 and the height 400/400 = 1; the smaller factor wins, so the picture
// becomes 760 x 200 from y 120 to 320. At 400 x 800 the height gives 0.5 and the result is 200 x
// 400. A size of 0 x 0 is laid out as 550 x 350 at scale 1.
TEST(FrontdeskStandardPicGeometryTest, FittingKeepsSmallPicturesAndScalesLargeOnes) {
  const RECT area{10, 20, 770, 420};  // 760 x 400
  struct FitCase {
    const char* what;
    int width, height;
    RECT want;
    float fitScale;
  } cases[] = {
      {"smaller: natural size, centred", 200, 100, {290, 170, 490, 270}, 1.0f},
      {"wider: width fits", 1520, 400, {10, 120, 770, 320}, 0.5f},
      {"taller: height fits", 400, 800, {290, 20, 490, 420}, 0.5f},
      {"unloadable: 550 x 350", 0, 0, {115, 45, 665, 395}, 1.0f},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto fit = FitPreview(c.width, c.height, area);
    EXPECT_TRUE(SameRect(fit.rect, c.want)) << fit.rect.left << "," << fit.rect.top << "," << fit.rect.right << ","
                                            << fit.rect.bottom;
    EXPECT_FLOAT_EQ(fit.fitScale, c.fitScale);
  }
}

// A step is 0.1, then the result is clamped. The lower bound is the smaller of 0.5 and the fit,
// the upper one the larger of 2 and the fit. So 0.55 - 0.1 = 0.45 is raised to 0.5, while a
// picture fitted at 0.3 stays at 0.3 instead of jumping up to a half.
TEST(FrontdeskStandardPicGeometryTest, ZoomStaysWithinHalfToTwiceOrTheFit) {
  struct ZoomCase {
    const char* what;
    float current, fit;
    bool in;
    float want;
  } cases[] = {
      {"a step in", 1.0f, 1.0f, true, 1.1f},
      {"a step out", 1.0f, 1.0f, false, 0.9f},
      {"out below a half", 0.55f, 1.0f, false, 0.5f},
      {"out of a picture fitted at 0.3 stops there", 0.3f, 0.3f, false, 0.3f},
      {"in above twice", 2.0f, 1.0f, true, 2.0f},
      {"in from a fit of 3 stays at the fit", 3.0f, 3.0f, true, 3.0f},
      {"in below a fit of 3", 2.5f, 3.0f, true, 2.6f},
  };
  for (const ZoomCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Steps of 0.1 are not exact in binary floating point, hence the tolerance.
    EXPECT_NEAR(NextZoomScale(c.current, c.fit, c.in), c.want, 1e-5);
  }
  // Growing about the centre: 200 x 100 at 2.0 from a 200 x 100 rectangle.
  EXPECT_TRUE(SameRect(ZoomedRect(RECT{100, 100, 300, 200}, 200, 100, 2.0f), RECT{0, 50, 400, 250}));
  // The centre (200, 150) stays put: half of 200 x 100 is 100 x 50, which spans 150 to 250 across
  // and 125 to 175 down.
  EXPECT_TRUE(SameRect(ZoomedRect(RECT{100, 100, 300, 200}, 200, 100, 0.5f), RECT{150, 125, 250, 175}));
}

// The picture keeps its 200 x 100 size and at least 50 pixels of it stay inside on each axis. Far
// left, the right edge stops at 50, so the left one is 50 - 200 = -150; far right, the left edge
// stops at 760 - 50 = 710.
TEST(FrontdeskStandardPicGeometryTest, DraggingKeepsFiftyPixelsInside) {
  const RECT area{0, 0, 760, 400};
  const RECT start{100, 100, 300, 200};
  struct DragCase {
    const char* what;
    int dx, dy;
    RECT want;
  } cases[] = {
      {"a small move", 30, -20, {130, 80, 330, 180}},
      {"far left", -1000, 0, {-150, 100, 50, 200}},
      {"far right", 2000, 0, {710, 100, 910, 200}},
      {"far up", 0, -900, {100, -50, 300, 50}},
      {"far down", 0, 900, {100, 350, 300, 450}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RECT got = DraggedRect(start, c.dx, c.dy, area);
    EXPECT_TRUE(SameRect(got, c.want)) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
  }
}

TEST(FrontdeskStandardPicFolderTest, EachViewerHasItsOwnPrivateFolderAndFilesAreNew) {
  // The process id and the test's name keep runs in parallel out of each other's folder.
  const std::string parent =
      (std::filesystem::temp_directory_path() /
       ("vexor-standard-parent-" + std::to_string(getpid()) + "-" +
        ::testing::UnitTest::GetInstance()->current_test_info()->name()))
          .string();
  std::error_code cleared;
  // The parent must be missing here, because the mode check below is about a parent the class
  // creates itself. The error code overload keeps an absent folder from throwing.
  std::filesystem::remove_all(parent, cleared);
  std::string kept;
  {
    // One parent is given with a trailing slash and one without; both forms have to work.
    PrivatePictureFolder first(parent + "/");
    PrivatePictureFolder second(parent);
    ASSERT_FALSE(first.Path().empty());
    ASSERT_NE(first.Path(), second.Path());
    struct stat info {};
    ASSERT_EQ(stat(first.Path().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
    ASSERT_EQ(stat(parent.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "a missing parent is made private";

    const std::string picture = first.PicturePath(0);
    EXPECT_TRUE(PrivatePictureFolder::CreateExclusive(picture, "jpeg bytes"));
    EXPECT_FALSE(PrivatePictureFolder::CreateExclusive(picture, "again")) << "never over an existing file";
    std::ifstream in(picture);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "jpeg bytes");

    // The link's target does not exist yet but its folder does, so an open that followed the link
    // would succeed and create the file. Its absence afterwards shows that the link was not
    // followed.
    const std::string target = second.Path() + "/target";
    const std::string link = first.PicturePath(1);
    std::filesystem::create_symlink(target, link);
    EXPECT_FALSE(PrivatePictureFolder::CreateExclusive(link, "x")) << "never through a link";
    EXPECT_FALSE(std::filesystem::exists(target));
    // Copied out because the object, and its path with it, ends with this scope.
    kept = first.Path();
  }
  EXPECT_FALSE(std::filesystem::exists(kept)) << "the folder goes with its viewer";

  // A parent that is a link is refused.
  const std::string linked = parent + "-link";
  // Removes a link left by an earlier run, as creating one over it would throw; only the link
  // goes, not the folder it points to.
  std::filesystem::remove(linked, cleared);
  std::filesystem::create_directory_symlink(parent, linked);
  EXPECT_TRUE(PrivatePictureFolder(linked).Path().empty());
  std::filesystem::remove(linked, cleared);
  std::filesystem::remove_all(parent, cleared);
}

}  // namespace
