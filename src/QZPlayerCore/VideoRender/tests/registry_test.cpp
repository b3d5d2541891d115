/*
 * Checks the rule that a window belongs to one renderer at a time, seen through renderers that
 * register themselves when given a window. The newest renderer for a window takes the entry and
 * the earlier one becomes detached: its calls still succeed but draw nothing. Destroying a
 * renderer removes its own entries only, which the tests follow through the registry's count. The
 * last test covers how a type code selects the renderer class.
 */
#include "videorender/RenderWindowRegistry.h"

#include "D3DTransRender.h"
#include "GDIRender.h"
#include "render_fixture.h"
#include "vexor/base/debug_output.h"
#include "vexor/win32/windows.h"

namespace videorender_test {
namespace {

using namespace VEX_Common_Player;

class VideoRenderRegistryTest : public RenderTest {
 protected:
  static size_t Count() { return RenderWindowRegistry::GetInstance()->Count(); }
  // The caller owns the result and must pass it to DestroyVideoRender, which also sets the pointer
  // to null. SetWindow is the call that registers, so a renderer counts from here on.
  IVideoRender* MakeRender(HWND window) {
    IVideoRender* render = nullptr;
    EXPECT_TRUE(CreateD3DTransRender(&render));
    render->SetWindow(window, 0);
    render->SetVideoFormat(64, 64, kVideoFormatYuv420p);
    return render;
  }
  // Limited-range BT.601 samples of red and blue. Red works out near (254, 0, 0) and not exactly
  // 255, which the default tolerance of 3 absorbs.
  YuvPicture red_ = YuvPicture::Solid(64, 64, 81, 90, 240);
  YuvPicture blue_ = YuvPicture::Solid(64, 64, 41, 240, 110);
};

TEST_F(VideoRenderRegistryTest, ASecondRendererDetachesTheFirstWhichThenStaysSilent) {
  const HWND window = MakeWindow(64, 64);
  IVideoRender* first = MakeRender(window);
  VideoPicture red = red_.View(), blue = blue_.View();
  first->RenderImmediately(&red);
  ASSERT_TRUE(NearColour(PixelAt(window, 10, 10), kRed));
  IVideoRender* second = MakeRender(window);
  // Detaching happens as soon as the second renderer is given the window, before it has drawn
  // anything.
  EXPECT_TRUE(static_cast<CD3DTransRender*>(first)->IsDetached());
  second->RenderImmediately(&blue);
  EXPECT_EQ(first->RenderImmediately(&red), 0);
  // A detached renderer can still add an entry for another window but does not come back to life.
  // That entry is gone after it is destroyed, which is why the count below is 1 and not 2.
  first->SetWindow(MakeWindow(64, 64), 0);
  first->Flush();
  EXPECT_TRUE(NearColour(PixelAt(window, 10, 10), kBlue)) << "the detached renderer draws nothing";
  DestroyVideoRender(&first);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(Count(), 1u) << "the second renderer's entry stays; the entry the detached one made goes with it";
  DestroyVideoRender(&second);
  EXPECT_EQ(Count(), 0u);
}

TEST_F(VideoRenderRegistryTest, RegisteringTheSameRendererTwiceChangesNothing) {
  const HWND window = MakeWindow(64, 64);
  IVideoRender* render = MakeRender(window);
  render->SetWindow(window, 0);
  EXPECT_FALSE(static_cast<CD3DTransRender*>(render)->IsDetached());
  EXPECT_EQ(Count(), 1u);
  DestroyVideoRender(&render);
  EXPECT_EQ(Count(), 0u);
}

TEST_F(VideoRenderRegistryTest, TwoRenderersWithoutAWindowDetachEachOther) {
  // A null window is a registry key like any other, so the second renderer displaces the first and
  // one entry remains.
  IVideoRender* first = MakeRender(nullptr);
  IVideoRender* second = MakeRender(nullptr);
  EXPECT_TRUE(static_cast<CD3DTransRender*>(first)->IsDetached());
  EXPECT_FALSE(static_cast<CD3DTransRender*>(second)->IsDetached());
  EXPECT_EQ(Count(), 1u);
  DestroyVideoRender(&first);
  DestroyVideoRender(&second);
}

TEST_F(VideoRenderRegistryTest, AWindowDestroyedWhileAttachedIsSkippedUntilTheRendererGoes) {
  const HWND window = MakeWindow(64, 64);
  IVideoRender* render = MakeRender(window);
  VideoPicture red = red_.View();
  render->RenderImmediately(&red);
  ASSERT_TRUE(DestroyWindow(window));
  vexbase::DebugOutputCapture log;
  // With the window gone, RenderImmediately and Flush still report 0, while RenderV2 reports 1
  // because the client area has become 0x0. The entry stays until the renderer itself is
  // destroyed.
  EXPECT_EQ(render->RenderImmediately(&red), 0);
  EXPECT_EQ(static_cast<CD3DTransRender*>(render)->RenderV2(&red), 1) << "no client area any more";
  EXPECT_EQ(render->Flush(), 0);
  bool logged = false;
  for (const std::string& line : log.Lines()) logged |= line.find("window resolution illegal 0X0") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_EQ(Count(), 1u);
  DestroyVideoRender(&render);
  EXPECT_EQ(Count(), 0u);
}

TEST_F(VideoRenderRegistryTest, DestroyingTheRegistryLetsTheNextRendererStartANewOne) {
  IVideoRender* old = MakeRender(MakeWindow(64, 64));
  // The old renderer is still alive and holds no entry in the registry that the next one creates.
  // Its later destruction must therefore leave the new count at 1.
  RenderWindowRegistry::DestroyInstance();
  IVideoRender* fresh = MakeRender(MakeWindow(64, 64));
  EXPECT_EQ(Count(), 1u);
  DestroyVideoRender(&old);
  EXPECT_EQ(Count(), 1u) << "the old renderer's window was never in the new registry";
  DestroyVideoRender(&fresh);
  EXPECT_EQ(Count(), 0u);
}

TEST_F(VideoRenderRegistryTest, RenderTypesChooseTheRendererAndAFullSlotCreatesNothing) {
  struct Case {
    uint32_t type;
    bool gdi;
  };
  // Of these codes only 0x201 selects GDI; the others, zero included, give the Direct3D renderer.
  for (const Case& c : {Case{0x201, true}, Case{0x205, false}, Case{0x203, false}, Case{0, false}}) {
    IVideoRender* render = nullptr;
    ASSERT_TRUE(CreateVideoRenderOfType(c.type, &render));
    EXPECT_EQ(dynamic_cast<CGDIRender*>(render) != nullptr, c.gdi) << std::hex << c.type;
    EXPECT_EQ(dynamic_cast<CD3DTransRender*>(render) != nullptr, !c.gdi) << std::hex << c.type;
    IVideoRender* kept = render;
    // A slot that already holds a renderer is refused and left as it was, so the existing object
    // is neither leaked nor replaced.
    EXPECT_FALSE(CreateVideoRenderOfType(c.type, &render));
    EXPECT_FALSE(CreateGDIRender(&render));
    EXPECT_FALSE(CreateDXVARender(&render));
    EXPECT_EQ(render, kept);
    DestroyVideoRender(&render);
  }
}

}  // namespace
}  // namespace videorender_test
