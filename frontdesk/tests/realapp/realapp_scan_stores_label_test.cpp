// The scan-code page's picked stores ("selected" and their names) in the
// real client, with the whole chain picked: in a 1024-pixel window the
// period row left the label beside "choose stores" about 25 pixels ("se…").
// It now has a line of its own as wide as the page, at every window width
// and in both languages, and draws the names across it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realapp_harness.h"

namespace {

struct LabelCase {
  const char* name;
  int screenWidth;
  int screenHeight;
  bool maximised;
  bool english;
  int windowWidth;
};

const LabelCase kCases[] = {
    {"Window1024English", 1366, 768, false, true, 1024},
    {"Window1024Chinese", 1280, 800, false, false, 1024},
    {"Window1280Chinese", 1280, 800, true, false, 1280},
    {"Window1366English", 1366, 768, true, true, 1366},
};

class FrontdeskRealAppScanStoresLabel : public ::testing::TestWithParam<LabelCase> {
 protected:
  // The rightmost column of the area holding a dark (text) pixel; -1 when none.
  static int RightmostInk(const realapp::Image& image) {
    for (int x = image.width - 1; x >= 0; --x) {
      for (int y = 0; y < image.height; ++y) {
        const uint32_t pixel = image.At(x, y);
        if (((pixel >> 16) & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel & 0xFF) < 0x80) return x;
      }
    }
    return -1;
  }

  realapp::Session session_;
};

TEST_P(FrontdeskRealAppScanStoresLabel, ThePickedStoresTakeALineAsWideAsThePage) {
  const LabelCase& c = GetParam();
  realapp::Session::Options options;
  options.english = c.english;
  options.width = c.screenWidth;
  options.height = c.screenHeight;
  std::string error;
  ASSERT_TRUE(c.maximised ? session_.StartMaximised(options, &error) : session_.Start(options, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd"));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Window("CMainWnd").value_or(realapp::Control{}).rect.Width() == c.windowWidth; },
      10000))
      << "the main window " << c.windowWidth << " wide";
  ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnScanCodeOverlay"));
  ASSERT_TRUE(session_.ClickUntilShown("BtnScanCodeOverlay", "ScanCodeOverlayPage"));
  const realapp::Rect page = session_.probe().Find("ScanCodeOverlayPage").value_or(realapp::Control{}).rect;
  ASSERT_FALSE(page.Empty());
  const std::optional<realapp::Control> select = session_.ShownIn("BtnSelect", page);
  ASSERT_TRUE(select);
  session_.screen().Click(select->rect.CentreX(), select->rect.CentreY());
  ASSERT_TRUE(session_.ChooseWholeChainInStorePicker(30000));
  ASSERT_TRUE(realapp::WaitUntil([&] { return !session_.probe().Text("LblSelectedStores").value_or("").empty(); },
                                 10000))
      << "the picked stores are named";
  const std::optional<realapp::Control> label = session_.ShownIn("LblSelectedStores", page);
  ASSERT_TRUE(label);
  // The page's inset is 10 pixels a side.
  EXPECT_GE(label->rect.Width(), page.Width() - 20) << "the label " << label->rect.Text() << " on the page "
                                                    << page.Text();
  // The text is set before the page paints it: the drawn names are waited for.
  int ink = -1;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        ink = RightmostInk(session_.screen().Grab(label->rect));
        return ink >= label->rect.Width() * 4 / 5;
      },
      30000))
      << "the names end at " << ink << " of " << label->rect.Width() << " (" << session_.SaveScreen(c.name) << ")";
}

INSTANTIATE_TEST_SUITE_P(Widths, FrontdeskRealAppScanStoresLabel, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

}  // namespace
