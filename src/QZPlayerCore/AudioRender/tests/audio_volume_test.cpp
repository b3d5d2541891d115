/*
 * Checks the conversion between volume percent and attenuation in hundredths of a decibel, in both
 * directions and as a round trip, then the same scale through a renderer's SetVolume and
 * GetVolume.
 */
#include <gtest/gtest.h>

#include "audiorender/AudioVolume.h"
#include "render_fixture.h"

namespace {

TEST(AudioVolumeTest, PercentToAttenuation) {
  // The rows between 1 and 100 match 2000 * log10(percent / 100) cut toward zero: 99 gives -8.73,
  // so -8. Zero has no logarithm and maps to the floor of -10000; above 100 the result stays 0.
  const struct {
    uint32_t percent;
    int32_t hundredthsDb;
  } rows[] = {{0, -10000}, {1, -4000}, {10, -2000}, {25, -1204}, {50, -602}, {99, -8}, {100, 0}, {150, 0}, {255, 0}};
  for (const auto& row : rows) EXPECT_EQ(PercentToAttenuation(row.percent), row.hundredthsDb) << row.percent;
}

TEST(AudioVolumeTest, AttenuationToPercent) {
  const struct {
    int32_t hundredthsDb;
    int32_t percent;
  } rows[] = {{0, 100}, {-10000, 0}, {-602, 50}, {-1204, 25}, {-2000, 10}, {-4000, 1}, {-8, 99}, {-6000, 0}};
  for (const auto& row : rows) EXPECT_EQ(AttenuationToPercent(row.hundredthsDb), row.percent) << row.hundredthsDb;
}

TEST(AudioVolumeTest, EveryPercentComesBackThroughTheScale) {
  for (uint32_t percent = 0; percent <= 100; ++percent) {
    // Cutting toward zero in both directions keeps this exact: 99 becomes -8, which is 99.08
    // percent and cuts back to 99.
    EXPECT_EQ(AttenuationToPercent(PercentToAttenuation(percent)), static_cast<int32_t>(percent)) << percent;
  }
}

using AudioRenderVolumeTest = AudioRenderFixture;

TEST_F(AudioRenderVolumeTest, OpensSilentAndSetsTheOutputsAttenuation) {
  OpenWithWindow();
  EXPECT_EQ(render_->GetVolume(), 0);
  EXPECT_EQ(render_->SetVolume(50), 0);
  EXPECT_EQ(render_->GetVolume(), 50);
  EXPECT_EQ(render_->SetVolume(150), 0);
  EXPECT_EQ(render_->GetVolume(), 100);
  EXPECT_EQ(render_->SetVolume(0), 0);
  EXPECT_EQ(render_->GetVolume(), 0);
}

}  // namespace
