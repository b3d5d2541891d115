/*
 * Checks text measurement and drawing against font arithmetic and against the pixels left on a
 * surface. The fixture limits the font choice to one file before each of its tests and returns to
 * the system fonts afterwards, so widths can be worked out from known advances; the other tests
 * choose their fonts themselves. Drawn output is judged by scanning for ink or through an observer
 * that receives a report of each drawn text. The font choice outlasts a single call, so a test
 * that changes it must put it back.
 */
#include "vexor/gfx/draw_context.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace vexgfx {
namespace {

constexpr Argb kTextWhite = 0xFFFFFFFF;
constexpr Argb kTextBlack = 0xFF000000;

// Columns and rows that hold any pixel differing from the background.
struct InkBox {
  // The inverted start values let the first ink pixel set all four sides through min and max. The
  // right and bottom sides are exclusive, so right - left is a width. The sides mean nothing while
  // count is 0.
  int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
  int32_t count = 0;
  bool empty() const { return count == 0; }
};

// The comparison is exact, so faint anti-aliased edge pixels count as ink too. The surface must
// have been cleared to precisely this background.
InkBox FindInk(const Surface& s, Argb background) {
  InkBox box;
  for (int32_t y = 0; y < s.Height(); ++y) {
    for (int32_t x = 0; x < s.Width(); ++x) {
      if (s.GetPixel(x, y) == background) continue;
      ++box.count;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x + 1);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

// Text measured with one fixed face: the DejaVu Sans file the build names.
class GfxText : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test measures with an unintended
  // font. TearDown still runs.
  void SetUp() override {
    const char* path = std::getenv("VEXGFX_TEST_FONT");
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(UseOnlyFontFile(path));
  }
  void TearDown() override { UseSystemFonts(); }

  // The name differs from the face in the file on purpose: with one file in use, its metrics must
  // apply whatever name is asked for.
  Font font_{"Microsoft YaHei", 20};
};

// DejaVu Sans: advances H 1503, e 1260, l 569, o 1253 of 2048 units;
// ascent 1901 and descent 483.
constexpr double kHelloWidth20 = (1503 + 1260 + 569 + 569 + 1253) * 20.0 / 2048;
// This comes to 2384 * 20 / 2048 = 23.28 pixels, and the width above to 5154 * 20 / 2048 = 50.33.
// Checks that round up therefore expect 24 and 51.
constexpr double kLineHeight20 = (1901 + 483) * 20.0 / 2048;

TEST_F(GfxText, CaretStopsLieWhereEachPrefixOfTheLineEnds) {
  // One stop before each character and one after the last, by code point
  // (the two ideographs are three bytes each).
  const std::string text = "Hello \xE5\x8C\x97\xE4\xBA\xAC";
  const std::vector<int32_t> stops = MeasureCaretStops(text, font_);
  ASSERT_EQ(stops.size(), 9u);
  EXPECT_EQ(stops.front(), 0);
  // Byte offsets at which the eight characters end: six single-byte ones, then 9 and 12 after the
  // ideographs. Cutting at these offsets never splits a UTF-8 sequence.
  const std::vector<size_t> characterEnds = {1, 2, 3, 4, 5, 6, 9, 12};
  for (size_t i = 0; i < characterEnds.size(); ++i) {
    const Rect prefix = MeasureText(text.substr(0, characterEnds[i]), {0, 0, 1000, 100},
                                    DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT, font_);
    // Stop 0 lies before the first character, so the prefix that ends with character i matches
    // stop i + 1.
    EXPECT_NEAR(stops[i + 1], prefix.Width(), 1) << "after " << text.substr(0, characterEnds[i]);
  }
  // The fifth stop follows the final "o", and 50.33 must be rounded up to 51, not to the nearest
  // pixel.
  EXPECT_EQ(stops[5], int32_t(std::ceil(kHelloWidth20)));
  // Even an empty line has one place for the caret.
  EXPECT_EQ(MeasureCaretStops("", font_), std::vector<int32_t>{0});
}

TEST_F(GfxText, MeasuresWithTheFixedFace) {
  Rect r = MeasureText("Hello", {0, 0, 500, 100}, DT_SINGLELINE, font_);
  EXPECT_NEAR(r.Width(), kHelloWidth20, 1.5);
  EXPECT_NEAR(r.Height(), kLineHeight20, 1.5);
  Font big{"宋体", 40};
  Rect r2 = MeasureText("Hello", {0, 0, 500, 100}, DT_SINGLELINE, big);
  // Twice the size must give twice the width, about 100.7 pixels, although another face is named.
  EXPECT_NEAR(r2.Width(), 2 * kHelloWidth20, 2);
  // Empty text shrinks the rectangle to nothing at its own left and top corner, not at the origin.
  EXPECT_EQ(MeasureText("", {3, 4, 500, 100}, 0, font_), (Rect{3, 4, 3, 4}));
}

TEST_F(GfxText, WordBreakWrapsInsideTheWidthAndLinesStack) {
  Rect one = MeasureText("Hello", {0, 0, 60, 200}, DT_WORDBREAK, font_);
  // A width of 60 holds one word of 50.33 pixels but not two, so each word gets its own line.
  Rect three = MeasureText("Hello Hello Hello", {0, 0, 60, 200}, DT_WORDBREAK, font_);
  EXPECT_LE(three.Width(), 60);
  EXPECT_NEAR(three.Height(), 3 * one.Height(), 2);
  Rect unwrapped = MeasureText("Hello Hello Hello", {0, 0, 60, 200}, DT_SINGLELINE, font_);
  // Three words alone need 151 pixels, which shows that the 60-pixel width does not limit a single
  // line.
  EXPECT_GT(unwrapped.Width(), 150);
  Rect lines = MeasureText("Hello\r\nHello", {0, 0, 500, 200}, 0, font_);
  EXPECT_NEAR(lines.Height(), 2 * one.Height(), 2);
  // DT_SINGLELINE keeps the line break from starting a second line, so the height stays that of
  // one.
  Rect joined = MeasureText("Hello\r\nHello", {0, 0, 500, 200}, DT_SINGLELINE, font_);
  EXPECT_NEAR(joined.Height(), one.Height(), 1);
}

TEST_F(GfxText, EndEllipsisCutsTheLineToTheRectangle) {
  const char* text = "A rather long caption that cannot fit";
  Rect full = MeasureText(text, {0, 0, 80, 30}, DT_SINGLELINE, font_);
  EXPECT_GT(full.Width(), 200);
  Rect cut = MeasureText(text, {0, 0, 80, 30}, DT_SINGLELINE | DT_END_ELLIPSIS, font_);
  EXPECT_LE(cut.Width(), 80);
  // The lower bound catches a cut that throws away far more text than the width requires.
  EXPECT_GT(cut.Width(), 40);

  // Drawn without clipping, only the ellipsised text stays inside.
  Surface s(300, 40);
  s.Clear(kTextWhite);
  DrawContext dc(s);
  Rect box{0, 0, 80, 30};
  dc.DrawText(text, box, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP, font_, kTextBlack);
  InkBox ink = FindInk(s, kTextWhite);
  ASSERT_FALSE(ink.empty());
  EXPECT_LE(ink.right, 81);
  EXPECT_GT(ink.right, 60);  // the ellipsis itself sits at the end
}

TEST_F(GfxText, WrappedTextWithEllipsisKeepsToTheLinesThatFit) {
  const char* text = "Hello Hello Hello Hello Hello Hello";
  Rect line = MeasureText("Hello", {0, 0, 500, 100}, DT_SINGLELINE, font_);
  // Two lines fit, and the 5 spare pixels are too few for a third. Three words need at least 151
  // pixels, more than the width of 130, so the six words take three lines or more unless they are
  // cut.
  Rect box{0, 0, 130, 2 * line.Height() + 5};
  Rect all = MeasureText(text, box, DT_WORDBREAK, font_);
  Rect cut = MeasureText(text, box, DT_WORDBREAK | DT_END_ELLIPSIS, font_);
  EXPECT_GE(all.Height(), 3 * line.Height() - 2);
  EXPECT_NEAR(cut.Height(), 2 * line.Height(), 2);
  EXPECT_LE(cut.Width(), 130);
}

TEST_F(GfxText, WrappedLinesAlignWithinTheWidth) {
  Surface s(200, 100);
  s.Clear(kTextWhite);
  DrawContext dc(s);
  Rect box{0, 0, 200, 100};
  dc.DrawText("Hello Hello Hello Hello", box, DT_WORDBREAK | DT_RIGHT, font_, kTextBlack);
  InkBox ink = FindInk(s, kTextWhite);
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.right, 196);
  EXPECT_GT(ink.left, 20);  // the short last line sits at the right as well
  // One line is about 23 pixels high, so more than 30 pixels of ink proves that the text wrapped.
  EXPECT_GT(ink.bottom - ink.top, 30);
}

TEST_F(GfxText, AlignmentPlacesTheInk) {
  struct Case {
    uint32_t flags;
    // Centres follow from a text of about 50 by 24 pixels: aligned right and bottom, its middle
    // lies 25 and 12 pixels inside those edges, at (175, 88).
    int32_t expectedCentreX, expectedCentreY;
  };
  const Case cases[] = {
      {DT_SINGLELINE | DT_CENTER | DT_VCENTER, 100, 50},
      {DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, 200 - 25, 100 - 12},
      {DT_SINGLELINE, 25, 12},
  };
  for (const Case& c : cases) {
    Surface s(200, 100);
    s.Clear(kTextWhite);
    DrawContext dc(s);
    Rect box = s.Bounds();
    // The return value is the height of the text, not of the 100-pixel rectangle.
    int32_t height = dc.DrawText("Hello", box, c.flags, font_, kTextBlack);
    EXPECT_NEAR(height, kLineHeight20, 1.5);
    InkBox ink = FindInk(s, kTextWhite);
    ASSERT_FALSE(ink.empty());
    EXPECT_NEAR((ink.left + ink.right) / 2, c.expectedCentreX, 4) << c.flags;
    // The vertical tolerance is needed because "Hello" has no descenders, so its ink is not
    // centred within the line height.
    EXPECT_NEAR((ink.top + ink.bottom) / 2, c.expectedCentreY, 5) << c.flags;
  }
}

TEST_F(GfxText, ClipsToTheRectangleUnlessNoClip) {
  Surface s(200, 40);
  s.Clear(kTextWhite);
  DrawContext dc(s);
  Rect box{0, 0, 30, 40};
  dc.DrawText("Hello Hello", box, DT_SINGLELINE, font_, kTextBlack);
  EXPECT_LE(FindInk(s, kTextWhite).right, 30);
  // No clearing is needed in between: this draw starts at the same place, and only the right limit
  // of the ink is read.
  dc.DrawText("Hello Hello", box, DT_SINGLELINE | DT_NOCLIP, font_, kTextBlack);
  EXPECT_GT(FindInk(s, kTextWhite).right, 90);
}

TEST_F(GfxText, PrefixAmpersandIsTakenOutUnlessNoPrefix) {
  Rect plain = MeasureText("Hello", {0, 0, 500, 50}, DT_SINGLELINE, font_);
  Rect prefixed = MeasureText("&Hello", {0, 0, 500, 50}, DT_SINGLELINE, font_);
  Rect raw = MeasureText("&Hello", {0, 0, 500, 50}, DT_SINGLELINE | DT_NOPREFIX, font_);
  EXPECT_EQ(prefixed.Width(), plain.Width());
  EXPECT_GT(raw.Width(), plain.Width() + 5);
  // A doubled ampersand stands for one literal "&", so it must measure like the single one with
  // prefix handling off.
  Rect doubled = MeasureText("a&&b", {0, 0, 500, 50}, DT_SINGLELINE, font_);
  Rect single = MeasureText("a&b", {0, 0, 500, 50}, DT_SINGLELINE | DT_NOPREFIX, font_);
  EXPECT_EQ(doubled.Width(), single.Width());
}

TEST_F(GfxText, CalcRectDrawsNothing) {
  Surface s(200, 50);
  s.Clear(kTextWhite);
  DrawContext dc(s);
  Rect box{10, 5, 200, 50};
  // The measured size is written back into box: its left edge stays at 10 while its width shrinks
  // from 190 to about 50.
  dc.DrawText("Hello", box, DT_SINGLELINE | DT_CALCRECT, font_, kTextBlack);
  EXPECT_TRUE(FindInk(s, kTextWhite).empty());
  EXPECT_EQ(box.left, 10);
  EXPECT_NEAR(box.Width(), kHelloWidth20, 1.5);
}

TEST_F(GfxText, PictureStringCentresAndRotates) {
  Surface s(200, 200);
  s.Clear(0);
  DrawContext dc(s);
  StringFormat centred{TextAlign::Center, TextAlign::Center, true, true};
  dc.DrawString("Hello", font_, {0, 0, 200, 200}, centred, 0xFFFF0000);
  InkBox flat = FindInk(s, 0);
  ASSERT_FALSE(flat.empty());
  EXPECT_NEAR((flat.left + flat.right) / 2, 100, 4);
  // The flat text is wider than tall. A quarter turn must reverse that, which proves the rotation
  // without relying on exact glyph pixels.
  EXPECT_GT(flat.right - flat.left, flat.bottom - flat.top);

  s.Clear(0);
  // With the origin at the centre, the square from -100 to 100 covers the same area after the
  // turn, so the text stays on the surface.
  dc.Translate(100, 100);
  dc.Rotate(90);
  dc.DrawString("Hello", font_, {-100, -100, 200, 200}, centred, 0xFFFF0000);
  InkBox turned = FindInk(s, 0);
  ASSERT_FALSE(turned.empty());
  EXPECT_GT(turned.bottom - turned.top, turned.right - turned.left);
  // A layout rectangle of zero size sets no limit here; the full width of the text comes back.
  RectF size = MeasureString("Hello", font_, {0, 0, 0, 0}, StringFormat{});
  EXPECT_NEAR(size.width, kHelloWidth20, 1.5);
}

TEST_F(GfxText, FixedFaceHasNoChineseGlyphs) {
  EXPECT_TRUE(HasGlyphsFor(font_, "Hello"));
  // With a single face in use, no other font can supply the ideographs. Tests that need them have
  // to switch to the system fonts.
  EXPECT_FALSE(HasGlyphsFor(font_, "消费力"));
}

TEST(GfxCjkText, ChineseFacesMapToAnInstalledCjkFont) {
  UseSystemFonts();
  for (const char* face : {"微软雅黑", "Microsoft YaHei", "宋体", "microsoft yahei"}) {
    std::string family = ResolveFamily(face);
    // Neither the generic family nor the requested name itself is accepted, so the face must have
    // been mapped to another family. This needs a CJK font on the machine.
    EXPECT_NE(family, "sans-serif") << face;
    EXPECT_NE(family, face);
  }
  EXPECT_EQ(ResolveFamily("DejaVu Sans"), "DejaVu Sans");
  EXPECT_EQ(ResolveFamily(""), "sans-serif");
}

TEST(GfxCjkText, ChineseTextRendersRealGlyphs) {
  UseSystemFonts();
  Font yahei{"微软雅黑", 20};
  EXPECT_TRUE(HasGlyphsFor(yahei, "消费力 叠加数 店外区域"));
  Surface s(200, 40);
  s.Clear(kTextWhite);
  DrawContext dc(s);
  Rect box = s.Bounds();
  dc.DrawText("消费力", box, DT_SINGLELINE | DT_VCENTER, yahei, kTextBlack);
  InkBox ink = FindInk(s, kTextWhite);
  EXPECT_GT(ink.count, 60);
  // Three full-width ideographs of a 20-pixel face.
  EXPECT_NEAR(ink.right - ink.left, 60, 8);
}

// The observer hears of each drawn text with its box and ink, and of a
// text shortened with "…" or running out of its box as cut; a whole text
// is not cut, and a measurement is not reported.
TEST_F(GfxText, TheTextObserverTellsWhetherTheTextIsWhole) {
  struct Case {
    const char* text;
    Rect box;
    uint32_t flags;
    bool cut;
  };
  // The 70-pixel width holds one "Hello" per line, so four words need about 93 pixels of height:
  // 190 is enough, 30 is not. In the last case the width suffices, but the box is only 6 pixels
  // high for a line of about 23.
  const Case cases[] = {
      {"Hello", {10, 10, 200, 40}, DT_SINGLELINE | DT_VCENTER, false},
      {"A rather long caption that cannot fit", {10, 10, 80, 40}, DT_SINGLELINE | DT_END_ELLIPSIS, true},
      {"A rather long caption that cannot fit", {10, 10, 80, 40}, DT_SINGLELINE, true},
      {"A rather long caption that cannot fit", {10, 10, 80, 40}, DT_SINGLELINE | DT_CENTER, true},
      {"Hello Hello Hello Hello", {10, 10, 80, 200}, DT_WORDBREAK, false},
      {"Hello Hello Hello Hello", {10, 10, 80, 40}, DT_WORDBREAK, true},
      {"Hello Hello Hello Hello", {10, 10, 80, 40}, DT_WORDBREAK | DT_END_ELLIPSIS, true},
      {"Hello", {10, 10, 200, 16}, DT_SINGLELINE | DT_VCENTER, true},
  };
  Surface s(300, 300);
  DrawContext dc(s);
  std::vector<DrawnText> seen;
  std::vector<std::string> texts;
  dc.SetTextObserver([&](const DrawnText& drawn) {
    seen.push_back(drawn);
    // The characters are copied during the callback, so the later comparison does not depend on
    // how long drawn.text stays valid.
    texts.emplace_back(drawn.text);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " flags " + std::to_string(c.flags));
    seen.clear();
    texts.clear();
    // DrawText can write to the rectangle it is given, so it gets a copy and c.box remains the
    // expected value.
    Rect box = c.box;
    dc.DrawText(c.text, box, c.flags, font_, kTextBlack);
    // Wrapped text must give one report for the whole call, not one for each line.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(texts[0], c.text);
    EXPECT_EQ(seen[0].box, c.box);
    EXPECT_FALSE(seen[0].ink.IsEmpty());
    EXPECT_EQ(seen[0].Cut(), c.cut);
  }
  seen.clear();
  Rect measured{0, 0, 20, 20};
  dc.DrawText("A rather long caption", measured, DT_SINGLELINE | DT_CALCRECT, font_, kTextBlack);
  EXPECT_TRUE(seen.empty());
}

// A line's extent is the box that shows it whole: drawn on one line, '&'
// as it stands, into a box that wide nothing is cut, into one a pixel
// narrower it is.
TEST_F(GfxText, ALinesExtentIsTheNarrowestBoxThatShowsItWhole) {
  std::string longLine;
  // At 1200 characters, rounding each character or word separately would add up to an error far
  // larger than one pixel.
  for (int i = 0; i < 200; ++i) longLine += "Hello ";
  const std::string texts[] = {"Hello", "a&&b &x", "Hello\r\nHello", longLine};
  // DT_END_ELLIPSIS makes a box that is too narrow show up as a shortened text, while DT_NOPREFIX
  // keeps every ampersand in the width.
  constexpr uint32_t kShown = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_NOCLIP;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 20));
    const Rect extent = MeasureTextLine(text, font_);
    EXPECT_EQ(extent.left, 0);
    EXPECT_EQ(extent.top, 0);
    EXPECT_EQ(extent.Height(), int32_t(std::ceil(kLineHeight20)));
    Surface s(extent.Width() + 20, extent.Height() + 10);
    DrawContext dc(s);
    std::vector<DrawnText> seen;
    dc.SetTextObserver([&](const DrawnText& drawn) { seen.push_back(drawn); });
    // The box of the exact extent is drawn first and the one a pixel narrower second; the checks
    // on seen rely on that order.
    for (const int32_t narrower : {0, 1}) {
      Rect box{0, 0, extent.Width() - narrower, extent.Height()};
      dc.DrawText(text, box, kShown, font_, kTextBlack);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].Cut());
    EXPECT_TRUE(seen[1].ellipsized);
  }
  EXPECT_EQ(MeasureTextLine("Hello", font_).Width(), int32_t(std::ceil(kHelloWidth20)));
}

