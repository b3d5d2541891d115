// The timeline's kept layer: a paint whose records did not change copies
// the layer (pixel for pixel what a fresh timeline draws), and each change
// of records, clip cut, size or state draws it anew; while play is followed
// the layer keeps the centre of the last redraw.
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/surface.h>

#include <string>

#include "ui/controls/replay_scale_ui.h"
#include "testkit/fake_fixture.h"

namespace {

constexpr uint32_t kLayerCentre = 1699920000;  // 2023-11-14 00:00:00 UTC
constexpr int kLayerBox = 24;
constexpr int kLayerHeight = 30;
const char* const kLayerDevice = "LAYERDEV01";

// Counts the record layers drawn (each redraw of the look draws one).
class CountingScale : public playback::CReplayScaleUI {
 public:
  void DrawRecords(uint32_t span, uint32_t windowStart, uint32_t windowEnd, const vexgfx::Rect& rect,
                   vexgfx::DrawContext& dc) override {
    ++layersDrawn;
    CReplayScaleUI::DrawRecords(span, windowStart, windowEnd, rect, dc);
  }
  int layersDrawn = 0;
};

class FrontdeskReplayScaleLayerTest : public FrontdeskUiTest {
 public:  // the change table's functions reach in
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    Prepare(scale_);
  }
  static void Prepare(playback::CReplayScaleUI& scale) {
    scale.SetDeviceSn(kLayerDevice);
    scale.SetCentreTime(kLayerCentre);
    scale.SetZoomLevel(3);
    scale.SetCloudState(1);
    scale.SetPos(RECT{0, 0, kLayerBox + 720, kLayerHeight});
  }
  RecordSegmentInfo& Segments() { return hub().qzsdk().recordSegments[kLayerDevice]; }
  static vexgfx::Surface Render(playback::CReplayScaleUI& scale) {
    vexgfx::Surface surface(scale.GetWidth(), kLayerHeight);
    surface.Clear(0xFF000000);
    vexgfx::DrawContext dc(surface);
    scale.DoPaint(dc, RECT{0, 0, scale.GetWidth(), kLayerHeight});
    return surface;
  }
  // The same state drawn by a timeline that never painted before.
  vexgfx::Surface Fresh() {
    playback::CReplayScaleUI fresh;
    Prepare(fresh);
    fresh.SetCentreTime(scale_.GetCentreTime());
    fresh.SetZoomLevel(scale_.GetZoomLevel());
    fresh.SetThirdState(scale_.GetThirdState());
    fresh.SetSelected(selected_);
    if (clipRecent_) fresh.SetClipRecent(true);
    return Render(fresh);
  }
  static bool SamePixels(const vexgfx::Surface& a, const vexgfx::Surface& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y) {
      for (int x = 0; x < a.Width(); ++x) {
        if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
      }
    }
    return true;
  }

  CountingScale scale_;
  bool selected_ = false;
  bool clipRecent_ = false;
};

TEST_F(FrontdeskReplayScaleLayerTest, UnchangedRecordsRepaintFromTheLayerAndChangesRedrawIt) {
  Segments().cloudSpans = {TimeSegment{kLayerCentre - 1500, kLayerCentre - 900}};
  const vexgfx::Surface first = Render(scale_);
  EXPECT_EQ(scale_.layersDrawn, 1);
  const vexgfx::Surface again = Render(scale_);
  EXPECT_EQ(scale_.layersDrawn, 1) << "nothing changed: copied from the layer";
  EXPECT_TRUE(SamePixels(again, first));
  EXPECT_TRUE(SamePixels(again, Fresh()));

  // Each change that shows draws the layer anew, and shows as a fresh
  // timeline draws it.
  struct Change {
    const char* name;
    void (*apply)(FrontdeskReplayScaleLayerTest&);
  } changes[] = {
      {"a new record", [](FrontdeskReplayScaleLayerTest& t) {
         t.Segments().cloudSpans.push_back(TimeSegment{kLayerCentre + 60, kLayerCentre + 600});
       }},
      {"a third-list record", [](FrontdeskReplayScaleLayerTest& t) {
         t.Segments().recorderSpans = {TimeSegment{kLayerCentre - 600, kLayerCentre - 300}};
         t.scale_.SetThirdState(1);
       }},
      {"the selected box", [](FrontdeskReplayScaleLayerTest& t) {
         t.scale_.SetSelected(true);
         t.selected_ = true;
       }},
      {"the centre", [](FrontdeskReplayScaleLayerTest& t) { t.scale_.SetCentreTime(kLayerCentre + 300); }},
      {"the zoom level", [](FrontdeskReplayScaleLayerTest& t) { t.scale_.SetZoomLevel(2); }},
      {"the host's reset", [](FrontdeskReplayScaleLayerTest& t) { t.scale_.ResetDC(); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const int before = scale_.layersDrawn;
    change.apply(*this);
    const vexgfx::Surface drawn = Render(scale_);
    EXPECT_EQ(scale_.layersDrawn, before + 1);
    EXPECT_TRUE(SamePixels(drawn, Fresh()));
  }
  // A record the window does not show changes nothing drawn.
  const int before = scale_.layersDrawn;
  Segments().cloudSpans.push_back(TimeSegment{kLayerCentre + 40000, kLayerCentre + 40100});
  Render(scale_);
  EXPECT_EQ(scale_.layersDrawn, before);
}

TEST_F(FrontdeskReplayScaleLayerTest, FollowedPlayKeepsTheLayerUntilItsRedrawAndTheClipCutMovesItByColumns) {
  Segments().cloudSpans = {TimeSegment{kLayerCentre - 1500, kLayerCentre - 900}};
  const vexgfx::Surface first = Render(scale_);
  // Level 3 redraws on every 4th call: three calls paint the same look.
  for (uint32_t i = 1; i <= 3; ++i) {
    EXPECT_FALSE(scale_.SetPlayTime(kLayerCentre + i * 10));
    EXPECT_TRUE(SamePixels(Render(scale_), first));
  }
  EXPECT_EQ(scale_.layersDrawn, 1);
  EXPECT_TRUE(scale_.SetPlayTime(kLayerCentre + 40));
  const vexgfx::Surface moved = Render(scale_);
  EXPECT_EQ(scale_.layersDrawn, 2);
  EXPECT_FALSE(SamePixels(moved, first));
  EXPECT_TRUE(SamePixels(moved, Fresh())) << "the redraw shows the play time";

  // Recent records: a record running into now is cut 300 s before it; the
  // clock moving less than a column (5 s at 720 px an hour) keeps the layer.
  const uint32_t now = static_cast<uint32_t>(clock().WallTimeMs() / 1000);
  scale_.SetCentreTime(now);
  scale_.SetClipRecent(true);
  clipRecent_ = true;
  Segments().cloudSpans = {TimeSegment{now - 1200, now + 600}};
  Render(scale_);
  int drawn = scale_.layersDrawn;
  int redrawsSeen = 0;
  for (int second = 1; second <= 20; ++second) {
    clock().AdvanceMs(1000);
    const vexgfx::Surface painted = Render(scale_);
    redrawsSeen += scale_.layersDrawn - drawn;
    drawn = scale_.layersDrawn;
    EXPECT_TRUE(SamePixels(painted, Fresh())) << second;
  }
  // The cut record ends at column (900 s + k) / 5: every fifth second.
  EXPECT_EQ(redrawsSeen, 4);
}

}  // namespace
