// Which page buttons a channel gets from its type, capabilities and the
// user's role and rights, and the settings kind each page reads.
#include <gtest/gtest.h>

#include <string>

#include "devconfig/device_config_pages.h"

namespace {

// The visible pages as a 15-character string, '1' for a visible button.
std::string PageMask(const DeviceConfigButtons& buttons) {
  std::string mask;
  // Character i of the mask stands for page i, so a failed comparison shows which page's button
  // differs.
  for (bool shown : buttons.visible) mask += shown ? '1' : '0';
  return mask;
}

struct PageButtonCase {
  const char* name;
  DeviceConfigFacts facts;
  const char* mask;  // page indexes 0 to 14
  // Expected true only in the rows with face 2, except the GB28181 row, where the type wins over
  // face and rule values of 2.
  bool faceCapable;
  // Expected true for AI 1 even with rule 0, and for face 2 together with rule 2.
  bool combinedFaceRule;
};

TEST(FrontdeskDeviceConfigPages, ButtonsFollowTypeCapabilitiesRoleAndRights) {
  const PageButtonCase cases[] = {
      //                                    type  ai face rule role  right   012345678901234
      {"GB28181 device", {28181, 8, 2, 2, true, true}, "001000000010000", false, false},
      {"plain camera, no role", {1, 0, 0, 0, false, false}, "110111000000000", false, false},
      {"plain camera, role 101", {1, 0, 0, 0, true, false}, "110111000100000", false, false},
      {"overlay right", {1, 0, 0, 0, false, true}, "111111000000000", false, false},
      {"SD card device", {3, 0, 0, 0, false, false}, "110111000001000", false, false},
      {"AI 1: face rules", {1, 1, 0, 0, false, false}, "110111100000100", false, true},
      {"AI 2", {1, 2, 0, 0, false, false}, "110111000000100", false, false},
      {"AI 8, no role", {1, 8, 0, 0, false, false}, "110111000000110", false, false},
      {"AI 8, role 101", {1, 8, 0, 0, true, false}, "110111000100111", false, false},
      {"face capability", {1, 0, 2, 0, false, false}, "110111100000000", true, false},
      {"face capability with combined rules", {1, 0, 2, 2, false, false}, "110111100000000", true, true},
      {"other AI value", {1, 5, 0, 0, false, false}, "110111000000000", false, false},
  };
  for (const PageButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Refresh is on and the previous buttons are default ones, so no row depends on an earlier
    // row's result.
    const DeviceConfigButtons buttons = DecidePageButtons(c.facts, true, DeviceConfigButtons{});
    EXPECT_EQ(PageMask(buttons), c.mask);
    EXPECT_EQ(buttons.faceCapable, c.faceCapable);
    EXPECT_EQ(buttons.combinedFaceRule, c.combinedFaceRule);
    EXPECT_EQ(buttons.mainStreamOffered, !c.faceCapable);
  }
}

TEST(FrontdeskDeviceConfigPages, WithoutRefreshTheCapabilityButtonsStayAsTheyWere) {
  const DeviceConfigButtons first = DecidePageButtons({1, 8, 0, 0, true, true}, true, DeviceConfigButtons{});
  // The second call starts from this state, so a wrong mask here ends the test.
  ASSERT_EQ(PageMask(first), "111111000100111");
  // Role and type still decide human detection and the SD card page.
  const DeviceConfigButtons again = DecidePageButtons({3, 0, 0, 0, false, false}, false, first);
  // Losing the role clears page 9 and type 3 sets page 11. Pages 2 and 12 to 14 stay from the
  // first call, although the new facts have no right, no role and AI 0.
  EXPECT_EQ(PageMask(again), "111111000001111");
}

TEST(FrontdeskDeviceConfigPages, EachPageReadsItsKindAndStreamPagesFollowTheStreamChoice) {
  // Indexed by page; 0 marks the pages without a settings kind: 5, 8, 13 and 14.
  const int main[15] = {1, 2, 7, 5, 6, 0, 8, 9, 0, 10, 11, 12, 13, 0, 0};
  for (int page = 0; page < 15; ++page) {
    EXPECT_EQ(PageSettingKind(page, 0), main[page]) << page;
  }
  // With stream choice 1, page 0 changes from kind 1 to 3 and page 1 from 2 to 4, while page 4
  // keeps 6.
  EXPECT_EQ(PageSettingKind(0, 1), 3);
  EXPECT_EQ(PageSettingKind(1, 1), 4);
  EXPECT_EQ(PageSettingKind(4, 1), 6);
  // A negative page must give 0 rather than index a table.
  EXPECT_EQ(PageSettingKind(-1, 0), 0);
}

}  // namespace