// The client's face is the one its layouts are measured with, whatever
// face a text names and whatever the system would pick: a Latin face the
// system has measures as the layout face does.
TEST(GfxLayoutFont, EveryFaceIsTheLayoutFace) {
  ASSERT_TRUE(UseLayoutFont());
  const Rect wide{0, 0, 2000, 100};
  const char* text = "The currently selected window non real-time video playback";
  // The reference width: the two Latin faces must match it to the pixel while the layout font is
  // in force.
  const int32_t layoutWidth = MeasureText(text, wide, DT_SINGLELINE, Font{"微软雅黑", 13}).Width();
  EXPECT_EQ(MeasureText(text, wide, DT_SINGLELINE, Font{"DejaVu Sans", 13}).Width(), layoutWidth);
  EXPECT_EQ(MeasureText(text, wide, DT_SINGLELINE, Font{"Liberation Serif", 13}).Width(), layoutWidth);
  // Besides restoring the fonts for later tests, this gives the counter-check: the same face name
  // must now measure differently, so the equal widths above came from the layout font.
  UseSystemFonts();
  EXPECT_NE(MeasureText(text, wide, DT_SINGLELINE, Font{"DejaVu Sans", 13}).Width(), layoutWidth)
      << "the system's own DejaVu Sans measures otherwise";
}

}  // namespace
}  // namespace vexgfx
