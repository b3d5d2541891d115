// The timeline's listening audio: the business layer's clips cut to the
// recorded video by source mode, drawn over the records (rendered to PNG and
// probed), kept in the listening store, and the clip chosen to listen with.
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/gfx/surface.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/controls/replay_scale_ui.h"
#include "playback/tymbr_cache.h"
#include "testkit/fake_fixture.h"

namespace {

constexpr uint32_t kListenCentre = 1699920000;  // 2023-11-14 00:00:00 UTC
constexpr uint32_t kListenColour = 0xFFDCE0FA;
constexpr int kListenBox = 24;
constexpr int kListenHeight = 30;
constexpr int kListenRow = 10;
const char* const kListenDevice = "LISTENDEV1";

SdkTymbrAudioItem ListenClip(const char* id, uint32_t start, uint32_t end, const char* audioDevice = "BT-1") {
  SdkTymbrAudioItem clip{};
  std::strcpy(clip.id, id);
  std::strcpy(clip.achQueryKey, kListenDevice);
  std::strcpy(clip.audio_device_sn, audioDevice);
  clip.start_time = static_cast<int32_t>(start);
  clip.end_time = static_cast<int32_t>(end);
  clip.file_size = 4096;
  return clip;
}

// Runs of one colour along a row as (first column, length).
using ListenRuns = std::vector<std::pair<int, int>>;

ListenRuns RunsOf(const vexgfx::Surface& surface, uint32_t colour, int row) {
  ListenRuns runs;
  for (int x = 0; x < surface.Width(); ++x) {
    if ((surface.GetPixel(x, row) | 0xFF000000u) != colour) continue;
    if (!runs.empty() && runs.back().first + runs.back().second == x)
      ++runs.back().second;
    else
      runs.emplace_back(x, 1);
  }
  return runs;
}

class FrontdeskReplayScaleTymbrTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    ResetTymbrCache();
    hub().login().lastLogin = SdkLoginParam{};
    std::strcpy(hub().login().lastLogin.achUser, "listen-user");
    scale_.SetDeviceSn(kListenDevice);
    scale_.SetCentreTime(kListenCentre);
    scale_.SetZoomLevel(4);  // one second per pixel: x = box + t - (centre - 400)
    scale_.SetPos(RECT{0, 0, kListenBox + 800, kListenHeight});
  }
  void TearDown() override {
    ResetTymbrCache();
    FrontdeskUiTest::TearDown();
  }
  // The scale painted, written as PNG and read back.
  vexgfx::Surface RenderedPng() {
    vexgfx::Surface surface(scale_.GetWidth(), kListenHeight);
    surface.Clear(0xFF000000);
    vexgfx::DrawContext dc(surface);
    scale_.DoPaint(dc, RECT{0, 0, scale_.GetWidth(), kListenHeight});
    const std::string path = (std::filesystem::path(testing::TempDir()) / (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_listening_scale.png")).string();
    EXPECT_TRUE(vexgfx::SavePng(surface, path));
    std::optional<vexgfx::Surface> read = vexgfx::LoadImageFile(path);
    EXPECT_TRUE(read.has_value());
    return read ? std::move(*read) : vexgfx::Surface(1, 1);
  }
  static int X(int64_t fromCentre) { return kListenBox + 400 + static_cast<int>(fromCentre); }

  playback::CReplayScaleUI scale_;
};

struct ListenCase {
  const char* name;
  int sourceMode;
  int cloudState, deviceState, audioState;
  const char* clipsFor;
  ListenRuns runs;
  std::vector<int32_t> offsets;  // of the pieces kept, in start order
};

TEST_F(FrontdeskReplayScaleTymbrTest, ClipsAreCutToTheVideoOfTheSourceModeAndDrawnOverIt) {
  const uint32_t c = kListenCentre;
  RecordSegmentInfo& segments = hub().qzsdk().recordSegments[kListenDevice];
  // Device and cloud 2 s apart make one stretch in "all"; a 100-s gap does not.
  segments.deviceSpans = {TimeSegment{c - 300, c - 200}};
  segments.cloudSpans = {TimeSegment{c - 198, c - 100}, TimeSegment{c, c + 100}};
  // The second clip meets the video for 2 s only: dropped. (The play line
  // covers the centre column.)
  const std::vector<SdkTymbrAudioItem> clips = {ListenClip("a1", c - 350, c + 50), ListenClip("b1", c + 98, c + 150)};
  hub().main().tymbrAudios[kListenDevice] = clips;
  const ListenCase cases[] = {
      {"all, joined", 1, 1, 1, 0, kListenDevice, {{X(-300), 200}, {X(1), 49}}, {50, 350}},
      {"device lists", 3, 1, 1, 0, kListenDevice, {{X(-300), 100}}, {50}},
      {"cloud", 2, 1, 1, 0, kListenDevice, {{X(-198), 98}, {X(1), 49}}, {152, 350}},
      {"all, cloud only", 1, 1, -2, 0, kListenDevice, {{X(-198), 98}, {X(1), 49}}, {152, 350}},
      {"all, nothing recorded", 1, -2, -2, 0, kListenDevice, {}, {}},
      {"audio not asked", 1, 1, 1, -1, kListenDevice, {}, {}},
      {"another device's clips", 1, 1, 1, 0, "OTHERDEV", {}, {}},
  };
  for (const ListenCase& k : cases) {
    SCOPED_TRACE(k.name);
    GetTymbrCache().ClearAudio("");
    hub().main().tymbrAudios.clear();
    hub().main().tymbrAudios[k.clipsFor] = clips;
    scale_.SetSourceMode(k.sourceMode);
    scale_.SetCloudState(k.cloudState);
    scale_.SetDeviceState(k.deviceState);
    scale_.SetAudioState(k.audioState);
    const vexgfx::Surface png = RenderedPng();
    EXPECT_EQ(RunsOf(png, kListenColour, kListenRow), k.runs);
    std::vector<SdkTymbrAudioItem> kept;
    GetTymbrCache().GetAudio(kListenDevice, kept);
    std::vector<int32_t> offsets;
    for (const SdkTymbrAudioItem& piece : kept) offsets.push_back(piece.file_size);
    EXPECT_EQ(offsets, k.offsets);
  }
  // Video still shows around the listening pieces: the rest of the last
  // cloud stretch, and nothing in the 100-s gap.
  scale_.SetSourceMode(1);
  scale_.SetCloudState(1);
  scale_.SetAudioState(0);
  const vexgfx::Surface png = RenderedPng();
  EXPECT_EQ(png.GetPixel(X(60), kListenRow) | 0xFF000000u, 0xFFFFE8D2u);
  EXPECT_EQ(png.GetPixel(X(-50), kListenRow) | 0xFF000000u, 0xFFF1F2F8u);
}

struct ChoiceCase {
  int64_t t;  // from the centre
  const char* remembered;
  const char* expected;  // "" for the empty item
};

TEST_F(FrontdeskReplayScaleTymbrTest, TheClipToListenWithPrefersTheRememberedAudioDevice) {
  const uint32_t c = kListenCentre;
  // The account's table is read on the store's first use.
  GetTymbrCache().SetAudioDevice(kListenDevice, "");
  GetTymbrCache().MergeAudio(kListenDevice, {ListenClip("x1", c + 100, c + 200, "BT-1"),
                                             ListenClip("x2", c + 100, c + 300, "BT-2"),
                                             ListenClip("x3", c + 500, c + 600, "BT-1")});
  scale_.SetAudioState(0);
  const ChoiceCase cases[] = {
      {0, "", "x1"},       // the first of the clips starting next
      {0, "BT-2", "x2"},   // the remembered device among them
      {0, "BT-9", "x1"},   // none of them: the first
      {150, "BT-2", "x2"}, // clips under t
      {400, "BT-2", "x3"}, // the next start has only another device
      {700, "BT-1", ""},   // nothing after t
  };
  for (const ChoiceCase& k : cases) {
    SCOPED_TRACE(testing::Message() << k.t << " " << k.remembered);
    scale_.SetCentreTime(c);
    GetTymbrCache().SetAudioDevice(kListenDevice, k.remembered);
    const SdkTymbrAudioItem chosen = scale_.SelectTymbrAudio(static_cast<uint32_t>(c + k.t));
    EXPECT_STREQ(chosen.id, k.expected);
    EXPECT_EQ(scale_.GetCentreTime(), *k.expected ? c + k.t : c) << "the centre follows a choice only";
  }

  // The chosen clip stays current while a clip covers the next seconds.
  GetTymbrCache().SetAudioDevice(kListenDevice, "BT-2");
  ASSERT_STREQ(scale_.SelectTymbrAudio(c + 150).id, "x2");
  std::vector<SdkTymbrAudioItem> covering;
  EXPECT_STREQ(scale_.GetCurrentTymbrAudio(c + 150, &covering).id, "x2");
  EXPECT_EQ(covering.size(), 2u);
  EXPECT_STREQ(scale_.GetCurrentTymbrAudio(c + 350, &covering).id, "");
  EXPECT_TRUE(covering.empty());
  scale_.SetAudioState(-1);
  EXPECT_STREQ(scale_.GetCurrentTymbrAudio(c + 150, &covering).id, "") << "audio not asked";
  EXPECT_STREQ(scale_.SelectTymbrAudio(c + 150).id, "");
}

}  // namespace
