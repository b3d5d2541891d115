// The heat cameras' pictures the storage makes: real JPEG files at the
// camera's (or mark's) picture size for the names the heat routes give out,
// nothing for any other name.
#include "cloudsim/world.h"
#include "world/heat_pictures.h"

#include <gtest/gtest.h>

#include <string>

namespace cloudsim {
namespace {

// The size in a baseline JPEG's frame header; {0, 0} when there is none.
std::pair<int, int> HeatJpegSize(const std::string& jpeg) {
  for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == 0xC0) {
      const auto byte = [&](size_t at) { return static_cast<int>(static_cast<unsigned char>(jpeg[at])); };
      return {byte(i + 7) * 256 + byte(i + 8), byte(i + 5) * 256 + byte(i + 6)};
    }
  }
  return {0, 0};
}

TEST(CloudsimHeatPictures, TheNamesTheHeatRoutesGiveAreJpegPicturesOfTheirSize) {
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorldFile(std::string(CLOUDSIM_WORLDS_DIR) + "/demo.json", &world, &error)) << error;
  struct Case {
    const char* name;
    int width;
    int height;
  };
  std::string back;
  std::string heat;
  for (const Case& c : {Case{"heat/HEAT-301-B-back.jpg", 1280, 720}, Case{"heat/HEAT-301-B-20261216.png", 1280, 720},
                        Case{"heat/82.jpg", 1280, 720}, Case{"heat/HEAT 301 \"A\" & 东-back.jpg", 1920, 720}}) {
    SCOPED_TRACE(c.name);
    std::string jpeg;
    ASSERT_TRUE(MakeHeatPicture(world.faces, c.name, &jpeg));
    ASSERT_GT(jpeg.size(), 3u);
    EXPECT_EQ(jpeg.substr(0, 3), std::string("\xFF\xD8\xFF", 3));
    EXPECT_EQ(HeatJpegSize(jpeg), (std::pair<int, int>{c.width, c.height}));
    if (std::string(c.name) == "heat/HEAT-301-B-back.jpg") back = jpeg;
    if (std::string(c.name) == "heat/HEAT-301-B-20261216.png") heat = jpeg;
  }
  EXPECT_NE(back, heat) << "a heat map is not the background";
  // The floor plan's drawing, at its 3000 x 2000 proportions.
  std::string plan;
  ASSERT_TRUE(MakeHeatPicture(world.faces, "plans/302.png", &plan));
  EXPECT_EQ(plan.substr(0, 3), std::string("\xFF\xD8\xFF", 3));
  EXPECT_EQ(HeatJpegSize(plan), (std::pair<int, int>{960, 640}));
  for (const char* other : {"heat/HEAT-301-B-x.png", "heat/HEAT-301-B-back.png", "heat/99.jpg", "faces/82.jpg",
                            "heat/NO-SUCH-back.jpg"}) {
    std::string jpeg;
    EXPECT_FALSE(MakeHeatPicture(world.faces, other, &jpeg)) << other;
  }
}

}  // namespace
}  // namespace cloudsim
