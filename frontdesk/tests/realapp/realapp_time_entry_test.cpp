// The span's times typed as a user types them, in the real client: the
// record-download dialog's time pop-up opens with the end's time shown, the
// user clicks into a field and types its digits straight over what it
// shows, two digits moving on to the next field; a click on the other end's
// button while one pop-up is open closes it unsaved. Before, each digit
// was appended to the shown "00" (an hour typed "01" became minute 1 and
// the download span silently another one), and the first pop-up stayed
// open under the second.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "realapp_export_fixture.h"

namespace {

// The longest a step of the client waits to be seen: a key taken, a pop-up
// shown or closed (generous: the client shares a loaded machine).
constexpr int kTimeEntryStepMs = 20000;

// One typed key and the field that shows what it made.
struct TimeKey {
  std::string key;
  std::string field;
  std::string shown;
};

class FrontdeskRealAppTimeEntry : public FrontdeskRealAppExport {
 protected:
  // The pop-up `button` opens: one not shown before the click, its fields
  // laid out. A pop-up is shown before its first layout places its fields,
  // and one open before the click stays shown until the client takes the
  // press, so neither one's fields are the ones to type into.
  void OpenTheTimePopup(const std::string& button) {
    const std::set<uint32_t> before = ShownTimePopups();
    ASSERT_TRUE(session_.Click(button)) << button << " is not reachable; shown windows:" << ShownWindows() << " ("
                                         << session_.SaveScreen("time-button-unreachable") << ")";
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> hour = session_.probe().Find("EditHour");
          return hour && hour->visible && !hour->rect.Empty() && before.count(hour->window) == 0 &&
                 ShownTimePopups().count(hour->window) == 1;
        },
        kTimeEntryStepMs))
        << "the time pop-up of " << button << "; shown windows:" << ShownWindows();
  }

  // The classes of the client's shown windows, for a failure's message.
  std::string ShownWindows() {
    std::string shown;
    for (const realapp::Control& window : session_.probe().Windows()) {
      if (window.visible) shown += " " + window.className;
    }
    return shown;
  }

  // A click into `field`, then the keys one by one, each seen where it
  // should land before the next.
  void TypeOver(const std::string& field, const std::vector<TimeKey>& keys) {
    ASSERT_TRUE(session_.Click(field)) << field;
    for (const TimeKey& k : keys) {
      ASSERT_TRUE(session_.screen().Type(k.key));
      ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text(k.field).value_or("") == k.shown; },
                                   kTimeEntryStepMs))
          << "after " << k.key << ": " << k.field << " shows \"" << session_.probe().Text(k.field).value_or("?")
          << "\", hour \"" << session_.probe().Text("EditHour").value_or("?") << "\", minute \""
          << session_.probe().Text("EditMinute").value_or("?") << "\", second \""
          << session_.probe().Text("EditSecond").value_or("?") << "\"";
    }
  }

  // The handles of the shown time pop-ups.
  std::set<uint32_t> ShownTimePopups() {
    std::set<uint32_t> shown;
    for (const realapp::Control& window : session_.probe().Windows()) {
      if (window.className == "CTimeDlg" && window.visible) shown.insert(window.window);
    }
    return shown;
  }

  bool ButtonShows(const std::string& button, const std::string& text) {
    return realapp::WaitUntil([&] { return session_.probe().Text(button).value_or("") == text; },
                             kTimeEntryStepMs);
  }
};

TEST_F(FrontdeskRealAppTimeEntry, DigitsTypedOverTheShownTimeMakeTheSpanAndAClickOutsideClosesThePopupUnsaved) {
  ASSERT_NO_FATAL_FAILURE(OpenTheCameraInPlayback());
  ASSERT_NO_FATAL_FAILURE(OpenTheDownloadDialog());
  const std::string start = session_.probe().Text("BtnChooseTimeBegin").value_or("");
  ASSERT_EQ(start, "00:00:00");
  // The camera's row double-clicked once: its press asks the play token
  // ahead, its activation plays; one play, which the dialog downloads from.
  EXPECT_EQ(LoggedLines(kExportPlayRequest), 1u) << "plays started by one double click";

  // The start's pop-up shows 00:00:00; "014030" typed after a click into
  // the hour.
  ASSERT_NO_FATAL_FAILURE(OpenTheTimePopup("BtnChooseTimeBegin"));
  ASSERT_NO_FATAL_FAILURE(TypeOver("EditHour", {{"0", "EditHour", "0"},
                                                {"1", "EditHour", "01"},
                                                {"4", "EditMinute", "4"},
                                                {"0", "EditMinute", "40"},
                                                {"3", "EditSecond", "3"},
                                                {"0", "EditSecond", "30"}}));
  session_.SaveScreen("start-typed");

  // The end's button pressed while the start's pop-up is open: that one
  // closes without sending its time, the end's opens alone.
  ASSERT_NO_FATAL_FAILURE(OpenTheTimePopup("BtnChooseTimeEnd"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return ShownTimePopups().size() == 1; }, kTimeEntryStepMs))
      << ShownTimePopups().size() << " time pop-ups shown";
  EXPECT_EQ(session_.probe().Text("BtnChooseTimeBegin").value_or(""), start) << "the closed pop-up sent its time";
  session_.SaveScreen("end-popup");

  // The end's minute clicked into and typed over, Return saves.
  ASSERT_NO_FATAL_FAILURE(TypeOver("EditMinute", {{"4", "EditMinute", "4"}, {"5", "EditMinute", "45"}}));
  ASSERT_TRUE(session_.screen().Key("Return"));
  EXPECT_TRUE(ButtonShows("BtnChooseTimeEnd", "23:45:59"))
      << "the end shows " << session_.probe().Text("BtnChooseTimeEnd").value_or("");

  // The start typed again and saved with its button.
  ASSERT_NO_FATAL_FAILURE(OpenTheTimePopup("BtnChooseTimeBegin"));
  ASSERT_NO_FATAL_FAILURE(TypeOver("EditHour", {{"0", "EditHour", "0"},
                                                {"1", "EditHour", "01"},
                                                {"4", "EditMinute", "4"},
                                                {"0", "EditMinute", "40"}}));
  ASSERT_TRUE(session_.Click("BtnSave"));
  EXPECT_TRUE(ButtonShows("BtnChooseTimeBegin", "01:40:00"))
      << "the start shows " << session_.probe().Text("BtnChooseTimeBegin").value_or("");
  EXPECT_TRUE(realapp::WaitUntil([&] { return ShownTimePopups().empty(); }, kTimeEntryStepMs))
      << "the pop-up closes on save";
  session_.SaveScreen("span-saved");
}

}  // namespace
