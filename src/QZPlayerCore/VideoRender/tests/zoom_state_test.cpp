/*
 * Checks the zoom arithmetic on plain numbers, without a window or renderer. Operate takes a
 * pointer position, an operation code, the window size and a scale ceiling, and returns whether
 * the call applied a change. As used here, 4 zooms in, 3 zooms out, 1 begins a drag and 2 moves
 * it. The resulting scale and translation decide the part SourceWindow selects, while
 * KeepAspectInset shrinks the destination instead and resets the zoom.
 */
#include "ZoomState.h"

#include <gtest/gtest.h>

namespace videorender_test {
namespace {

using VEX_Common_Player::ZoomState;

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// With steps of 0.1 from 1.0, a ceiling of 8 takes about 70 calls and one of 2 about 10, so 100
// calls go well past both. The call that would pass the ceiling sets the scale to it exactly but
// returns false. Rounding of the summed steps can shift the applied count by one, hence the
// tolerance.
TEST(VideoRenderZoom, ZoomingInStopsAtTheCeilingWithoutApplyingThePassingStep) {
  for (const float ceiling : {8.0f, 2.0f}) {
    ZoomState zoom;
    int applied = 0;
    float last = 1;
    for (int call = 0; call < 100; ++call) {
      const bool apply = zoom.Operate(200, 150, 4, 400, 300, ceiling);
      if (apply) {
        ++applied;
        EXPECT_NEAR(zoom.scaleX - last, 0.1f, 1e-4f) << "one step per call";
      } else {
        EXPECT_EQ(zoom.scaleX, ceiling);
      }
      EXPECT_EQ(zoom.scaleX, zoom.scaleY);
      last = zoom.scaleX;
    }
    EXPECT_EQ(zoom.scaleX, ceiling);
    EXPECT_NEAR(applied, (ceiling - 1) * 10, 1) << "ceiling " << ceiling;
  }
}

TEST(VideoRenderZoom, ZoomingOutAtOneChangesNothing) {
  ZoomState zoom;
  EXPECT_FALSE(zoom.Operate(10, 10, 3, 400, 300, 8));
  EXPECT_EQ(zoom.scaleX, 1.0f);
  EXPECT_EQ(zoom.scaleY, 1.0f);
  ASSERT_TRUE(zoom.Operate(10, 10, 4, 400, 300, 8));
  EXPECT_TRUE(zoom.Operate(10, 10, 3, 400, 300, 8)) << "back to 1.0 applies";
  EXPECT_TRUE(zoom.IsIdentity());
  EXPECT_EQ(zoom.offsetX, 0.0f);
}

TEST(VideoRenderZoom, ADragStopsWhereThePictureEdgeMeetsTheWindowEdge) {
  ZoomState zoom;
  for (int i = 0; i < 10; ++i) zoom.Operate(200, 150, 4, 400, 300, 8);
  ASSERT_NEAR(zoom.scaleX, 2.0f, 1e-4f);
  EXPECT_FALSE(zoom.Operate(200, 150, 1, 400, 300, 8)) << "beginning a drag applies nothing";
  // The pointer moves 1800 right and 3000 up from where the drag began, far beyond the picture, so
  // both translations stop at their limit, 0.5 in size at scale 2.
  EXPECT_TRUE(zoom.Operate(2000, 150 - 3000, 2, 400, 300, 8));
  EXPECT_NEAR(zoom.transX, 0.5f, 1e-4f);
  EXPECT_NEAR(zoom.transY, -0.5f, 1e-4f);
  // The offset follows the clamped translation, not the raw pointer distance: from a saved
  // translation of 0 it falls by 400 * 0.5 = 200.
  EXPECT_NEAR(zoom.offsetX, zoom.savedOffsetX - 400 * (0.5f - zoom.savedTransX), 1e-2f);
  zoom.Operate(200, 150, 1, 400, 300, 8);
  zoom.Operate(210, 150, 2, 400, 300, 8);
  EXPECT_NEAR(zoom.transX, 0.5f, 1e-4f) << "still at the edge";
}

TEST(VideoRenderZoom, TheSourceWindowOfAZoomedPictureFollowsTheTranslation) {
  struct Case {
    float scale, transX, transY;
    RECT expected;
  };
  // At scale 2 half of each dimension is visible, 200 x 150, centred at left 100 and top 75. A
  // translation of 0.5 moves the window left by 0.5 * 200 = 100, to 0.
  const Case cases[] = {
      {1, 0, 0, RECT{0, 0, 400, 300}},
      {2, 0, 0, RECT{100, 75, 300, 225}},
      {2, 0.5f, 0, RECT{0, 75, 200, 225}},
      {2, 9, -9, RECT{0, 150, 200, 300}},  // clamped to the picture's edges
  };
  for (const Case& c : cases) {
    ZoomState zoom;
    zoom.scaleX = zoom.scaleY = c.scale;
    zoom.transX = c.transX;
    zoom.transY = c.transY;
    const RECT rc = zoom.SourceWindow(400, 300);
    EXPECT_TRUE(Same(rc, c.expected)) << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
  }
}

TEST(VideoRenderZoom, KeepAspectInsetsTheDestinationAndBlanksOnlyOnAChange) {
  struct Case {
    int videoWidth, videoHeight;
    RECT expected;
  };
  // An 800 x 400 video in a 400 x 400 destination becomes 400 x 200, leaving (400 - 200) / 2 = 100
  // above and below; the second case is the same sideways.
  const Case cases[] = {{800, 400, RECT{0, 100, 400, 300}}, {400, 800, RECT{100, 0, 300, 400}}};
  for (const Case& c : cases) {
    ZoomState zoom;
    zoom.scaleX = zoom.scaleY = 3;
    bool changed = true;
    int blanks = 0;
    RECT dest{0, 0, 400, 400};
    EXPECT_TRUE(VEX_Common_Player::KeepAspectInset(dest, c.videoWidth, c.videoHeight, 1, changed, zoom,
                                                   [&] { ++blanks; }));
    EXPECT_TRUE(Same(dest, c.expected));
    EXPECT_TRUE(zoom.IsIdentity()) << "keeping the aspect resets the zoom";
    EXPECT_FALSE(changed);
    // The first call inset dest in place, so it is restored. With changed now cleared, the second
    // call must not blank again.
    dest = RECT{0, 0, 400, 400};
    VEX_Common_Player::KeepAspectInset(dest, c.videoWidth, c.videoHeight, 1, changed, zoom, [&] { ++blanks; });
    EXPECT_EQ(blanks, 1);
  }
  ZoomState zoom;
  zoom.scaleX = 2;
  bool changed = false;
  RECT dest{0, 0, 400, 400};
  EXPECT_FALSE(VEX_Common_Player::KeepAspectInset(dest, 800, 400, 0, changed, zoom, [] {}));
  EXPECT_EQ(zoom.scaleX, 2.0f) << "stretch mode without a change keeps the zoom";
  EXPECT_TRUE(Same(dest, RECT{0, 0, 400, 400}));
}

}  // namespace
}  // namespace videorender_test
