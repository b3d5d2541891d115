#include "client_steps.h"

#include <dirent.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>

namespace clientbench {

namespace {

constexpr int kMenuWaitMs = 30000;
constexpr int kRowsWaitMs = 10000;
constexpr int kTurnOffWaitMs = 30000;
// A window counts as given no more pictures once its count stood still
// this long.
constexpr int kStillMs = 1500;
// A cell shows a picture when it holds this many colours (an empty cell
// holds a flat fill and its caption).
constexpr size_t kPictureColours = 200;
// The names of the device tree's rows: a channel's, and a group's or a
// store's.
constexpr char kChannelRow[] = "employee";
constexpr char kGroupRow[] = "GroupName";
// Wheel notches a search of the tree's rows scrolls at most.
constexpr int kMostNotches = 80;

}  // namespace

PictureReading ReadPictures(realapp::Session& session) {
  PictureReading reading;
  for (const realapp::PictureCount& count : session.probe().Pictures()) reading[count.window] = count;
  return reading;
}

bool MoveToCores(pid_t pid, const std::vector<int>& cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int core : cores) CPU_SET(core, &set);
  DIR* tasks = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (tasks == nullptr) return false;
  bool moved = true;
  while (const dirent* entry = readdir(tasks)) {
    const pid_t task = static_cast<pid_t>(std::atoi(entry->d_name));
    if (task > 0 && sched_setaffinity(task, sizeof set, &set) != 0) moved = false;
  }
  closedir(tasks);
  return moved;
}

std::string Failure(realapp::Session& session, const std::string& why) {
  const std::string output = session.client().Output();
  return why + " (screen: " + session.SaveScreen("client-bench") + "; the client " +
         (session.client().Running() ? "runs" : "has ended") + ")\n" +
         output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
}

bool Maximise(realapp::Session& session) {
  const auto covers = [&] {
    const std::optional<realapp::Control> main = session.probe().Window("CMainWnd");
    return main && main->rect.Width() >= session.screen().Width();
  };
  if (covers()) return true;
  return session.Click("BtnMax") && realapp::WaitUntil(covers, 10000);
}

bool ShowChannelRows(realapp::Session& session, const std::vector<std::string>& path,
                     const std::vector<std::string>& stores, std::string* problem) {
  std::vector<std::string> toStore = path;
  toStore.push_back(stores.front());
  if (!session.OpenTreePath(toStore)) {
    *problem = session.Problem();
    return false;
  }
  for (const std::string& store : stores) {
    if (!session.DoubleClickText(store, kRowsWaitMs)) {
      *problem = "the row of " + store + " did not show";
      return false;
    }
  }
  return true;
}

namespace {

// Where the device tree shows its rows on the screen.
std::optional<realapp::Rect> TreeArea(realapp::Session& session) {
  const std::optional<realapp::Control> tree = session.probe().Find("GroupDeviceList");
  if (!tree || !tree->visible) return std::nullopt;
  return tree->rect;
}

bool Inside(const realapp::Rect& row, const realapp::Rect& area) {
  return !row.Empty() && row.top >= area.top && row.bottom <= area.bottom;
}

// The tree's rows of one kind (kChannelRow, kGroupRow) shown whole.
std::vector<realapp::Control> RowsShown(realapp::Session& session, const realapp::Rect& area, const char* kind) {
  std::vector<realapp::Control> rows;
  for (const realapp::Control& control : session.probe().Controls("CMainWnd")) {
    if (control.visible && control.name == kind && Inside(control.rect, area)) rows.push_back(control);
  }
  std::sort(rows.begin(), rows.end(), [](const realapp::Control& a, const realapp::Control& b) {
    return a.rect.top < b.rect.top;
  });
  return rows;
}

// The mark left of a channel's name is green while its camera is online
// (grey when not).
bool MarkedOnline(realapp::Session& session, const realapp::Control& row) {
  const realapp::Image mark =
      session.screen().Grab(realapp::Rect{row.rect.left, row.rect.top + 8, row.rect.left + 24, row.rect.bottom - 8});
  for (uint32_t pixel : mark.pixels) {
    const int red = static_cast<int>((pixel >> 16) & 0xFF), green = static_cast<int>((pixel >> 8) & 0xFF);
    if (green > red + 80) return true;
  }
  return false;
}

// One notch of the wheel over the tree (4 up, 5 down), and a moment for
// the tree to draw.
void Wheel(realapp::Session& session, const realapp::Rect& area, int button) {
  session.screen().Move(area.CentreX(), area.CentreY());
  session.screen().Press(button);
  session.screen().Release(button);
  realapp::WaitUntil([] { return false; }, 150);
}

}  // namespace

std::vector<realapp::Control> OnlineChannelRows(realapp::Session& session, size_t wanted) {
  const std::optional<realapp::Rect> area = TreeArea(session);
  std::vector<realapp::Control> online;
  if (!area) return online;
  for (int notch = 0; notch <= kMostNotches; ++notch) {
    online.clear();
    for (const realapp::Control& row : RowsShown(session, *area, kChannelRow)) {
      if (MarkedOnline(session, row)) online.push_back(row);
    }
    if (online.size() >= wanted) {
      online.resize(wanted);
      return online;
    }
    Wheel(session, *area, 5);
  }
  return online;
}

bool OpenAllOf(realapp::Session& session, const std::string& group) {
  const std::optional<realapp::Rect> area = TreeArea(session);
  if (!area) return false;
  std::optional<realapp::Control> row;
  for (int notch = 0; notch <= kMostNotches && !row; ++notch) {
    for (const realapp::Control& shown : RowsShown(session, *area, kGroupRow)) {
      if (shown.text.rfind(group, 0) == 0) row = shown;
    }
    if (!row) Wheel(session, *area, 4);
  }
  if (!row) return false;
  return realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> item = session.probe().Find("MenuOpenPlayer");
        if (item && item->visible) return session.Click("MenuOpenPlayer");
        session.screen().Click(row->rect.CentreX(), row->rect.CentreY(), 3);
        return false;
      },
      kMenuWaitMs);
}

int CellsWithPictures(realapp::Session& session) {
  int pictures = 0;
  for (const realapp::Control& cell : session.VideoCells()) {
    if (cell.visible && cell.rect.Width() > 40 &&
        session.screen().Grab(cell.rect.Inset(3)).DistinctColours() > kPictureColours) {
      ++pictures;
    }
  }
  return pictures;
}

bool TurnOffAll(realapp::Session& session) {
  if (!session.Click("BtnStopAll")) return false;
  if (!realapp::WaitUntil([&] { return CellsWithPictures(session) == 0; }, kTurnOffWaitMs)) return false;
  PictureReading last = ReadPictures(session);
  int stillFor = 0;
  constexpr int kPollMs = 250;
  return realapp::WaitUntil(
      [&] {
        realapp::WaitUntil([] { return false; }, kPollMs);
        PictureReading now = ReadPictures(session);
        bool still = now.size() == last.size();
        for (const auto& [window, count] : now) {
          const auto before = last.find(window);
          still = still && before != last.end() && before->second.presented == count.presented &&
                  before->second.decoded == count.decoded;
        }
        stillFor = still ? stillFor + kPollMs : 0;
        last = std::move(now);
        return stillFor >= kStillMs;
      },
      kTurnOffWaitMs);
}

}  // namespace clientbench
