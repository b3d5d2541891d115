/*
 * Runs tagged strings through DrawHtmlText and checks the remaining text, the measured extent, the
 * ink colours, the link rectangles and inline pictures. SetUp limits text to one font file named
 * by the environment, so that widths do not depend on the machine's fonts, and TearDown goes back
 * to the system fonts. Expected sizes are mostly taken from measuring a plainer string, not
 * written as fixed numbers.
 */
#include "vexor/gfx/html_text.h"
#include "vexor/gfx/image_codec.h"
#include "vexor/testsupport/temp_dir.h"
#include <gtest/gtest.h>
#include <cstdlib>

namespace vexgfx {
namespace {

constexpr Argb kHtmlWhite = 0xFFFFFFFF;

class GfxHtmlText : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests fail here when the variable is not set, as there is no fallback font.
    const char* path = std::getenv("VEXGFX_TEST_FONT");
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(UseOnlyFontFile(path));
    style_.font = Font{"微软雅黑", 20};
    style_.textColor = 0xFF000000;
    // Index 1 is twice the base size of 20, so text in it should measure about twice as wide.
    style_.fontAt = [](int index) { return Font{"", index == 1 ? 40.0 : 20.0}; };
  }
  void TearDown() override { UseSystemFonts(); }

  // With DT_CALCRECT the extent comes back in r, so a 1 x 1 surface is enough. The width of 1000
  // leaves short strings room on one line.
  Rect Measure(std::string_view text, uint32_t flags = DT_SINGLELINE) {
    Surface s(1, 1);
    DrawContext dc(s);
    Rect r{0, 0, 1000, 200};
    DrawHtmlText(dc, text, r, flags | DT_CALCRECT, style_);
    return r;
  }

  int32_t CountColor(const Surface& s, Argb color) {
    int32_t n = 0;
    for (int32_t y = 0; y < s.Height(); ++y) {
      // Counts exact matches only, so pixels blended by antialiasing are not included.
      for (int32_t x = 0; x < s.Width(); ++x) n += s.GetPixel(x, y) == color;
    }
    return n;
  }

  HtmlTextStyle style_;
};

TEST_F(GfxHtmlText, TagsAreNotShownAndPlainTextRemains) {
  // Both the angle and the brace form of a tag are removed, and <n> leaves a line break.
  EXPECT_EQ(HtmlPlainText("a<b>b</b>{c #FF00FF00}c{/c}<u>d</u><a x>e</a><x 8>f<n>g"), "abcdef\ng");
  // Tags inside <r> are plain text.
  EXPECT_EQ(HtmlPlainText("<r><b>raw</b></r>"), "<b>raw</b>");
  EXPECT_EQ(HtmlPlainText("1 < 2 and <zz> stays"), "1 < 2 and <zz> stays");
  EXPECT_EQ(Measure("Hel<b></b>lo").Width(), Measure("Hello").Width());
}

TEST_F(GfxHtmlText, FontsSpacesAndLineBreaksChangeTheExtent) {
  Rect plain = Measure("Hello");
  Rect big = Measure("<f 1>Hello</f>");
  EXPECT_NEAR(big.Width(), 2 * plain.Width(), 3);
  EXPECT_GT(big.Height(), plain.Height() + 10);
  // <x 30> adds a gap of 30 pixels.
  EXPECT_NEAR(Measure("Hel<x 30>lo").Width(), plain.Width() + 30, 1);
  EXPECT_NEAR(Measure("Hello<n>Hello", 0).Height(), 2 * plain.Height(), 2);
  // Under DT_SINGLELINE the <n> does not start a second line.
  EXPECT_NEAR(Measure("Hello<n>Hello", DT_SINGLELINE).Height(), plain.Height(), 1);
}

TEST_F(GfxHtmlText, ColoursApplyToTheirSpanAndLinksGetTheirColour) {
  Surface s(300, 40);
  s.Clear(kHtmlWhite);
  DrawContext dc(s);
  dc.SetTextAntialias(false);  // whole glyph pixels in the exact colours
  style_.linkColor = 0xFF0000FF;
  Rect r = s.Bounds();
  std::vector<HtmlLink> links;
  DrawHtmlText(dc, "<c #FFFF0000>Red</c> plain <a next>Link</a>", r, DT_SINGLELINE | DT_VCENTER, style_, &links);
  EXPECT_GT(CountColor(s, 0xFFFF0000), 20);
  EXPECT_GT(CountColor(s, 0xFF000000), 20);
  EXPECT_GT(CountColor(s, 0xFF0000FF), 20);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].target, "next");
  ASSERT_EQ(links[0].rects.size(), 1u);
  Rect link = links[0].rects[0];
  // Blue ink lies only inside the link's rectangle.
  for (int32_t y = 0; y < s.Height(); ++y) {
    for (int32_t x = 0; x < s.Width(); ++x) {
      if (s.GetPixel(x, y) == 0xFF0000FF) {
        ASSERT_TRUE(link.Contains({x, y})) << x << "," << y;
      }
    }
  }
  // The rectangle hugs the link's own text and does not take in the words before it.
  EXPECT_NEAR(link.Width(), Measure("Link").Width(), 2);
}

TEST_F(GfxHtmlText, HoveredLinkAndWrappedLinkRects) {
  Surface s(120, 200);
  s.Clear(kHtmlWhite);
  DrawContext dc(s);
  dc.SetTextAntialias(false);
  style_.linkHoverColor = 0xFF00FF00;
  // Links are counted from 0, so this marks the only link as hovered.
  style_.hoverLink = 0;
  Rect r = s.Bounds();
  std::vector<HtmlLink> links;
  // At size 20 the three words do not fit in 120 pixels, so the link breaks across lines.
  DrawHtmlText(dc, "<a>Hello Hello Hello</a>", r, DT_WORDBREAK, style_, &links);
  EXPECT_GT(CountColor(s, 0xFF00FF00), 20);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_GE(links[0].rects.size(), 2u);  // one rectangle per line
}

TEST_F(GfxHtmlText, InlinePictureShowsTheChosenFrame) {
  vextest::TempDir dir;
  Surface strip(20, 10);  // two 10 x 10 frames: red, then green
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 20; ++x) strip.SetPixel(x, y, x < 10 ? 0xFFFF0000 : 0xFF00FF00);
  }
  ASSERT_TRUE(SavePng(strip, dir.File("icons.png")));
  ImageCache cache(dir.path());
  // The style keeps a bare pointer to this local cache, so both must be used only within this test
  // body.
  style_.images = &cache;
  Surface s(200, 40);
  s.Clear(kHtmlWhite);
  DrawContext dc(s);
  Rect r = s.Bounds();
  // The numbers after the name are the frame count and the frame to show, counted from 0, so this
  // is the green one.
  DrawHtmlText(dc, "ab<i icons.png 2 1>cd", r, DT_SINGLELINE, style_);
  // One whole 10 x 10 frame, neither scaled nor clipped.
  EXPECT_EQ(CountColor(s, 0xFF00FF00), 100);
  EXPECT_EQ(CountColor(s, 0xFFFF0000), 0);
  EXPECT_NEAR(Measure("ab<i icons.png 2 1>cd").Width(), Measure("abcd").Width() + 10, 1);
}

}  // namespace
}  // namespace vexgfx
