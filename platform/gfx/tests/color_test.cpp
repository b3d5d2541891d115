/*
 * Checks colour parsing, COLORREF conversion and premultiplied alpha against literal 0xAARRGGBB
 * values.
 */
#include "vexor/gfx/color.h"
#include <gtest/gtest.h>

namespace vexgfx {
namespace {

struct ColorCase {
  const char* text;
  // Empty means that the text must be refused.
  std::optional<Argb> expected;
};

// Six digits imply an alpha of FF and blanks around the text are ignored. A missing prefix, seven
// or nine digits, or a blank inside is refused.
TEST(GfxColor, ParsesTheLayoutAndCodeForms) {
  const ColorCase cases[] = {
      {"#FF262626", 0xFF262626u}, {"#ff2ec8ca", 0xFF2EC8CAu}, {"#B4464646", 0xB4464646u},
      {"#00FF00", 0xFF00FF00u},   {"0xFF9018FF", 0xFF9018FFu}, {"0X80ff0000", 0x80FF0000u},
      {"  #FFFFFFFF ", 0xFFFFFFFFu}, {"#00000000", 0x00000000u},
      {"", std::nullopt},         {"#", std::nullopt},         {"FF262626", std::nullopt},
      {"#FF26262", std::nullopt}, {"#FF2626262", std::nullopt}, {"#GG262626", std::nullopt},
      {"0x", std::nullopt},       {"#12 456", std::nullopt},
  };
  for (const ColorCase& c : cases) {
    EXPECT_EQ(ParseColor(c.text), c.expected) << "'" << c.text << "'";
  }
}

TEST(GfxColor, ColorRefPutsRedInTheLowestByte) {
  EXPECT_EQ(FromColorRef(255), 0xFFFF0000u);
  // The low byte 18 becomes red, 90 stays green and FF becomes blue.
  EXPECT_EQ(FromColorRef(0x00FF9018), 0xFF1890FFu);
  EXPECT_EQ(FromColorRef(0x3C3C3C), 0xFF3C3C3Cu);
}

TEST(GfxColor, PremultiplyScalesChannelsByAlpha) {
  EXPECT_EQ(Premultiply(0xFFABCDEFu), 0xFFABCDEFu);
  // Red is 255 * 128 / 255 = 128, which is 0x80.
  EXPECT_EQ(Premultiply(0x80FF0000u), 0x80800000u);
  EXPECT_EQ(Premultiply(0x00FFFFFFu), 0u);
  EXPECT_EQ(Unpremultiply(0x80800000u), 0x80FF0000u);
  EXPECT_EQ(Unpremultiply(0u), 0u);
  // Scaling to eight bits and back rounds twice, so channels may drift a little while alpha must
  // not.
  for (Argb c : {0x7F102030u, 0x96C8C8C8u, 0xB4464646u}) {
    Argb back = Unpremultiply(Premultiply(c));
    EXPECT_EQ(AlphaOf(back), AlphaOf(c));
    EXPECT_NEAR(RedOf(back), RedOf(c), 2);
    EXPECT_NEAR(GreenOf(back), GreenOf(c), 2);
    EXPECT_NEAR(BlueOf(back), BlueOf(c), 2);
  }
}

}  // namespace
}  // namespace vexgfx
