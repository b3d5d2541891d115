// The calibration and fusion work of the multi heat-map page: marks in per
// mille turned into the plug-in's camera record, the mark checks, the
// floor-plan file choice, and the real fisheye plug-in loaded at run time
// projecting and fusing pictures made for the test.
#include <gtest/gtest.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/gfx/surface.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "alarms/muli_hot_fusion.h"
#include "ui/lang_text.h"

namespace {

// The process id and the running test's name go into the folder name, so two test processes, or
// two tests of one process, do not share files. The result ends in a slash because callers append
// file names to it directly. It works only inside a running test, since current_test_info() is
// null elsewhere.
std::string FusionTestFolder() {
  const std::string folder = (std::filesystem::temp_directory_path() /
                              ("vexor_fusion_" + std::to_string(getpid()) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                                 .string() +
                             "/";
  std::filesystem::create_directories(folder);
  return folder;
}

SdkHotMarkPoint FusionPoint(int x, int y, int cadX, int cadY) {
  SdkHotMarkPoint point{};
  point.img_x = x;
  point.img_y = y;
  point.cad_x = cadX;
  point.cad_y = cadY;
  return point;
}

// Point 0 is the centre and points 1 to 3 are the anchors. Picture positions are in per mille of
// the picture's width and height, so 500, 500 is the middle whatever size is passed in, while the
// floor positions are in the plan's own units.
SdkHotDeviceMarkInfo FusionMark(int id, int width, int height) {
  SdkHotDeviceMarkInfo mark{};
  mark.store_id = 2001;
  mark.id = id;
  mark.back_img_width = width;
  mark.back_img_height = height;
  std::strcpy(mark.sn, "sn-fish");
  const std::string name = "hot_" + std::to_string(id) + "_1700000000.jpg";
  std::strcpy(mark.file_name, name.c_str());
  mark.mark_points[0] = FusionPoint(500, 500, 4000, 2500);
  mark.mark_points[1] = FusionPoint(300, 300, 3000, 2000);
  mark.mark_points[2] = FusionPoint(700, 300, 5000, 2000);
  mark.mark_points[3] = FusionPoint(500, 800, 4000, 4000);
  return mark;
}

TEST(FrontdeskMuliHotFusion, PerMilleMarksBecomePixelsThroughAFloatFactorTruncated) {
  SdkHotDeviceMarkInfo mark = FusionMark(9, 1920, 1080);
  mark.mark_points[0] = FusionPoint(333, 777, -12, 34);
  mark.mark_points[3] = FusionPoint(1000, 1, 7, 8);
  const FishCamera camera = BuildFishCamera(mark, "/pics/");
  EXPECT_EQ(camera.imgId, 9);
  EXPECT_STREQ(camera.imgPath, "/pics/hot_9_1700000000.jpg");
  EXPECT_EQ(camera.cntrImgPos.x, 639) << "333 x 1.92 = 639.36";
  EXPECT_EQ(camera.cntrImgPos.y, 839) << "777 x 1.08 = 839.16";
  EXPECT_EQ(camera.cntrRealPos.x, -12) << "real positions as marked";
  EXPECT_EQ(camera.cntrRealPos.y, 34);
  // Anchor k is taken from mark point k + 1. Point 1 still has the helper's 300, and 300 x 1.92 =
  // 576; anchor 2 is the point 3 replaced above, where 1000 per mille gives the full width.
  EXPECT_EQ(camera.anchrImgPos[0].x, 576);
  EXPECT_EQ(camera.anchrImgPos[2].x, 1920);
  EXPECT_EQ(camera.anchrImgPos[2].y, 1) << "1 x 1.08 truncated";
  EXPECT_EQ(camera.anchrRealPos[2].x, 7);
}

TEST(FrontdeskMuliHotFusion, AMarkNeedsFourPlacedPointsItsScreenshotAndAnchorsThatSpanATriangle) {
  const std::string folder = FusionTestFolder();
  SdkHotDeviceMarkInfo mark = FusionMark(3, 640, 480);
  EXPECT_EQ(ValidateMark(mark, folder), 2) << "no screenshot yet";
  // Four bytes that are no real JPEG are enough here, so the check looks for the file and does not
  // decode it.
  std::ofstream(folder + mark.file_name) << "jpeg";
  EXPECT_EQ(ValidateMark(mark, folder), 0);
  // Each bad mark starts as a copy of the one that just passed, so the code returned can only come
  // from the change made to it. A single coordinate of 0 already counts as a point not placed.
  SdkHotDeviceMarkInfo unplaced = mark;
  unplaced.mark_points[2].img_y = 0;
  EXPECT_EQ(ValidateMark(unplaced, folder), 1);
  SdkHotDeviceMarkInfo line = mark;
  // The three anchors have equal x and y in per mille, so they stay on one line after scaling to
  // 640 x 480. Their floor positions (1,1), (2,2), (3,9) do not lie on a line, which shows that
  // the check uses the picture positions.
  line.mark_points[1] = FusionPoint(100, 100, 1, 1);
  line.mark_points[2] = FusionPoint(200, 200, 2, 2);
  line.mark_points[3] = FusionPoint(400, 400, 3, 9);
  line.mark_points[0] = FusionPoint(300, 300, 0, 0);
  EXPECT_EQ(ValidateMark(line, folder), 3) << "anchors on one line; the centre on it does not matter";
  std::filesystem::remove_all(folder);
}

TEST(FrontdeskMuliHotFusion, AFloorPlanOfFiftyMebibytesIsTakenWithTheSizeNoticeAndAPathLongerThanItsFieldIsRefused) {
  const std::string folder = FusionTestFolder();
  SdkMuliHotCadInfo record{};
  std::strcpy(record.local_path, "/old/plan.jpg");
  const std::string big = folder + "big.jpg";
  // The file starts empty and is given its length by resize_file in each round, so the test needs
  // no buffer of that many bytes.
  std::ofstream(big).close();
  struct SizeCase {
    uint64_t bytes;
    bool notice;
  };
  // The pair sits on both sides of the limit: one byte below gives no notice, exactly the limit
  // gives one. Both are accepted, so the notice does not mean a refusal.
  for (const SizeCase& c : {SizeCase{kFloorPlanMaxBytes - 1, false}, SizeCase{kFloorPlanMaxBytes, true}}) {
    SCOPED_TRACE(c.bytes);
    // The old address is put back in each round; otherwise the second round would find the field
    // already empty and prove nothing about clearing it.
    std::strcpy(record.cad_img, "http://storage/old.jpg");
    std::filesystem::resize_file(big, c.bytes);
    std::wstring notice;
    EXPECT_TRUE(TakeFloorPlanFile(big, &record, &notice));
    EXPECT_EQ(notice, c.notice ? LangText("STRING_MULIHOT_FILE_TOO_BIG") : std::wstring());
    EXPECT_EQ(record.file_size, static_cast<int32_t>(c.bytes));
    EXPECT_EQ(std::string(record.local_path), big);
    EXPECT_STREQ(record.cad_img, "") << "a new plan is uploaded again";
  }

  // Two folder names of 120 characters make the path long while each single name stays within what
  // file systems commonly allow. The length check below uses >= because a path as long as the
  // field leaves no room for the closing zero.
  const std::string deep = folder + std::string(120, 'd') + "/" + std::string(120, 'e') + "/";
  std::filesystem::create_directories(deep);
  const std::string longPath = deep + "plan.jpg";
  ASSERT_GE(longPath.size(), sizeof(record.local_path));
  std::ofstream(longPath) << "jpeg";
  std::wstring refusal;
  EXPECT_FALSE(TakeFloorPlanFile(longPath, &record, &refusal));
  EXPECT_FALSE(refusal.empty());
  EXPECT_EQ(std::string(record.local_path), big) << "never a cut path";
  std::filesystem::remove_all(folder);
}

TEST(FrontdeskMuliHotFusion, ThePlugInLoadedAtRunTimeProjectsASavedCameraAndFusesTheFloorPicture) {
  HotsFlowFusePlugin missing;
  EXPECT_FALSE(missing.Load("libvexNoSuchPlugin.so"));
  // After a failed load the object must still be usable: projecting answers false and does not
  // call into a library that is not there.
  EXPECT_FALSE(missing.Project(SdkMuliHotCadInfo{}, FusionMark(1, 640, 480), ""));

  const std::string folder = FusionTestFolder();
  // The floor picture is 800 x 500 for a plan of 8000 x 5000, ten plan units to a pixel, so the
  // mark's centre at 4000, 2500 belongs to the middle of the picture.
  vexgfx::Surface floor(800, 500);
  floor.Clear(0xFFE0E0E0);
  ASSERT_TRUE(vexgfx::SaveJpeg(floor, folder + "cad_2001.jpg"));
  vexgfx::Surface view(640, 480);
  view.Clear(0xFF2060A0);
  const SdkHotDeviceMarkInfo mark = FusionMark(5, 640, 480);
  // The camera picture has to be on disk under the mark's own file name before Project runs,
  // because the camera record is given a path made of the folder and that name.
  ASSERT_TRUE(vexgfx::SaveJpeg(view, folder + mark.file_name));
  SdkMuliHotCadInfo plan{};
  plan.store_id = 2001;
  plan.cad_x = 8000;
  plan.cad_y = 5000;
  std::strcpy(plan.local_path, (folder + "cad_2001.jpg").c_str());

  HotsFlowFusePlugin plugin;
  ASSERT_TRUE(plugin.Load()) << "the plug-in next to the program";
  EXPECT_TRUE(plugin.Load()) << "loaded once";
  ASSERT_TRUE(plugin.Project(plan, mark, folder));
  ASSERT_TRUE(plugin.HasProjection(5));
  const FishCadMap* map = plugin.Table(5);
  EXPECT_EQ(map->cadWidth, 800);
  EXPECT_EQ(map->cadHeight, 500);
  const std::unique_ptr<SdkHotTransformTable> table = plugin.TransformTable(5);
  ASSERT_NE(table, nullptr);
  // 320 x 240 cells of two 32-bit values are 76,800 x 8 = 614,400 bytes. The comparison below
  // covers this whole block, so a change of its size must stop the build.
  static_assert(sizeof(SdkHotTransformTable) == 614400);
  EXPECT_EQ(std::memcmp(table.get(), map->cadPos, sizeof(SdkHotTransformTable)), 0) << "the pairs after the header";
  int mapped = 0;
  for (const auto& row : table->entries) {
    // A cell counts as mapped when neither coordinate is negative.
    for (const SdkHotTransformPoint& cell : row) mapped += cell.x >= 0 && cell.y >= 0 ? 1 : 0;
  }
  EXPECT_GT(mapped, 0) << "some cells land on the floor";

  // Mark 6 was never projected and has no screenshot on disk either. It stands first in the list,
  // so fusing has to pass over it and go on to mark 5.
  SdkHotDeviceMarkInfo unsaved = FusionMark(6, 640, 480);
  FishSize size{};
  const std::string fused = folder + "cadhot_2001_1700000000.jpg";
  ASSERT_TRUE(plugin.Fuse(plan, {unsaved, mark}, fused, &size)) << "only projected marks take part";
  EXPECT_EQ(size.width, 800);
  EXPECT_EQ(size.height, 500);
  const std::optional<vexgfx::Surface> picture = vexgfx::LoadImageFile(fused);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->Width(), 800);
  // The output file of the call before still exists, so its presence says nothing here; the return
  // value is what tells that no picture was made.
  EXPECT_FALSE(plugin.Fuse(plan, {unsaved}, fused, &size)) << "nothing projected";
  std::filesystem::remove_all(folder);
}

}  // namespace
