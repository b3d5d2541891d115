#pragma once
// The base of the client's window tests: TZ fixed, the fixed test font,
// the program's layouts and the English texts, an empty data folder
// (VEXOR_DATA_DIR of the test process), a fresh AppContext and start
// state, the UI driver and the relay window registered with the business
// layer the test links (the fake, or hublet itself end to end). Windows a
// test leaves are destroyed after it, and the picture loaders it started
// are ended with their tasks. Page tests use FrontdeskUiTest (fake_fixture.h),
// which adds the fake and a manual clock.
#include <gtest/gtest.h>
#include <vexor/base/debug_output.h>
#include <vexor/shell/recording_shell.h>
#include <vexor/uidriver/ui_driver.h>

#include <memory>
#include <string>
#include <vector>

class CFrontdeskApp;
namespace playback {
class CReplayScaleUI;
}
namespace DirectUICore {
class CContainerUI;
class CControlUI;
class CSliderUI;
class CPaintManagerUI;
}

class FrontdeskUiBase : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The clock the driver advances (null: real time).
  virtual vexbase::ManualClock* ManualClock() { return nullptr; }

  vexuidriver::UiDriver& ui() { return *driver_; }
  // The recording shell back end installed for the test (pages never reach
  // the desktop).
  vexshell::RecordingShell& shell() { return *shell_; }
  // The data folder of the test process, with its '/'.
  std::string DataFolder() const;
  HWND Relay() const;
  // Clicks or double-clicks the middle of a shown control through its
  // window's mouse messages, as a user does (one control among many of the
  // same name: a list row's cell); false when it has no window or no place.
  bool ClickControl(DirectUICore::CControlUI* control);
  bool DoubleClickControl(DirectUICore::CControlUI* control);
  // Double-clicks a point of a window's client area.
  bool DoubleClickAt(DirectUICore::CPaintManagerUI& manager, POINT point);
  // Double-clicks a shown timeline's middle row at `x`, where a user
  // double-clicks to seek to the time there.
  bool DoubleClickTimelineAt(playback::CReplayScaleUI& timeline, int x);
  // Turns the mouse wheel towards the user (a wider span) over the point
  // `x` of a shown timeline's middle row until the time there lies after
  // `t`, as a user zooms out to reach a later time; false when eight turns
  // do not bring it.
  bool WidenTimelineUntilAfter(playback::CReplayScaleUI& timeline, int x, uint32_t t);
  // Clicks into a shown edit or editable combo, goes to its end (the click
  // put the caret where it landed), erases what it holds with backspaces
  // and types `text` as characters, as a user retypes a field;
  // false when it could not be clicked.
  bool RetypeControl(DirectUICore::CControlUI* control, const std::wstring& text);
  // A key pressed and released in the window of the control a click
  // focused (backspace brings its character, as on a keyboard).
  bool PressKeyIn(DirectUICore::CControlUI* control, UINT virtualKey);
  // Drags a shown horizontal slider's thumb along its track until it
  // stands at `value` and lets it go there, as a user sets a slider (one
  // "valuechanged" at the release); false when no point of the track
  // gives that value.
  bool DragSliderTo(DirectUICore::CSliderUI* slider, int value);
  // Presses the middle of a shown control, moves the mouse `dx` pixels
  // across in `steps` moves with the button held and lets it go there, as
  // a user drags a timeline; false when it has no window or no place.
  bool DragAcross(DirectUICore::CControlUI* control, int dx, int steps = 4);
  // Opens a shown combo's list with a click and clicks its item `index`;
  // false when the list did not open or has no such row.
  bool PickComboItem(DirectUICore::CControlUI* combo, int index);
  // Clicks the first pixel of a shown control that its drawing made
  // unlike its top-left corner, scanning row by row: where a user clicks
  // the link a text shows. False when nothing is drawn in it.
  bool ClickDrawnText(DirectUICore::CControlUI* control);
  // Moves the mouse onto the middle of a shown control (the control under
  // it before gets its leave); false when it has no window or no place.
  bool HoverControl(DirectUICore::CControlUI* control);
  // Moves the mouse to a point of a window's client area.
  bool HoverAt(DirectUICore::CPaintManagerUI& manager, POINT point);
  // Turns the mouse wheel over a shown list's (or other scrolling box's)
  // scroll bar until the control inside it lies wholly within the box or
  // its middle is its own to a click, as a user scrolls to a row outside
  // the shown part; false when the turns do not bring it.
  bool ScrollIntoView(DirectUICore::CControlUI* box, DirectUICore::CControlUI* control);
  // Clicks into a shown field and types the text as characters; false
  // when the click could not be made.
  bool TypeInto(DirectUICore::CControlUI* field, const std::wstring& text);
  // Clicks into a shown field and presses Enter, as a user ends a typed
  // entry; false when the click could not be made.
  bool PressEnterIn(DirectUICore::CControlUI* field);
  // Clears the login dialog's fields (an account remembered by an earlier
  // test may fill them), types the account and password and presses login.
  void SubmitLogin(const std::string& account, const std::string& password);
  // Starts the app, signs in through the login dialog and waits (waitMs at
  // the most, on real time) until the main window is there.
  void StartAndSignIn(CFrontdeskApp& app, const std::string& account, const std::string& password, int waitMs);
  // The device tree's shown row whose name label starts with `name`
  // followed by its counts; null when none shows.
  DirectUICore::CContainerUI* DeviceTreeRow(const std::wstring& name);
  // Opens the device tree's groups of `path` in turn by a click on each
  // one's name once its row shows (waitMs at the most each), as a user
  // walks down to a store; false when a row does not show.
  bool OpenDeviceTreeGroups(const std::vector<std::wstring>& path, int waitMs);
  // Whether the device list page's loader logged that it fetched every
  // channel (the stores it posted before are in the message queue).
  static bool DeviceListLoaderEnded(vexbase::DebugOutputCapture& debug);

  std::unique_ptr<vexuidriver::UiDriver> driver_;
  vexshell::RecordingShell* shell_ = nullptr;
};

// A hidden window that records the business layer's notifications and the
// client's UI messages it receives (2671-5300): a stand-in target for
// pages and dialogs.
class RecordingTarget {
 public:
  struct Received {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
  };
  RecordingTarget();
  ~RecordingTarget();
  HWND hwnd() const { return hwnd_; }
  const std::vector<Received>& received() const { return received_; }
  void Clear() { received_.clear(); }

 private:
  static LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
  std::vector<Received> received_;
};
