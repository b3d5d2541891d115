/*
 * Pins down the text form that ParseImageDescriptor accepts: attribute pairs or a bare file name
 * go in, and a descriptor that tests false on failure comes out. The first test sets every
 * attribute, the second covers defaults and looser spellings, and the last feeds in strings that
 * must be refused outright.
 */
#include "vexor/gfx/image_descriptor.h"
#include <gtest/gtest.h>

namespace vexgfx {
namespace {

TEST(GfxImageDescriptor, ParsesEveryAttribute) {
  // The backslash in the file name must come through as it stands. Both quote styles, a capital
  // TRUE and an unknown attribute are mixed in, and none of them may fail the parse.
  auto d = ParseImageDescriptor(
      "file='btn\\skin.png' source='0,0,60,30' dest=\"5,5,65,35\" corner='4,3,2,1' mask='#FFFF00FF' "
      "fade='200' hole='true' xtiled='TRUE' ytiled='false' other='ignored'");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->file, "btn\\skin.png");
  EXPECT_EQ(d->source, (Rect{0, 0, 60, 30}));
  EXPECT_EQ(d->dest, (Rect{5, 5, 65, 35}));
  EXPECT_EQ(d->corner, (Rect{4, 3, 2, 1}));
  EXPECT_EQ(d->mask, 0xFFFF00FFu);
  EXPECT_EQ(d->fade, 200);
  EXPECT_TRUE(d->hole);
  EXPECT_TRUE(d->xtiled);
  EXPECT_FALSE(d->ytiled);
  EXPECT_FALSE(d->FromResource());
}

TEST(GfxImageDescriptor, BareNamesResourcesAndDefaults) {
  auto bare = ParseImageDescriptor("  common/bg.png ");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->file, "common/bg.png");
  EXPECT_FALSE(bare->source);
  EXPECT_FALSE(bare->dest);
  EXPECT_EQ(bare->corner, Rect{});
  EXPECT_EQ(bare->fade, 255);
  EXPECT_FALSE(bare->mask);

  auto res = ParseImageDescriptor("res='101' restype='PNG' source='0,0,16,16'");
  ASSERT_TRUE(res);
  EXPECT_TRUE(res->FromResource());
  EXPECT_EQ(res->res, "101");
  EXPECT_EQ(res->restype, "PNG");

  auto unquoted = ParseImageDescriptor("file=a.png fade=10");
  ASSERT_TRUE(unquoted);
  EXPECT_EQ(unquoted->file, "a.png");
  EXPECT_EQ(unquoted->fade, 10);
}

TEST(GfxImageDescriptor, RejectsMalformedDescriptors) {
  const char* bad[] = {
      "",
      "   ",
      "file='a.png",                   // unterminated quote
      "file='a.png' source='0,0,10'",  // three numbers
      "file='a.png' source='0,0,10,x'",
      "file='a.png' source='0,0,10,10,5'",
      "file='a.png' corner='-1,0,0,0'",
      "file='a.png' fade='256'",
      "file='a.png' fade='-1'",
      "file='a.png' hole='yes'",
      "file='a.png' mask='red'",
      "source='0,0,10,10'",  // no picture named
      "='a.png'",
      "file='a.png' stray",
  };
  // The text is streamed into the message because every case fails at this same line.
  for (const char* text : bad) EXPECT_FALSE(ParseImageDescriptor(text)) << text;
}

}  // namespace
}  // namespace vexgfx
