// One window shown on a private X server through the on-screen back end
// carries exactly the pixels the headless back end gets for the same picture.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "D3DTransRender.h"
#include "render_fixture.h"
#include "vexor/win32/display_backend.h"
#include "vexor/win32/headless.h"
#include "vexor/win32/pixel_buffer.h"
#include "vexor/win32/windows.h"
#include "vexor/testsupport/private_x_server.h"
#include "vexor/win32x11/x11_backend.h"

// Last: the X headers define macros (None, Bool, Status) other headers use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace videorender_test {
namespace {

using namespace VEX_Common_Player;

constexpr int kWidth = 160, kHeight = 120;


// The renderer stays in the fixture after Draw returns, so the polling loop of the test can go on
// flushing the same renderer that drew the window.
class VideoRenderX11Test : public RenderTest {
 protected:
  // Draws the picture into a new window and returns the window's pixels.
  std::vector<uint32_t> Draw(YuvPicture& picture, HWND* window) {
    *window = MakeWindow(kWidth, kHeight);
    render_ = std::make_unique<CD3DTransRender>();
    render_->SetWindow(*window, 0);
    render_->SetVideoFormat(picture.width, picture.height, kVideoFormatYuv420p);
    VideoPicture view = picture.View();
    render_->RenderImmediately(&view);
    VexPixelBuffer buffer{};
    // A failed read gives an empty vector, which the caller's size check of 160 * 120 = 19200
    // pixels turns into a test failure.
    if (!VexGetWindowPixels(*window, &buffer)) return {};
    std::vector<uint32_t> pixels;
    for (int row = 0; row < buffer.height; ++row) {
      // Rows start strideBytes / 4 pixels apart, four bytes to a pixel, which may be more than the
      // width. Copying just the width of each row leaves padding out of the comparison.
      const uint32_t* line = buffer.pixels + static_cast<size_t>(row) * static_cast<size_t>(buffer.strideBytes / 4);
      pixels.insert(pixels.end(), line, line + buffer.width);
    }
    return pixels;
  }
  std::unique_ptr<CD3DTransRender> render_;
};

TEST_F(VideoRenderX11Test, TheServerShowsTheHeadlessPixelsOfThePicture) {
  YuvPicture bars = YuvPicture::Bars({"red", "lime", "blue", "yellow"}, 20, 40);
  ASSERT_FALSE(bars.empty());
  HWND headlessWindow = nullptr;
  const std::vector<uint32_t> headless = Draw(bars, &headlessWindow);
  ASSERT_EQ(headless.size(), static_cast<size_t>(kWidth * kHeight));
  // The renderer and its window go while the back end they were made under is still installed; the
  // on-screen one replaces it below.
  render_.reset();
  DestroyWindow(headlessWindow);

  vextest::PrivateXServer server("640x480x24");
  if (server.display.empty()) GTEST_SKIP() << "Xvfb cannot start here";
  ASSERT_TRUE(vexwin32x11::InstallX11Backend(server.display));
  ::Display* peer = XOpenDisplay(server.display.c_str());
  ASSERT_NE(peer, nullptr);
  HWND window = nullptr;
  EXPECT_EQ(Draw(bars, &window), headless) << "the same pixels in the on-screen back end's buffer";
  const Window xid = vexwin32x11::XWindowOf(window);
  ASSERT_NE(xid, 0u);
  // Still -1 in the failure message means that no screenshot was ever compared, as opposed to a
  // count of wrong pixels.
  int differing = -1;
  // Showing a window on an X server is asynchronous, so each attempt delivers pending events,
  // flushes the renderer and compares a new screenshot until one matches completely.
  const bool shown = vextest::WaitUntil([&] {
    vexwin32::Display().DispatchNativeEvents();
    vexwin32::headless::PumpUntilIdle();
    render_->Flush();
    XWindowAttributes attributes{};
    // XGetImage on a window that is not viewable raises a BadMatch error, which Xlib's default
    // handler answers by ending the process, so the map state is checked first.
    if (!XGetWindowAttributes(peer, xid, &attributes) || attributes.map_state != IsViewable) return false;
    XImage* shot = XGetImage(peer, xid, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!shot) return false;
    differing = 0;
    for (int row = 0; row < kHeight; ++row) {
      for (int col = 0; col < kWidth; ++col) {
        // Only the 24 colour bits are compared, as the screen has depth 24 and the top byte
        // carries no colour.
        const uint32_t drawn = headless[static_cast<size_t>(row * kWidth + col)] & 0xFFFFFF;
        differing += (XGetPixel(shot, col, row) & 0xFFFFFF) != drawn;
      }
    }
    XDestroyImage(shot);
    return differing == 0;
  });
  EXPECT_TRUE(shown) << differing << " pixels differ on the server";
  render_.reset();
  DestroyWindow(window);
  XCloseDisplay(peer);
  vexwin32::SetDisplayBackend(nullptr);
}

}  // namespace
}  // namespace videorender_test
