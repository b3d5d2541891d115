/*
 * Drives the client through user-level steps such as signing in with a fault planted, opening a
 * store or camera in the device tree, picking a playback day and starting a tour. The steps build
 * on each other: playing a camera opens it through the store step, which first expands the tree
 * path. State lives in the caller's session, so a step starts from whatever the client shows at
 * that moment. Steps that take a problem string stop at the first failure and leave the rest of
 * the sequence undone.
 */
#include "realapp_tree.h"

#include <ctime>
#include <optional>

namespace realapp {

namespace {

// Returns false so that a caller can report and fail in one return statement. A null `problem` is
// accepted, and on success the caller's string is left as it was.
bool TreeStepFailed(const std::string& step, std::string* problem) {
  if (problem) *problem = step;
  return false;
}

}  // namespace

bool SignInWithFault(Session& session, const char* path, Json::Value fault, std::string* problem) {
  constexpr int kSignInWaitMs = 60000;
  Session::Options options;
  // Holds the client at its login dialog, so that the fault is in place before the first sign-in
  // request goes out.
  options.signIn = false;
  std::string error;
  if (!session.Start(options, &error)) return TreeStepFailed("the start: " + error, problem);
  if (!session.WaitForWindow("CLoginDlg", kSignInWaitMs)) return TreeStepFailed("the login dialog", problem);
  if (!session.DismissUpdateOffer()) return TreeStepFailed("the update offer cancelled", problem);
  // `fault` is a copy, so these keys replace any the caller set without changing the caller's
  // value.
  fault["service"] = kSignInService;
  fault["method"] = "GET";
  fault["path"] = path;
  if (!session.sim().Command("/fault", fault)) return TreeStepFailed(std::string("the fault on ") + path, problem);
  if (!session.SubmitLogin(session.sim().Account(), session.sim().Password())) {
    return TreeStepFailed(session.Problem(), problem);
  }
  if (!session.WaitForWindow("CMainWnd", kSignInWaitMs)) return TreeStepFailed("the main window", problem);
  return true;
}

bool OpenDemoStore(Session& session, const char* region, const char* city, const char* store, std::string* problem) {
  if (!session.OpenTreePath({"All stores", region, city, store})) {
    return TreeStepFailed(session.Problem(), problem);
  }
  if (!session.DoubleClickText(store)) return TreeStepFailed("the store's row", problem);
  return true;
}

bool OpenDemoCamera(Session& session, const char* region, const char* city, const char* store, const char* channel,
                    std::string* problem) {
  if (!OpenDemoStore(session, region, city, store, problem)) return false;
  if (!session.DoubleClickText(channel)) return TreeStepFailed("the store's channels open below it", problem);
  return true;
}

bool PlayDemoEntranceInFirstCell(Session& session, std::string* problem) {
  // The click selects the cell first, because the camera opened next plays in the selected one.
  if (!session.Click("VideoWnd0")) return TreeStepFailed("the first cell", problem);
  if (!OpenDemoCamera(session, "East region", "Harbour City", "Harbour City Store 1", "Entrance[", problem)) return false;
  const Rect cell = session.probe().Find("VideoWnd0").value_or(Control{}).rect.Inset(4);
  if (!WaitUntil([&] { return session.screen().Moves(cell, 1500); }, 30000)) {
    return TreeStepFailed("the camera's picture moving in the cell", problem);
  }
  return true;
}

bool PlayDemoEntranceInFirstReplayCell(Session& session, std::string* problem) {
  if (!session.Click("BtnRecordReplay") || !session.WaitForControl("ReplayWnd1")) {
    return TreeStepFailed("the playback page", problem);
  }
  const Rect cell = session.probe().Find("ReplayWnd1").value_or(Control{}).rect.Inset(4);
  // Grabbed before the camera opens, as the baseline that the later pictures are compared with.
  const Image empty = session.screen().Grab(cell);
  if (!OpenDemoCamera(session, "East region", "Harbour City", "Harbour City Store 1", "Entrance[", problem)) return false;
  const bool shown = WaitUntil(
      [&] {
        const Image picture = session.screen().Grab(cell);
        // Both conditions are needed: a plain fill can change over a quarter of the pixels yet has
        // few colours. For a 400 by 300 area, more than 30000 of the 120000 pixels must differ.
        return picture.DiffersFrom(empty) > picture.pixels.size() / 4 && picture.DistinctColours() > 100;
      },
      30000);
  return shown || TreeStepFailed("the camera's picture in the playback cell", problem);
}

bool PickFromCellMenu(Session& session, const std::string& cell, const std::string& item) {
  const Rect area = session.probe().Find(cell).value_or(Control{}).rect;
  const auto shown = [&] { return session.probe().Find(item).value_or(Control{}).visible; };
  // A menu slow to show on a loaded machine is waited for: another right
  // click meanwhile opens a second menu over the first, which takes the
  // click meant for the first's item.
  const auto rightClick = [&] { session.screen().Click(area.CentreX(), area.CentreY(), 3); };
  return RepeatUntil(rightClick, shown, 30000, 10000) && session.Click(item);
}

bool PickReplayDay(Session& session, const std::tm& day, std::string* problem) {
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  // Only the month number is compared and the arrow is clicked once, so `day` must lie in the
  // current month or the one before. With today 1 January, 31 December gives 11 against 0, one
  // click, then BtnReDay31.
  if (day.tm_mon != today.tm_mon && !session.Click("BtnReMonthLeft")) return TreeStepFailed("the month before", problem);
  const std::string button = "BtnReDay" + std::to_string(day.tm_mday);
  if (!session.WaitForControl(button, 5000) || !session.Click(button)) return TreeStepFailed(button, problem);
  return true;
}

std::string YesterdayControl() {
  const time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  return today.tm_mday > 1 ? "BtnReDay" + std::to_string(today.tm_mday - 1) : std::string("BtnReMonthLeft");
}

bool StartTourFromGroupMenu(Session& session, const char* group, const char* item, std::string* problem) {
  std::optional<Control> row;
  // Besides answering, this refreshes `row`, whose rectangle the right click below uses.
  const auto listed = [&] {
    row = session.probe().FindText(group);
    return row && row->visible && !row->rect.Empty();
  };
  for (int attempt = 0; attempt < 3 && !listed(); ++attempt) {
    if (!session.Click("BtnPollList")) return TreeStepFailed("the tours tab", problem);
    WaitUntil(listed, 10000);
  }
  // Asked once more because the loop can also end with its attempts used up.
  if (!listed()) return TreeStepFailed(std::string("the tour group ") + group, problem);
  for (int attempt = 0; attempt < 3; ++attempt) {
    session.screen().Click(row->rect.left + 20, row->rect.CentreY(), 3);
    const bool shown = WaitUntil(
        [&] {
          const std::optional<Control> entry = session.probe().Find(item);
          return entry && entry->visible;
        },
        5000);
    // A failed click on the item uses up one attempt instead of ending the step, and the next
    // right click opens the menu anew.
    if (shown && session.Click(item)) return true;
  }
  return TreeStepFailed(std::string("the group's menu item ") + item, problem);
}

}  // namespace realapp
