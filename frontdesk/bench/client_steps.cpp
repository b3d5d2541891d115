#include "client_steps.h"

#include <dirent.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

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
// Wheel notches a search of the tree's rows scrolls at most, a few at a
// time (a notch moves the tree by a fraction of a row).
constexpr int kMostNotches = 400;
constexpr int kNotchesAStep = 4;
constexpr int kWheelUp = 4;
constexpr int kWheelDown = 5;
constexpr int kScrollDrawMs = 120;
constexpr int kUnmovedSteps = 4;
constexpr int kToggleAttempts = 3;
constexpr int kPromptButtonFromRight = 75;
constexpr int kPromptButtonFromBottom = 25;
// The tree lays its rows out again a while after a split is picked.
constexpr int kSettlePollMs = 300;
constexpr int kSettledPolls = 6;
constexpr int kSettleWaitMs = 8000;
constexpr int kToggleWaitMs = 6000;
// An offline camera's mark is grey; the tree's background is white.
constexpr int kMarkGreyAbove = 230;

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
  // The last store first: its row stays where it was while the channels of
  // a store below it open.
  for (auto store = stores.rbegin(); store != stores.rend(); ++store) {
    if (!session.DoubleClickText(*store, kRowsWaitMs)) {
      *problem = "the row of " + *store + " did not show";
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

// Notches of the wheel over the tree, and a moment for the tree to draw.
void Wheel(realapp::Session& session, const realapp::Rect& area, int button, int notches) {
  session.screen().Move(area.CentreX(), area.CentreY());
  for (int notch = 0; notch < notches; ++notch) {
    session.screen().Press(button);
    session.screen().Release(button);
  }
  realapp::WaitUntil([] { return false; }, kScrollDrawMs);
}

// The rows the tree holds now (groups' and channels'), top down. Its spare
// row controls are hidden or have no rectangle, and the controls' order
// starts at the row at its top, whichever that is after a scroll: only the
// rows' places on the screen give the tree's order. The cells' captions
// carry the rows' name too: only what lies in the tree's column counts.
std::vector<realapp::Control> TreeRows(realapp::Session& session, const realapp::Rect& area) {
  std::vector<realapp::Control> rows;
  for (const realapp::Control& control : session.probe().Controls("CMainWnd")) {
    const bool inColumn = control.rect.left >= area.left && control.rect.right <= area.right;
    const bool treeRow = control.name == kChannelRow || control.name == kGroupRow;
    if (treeRow && control.visible && !control.rect.Empty() && inColumn) rows.push_back(control);
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const realapp::Control& a, const realapp::Control& b) { return a.rect.top < b.rect.top; });
  return rows;
}

// Whether the tree holds the same rows at the same places (it did not
// scroll). A channel row's count of people ("Entrance[0 people]") may
// change meanwhile.
bool SameRows(const std::vector<realapp::Control>& a, const std::vector<realapp::Control>& b) {
  const auto label = [](const realapp::Control& row) { return row.text.substr(0, row.text.find('[')); };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const realapp::Control& x, const realapp::Control& y) {
    return x.name == y.name && label(x) == label(y) && x.rect.top == y.rect.top;
  });
}

// Whether the row is the group row whose text starts with `group`.
bool IsGroupRow(const realapp::Control& row, const std::string& group) {
  return row.name == kGroupRow && row.text.rfind(group, 0) == 0;
}

// The row of the store among `rows` (top down), and how many channel rows
// follow it there; nullopt when the store's row is not among them.
struct StoreInRows {
  size_t at = 0;
  size_t channels = 0;
  bool allShown = false;  // a group row follows its channels
};
std::optional<StoreInRows> FindStore(const std::vector<realapp::Control>& rows, const std::string& store) {
  for (size_t at = 0; at < rows.size(); ++at) {
    if (!IsGroupRow(rows[at], store)) continue;
    StoreInRows found{at, 0, false};
    for (size_t next = at + 1; next < rows.size(); ++next) {
      if (rows[next].name == kGroupRow) {
        found.allShown = true;
        break;
      }
      ++found.channels;
    }
    return found;
  }
  return std::nullopt;
}

// What a look at the tree's rows found: the row sought, or the way to
// scroll for it (a row out of sight whose way the rows do not tell is
// looked for up to the tree's top and then down to its bottom), or that
// there is no such row.
enum class Way { kFound, kUp, kDown, kUnknown, kNone };
struct Sighting {
  Way way = Way::kUnknown;
  std::optional<realapp::Control> row;
};
Sighting WayTo(const realapp::Rect& row, const realapp::Rect& area) {
  return {row.top < area.top ? Way::kUp : Way::kDown, std::nullopt};
}

using Look = std::function<Sighting(const std::vector<realapp::Control>& rows, const realapp::Rect& area)>;

// Scrolls the tree by the wheel, a few notches at a time, until `look`
// finds its row; nullopt when it says there is none, or the tree scrolls
// no further its way.
std::optional<realapp::Control> ScrollUntilFound(realapp::Session& session, const Look& look) {
  const std::optional<realapp::Rect> area = TreeArea(session);
  if (!area) return std::nullopt;
  std::vector<realapp::Control> last;
  int unmoved = 0;
  int sweep = kWheelUp;
  for (int step = 0; step <= kMostNotches / kNotchesAStep; ++step) {
    const std::vector<realapp::Control> rows = TreeRows(session, *area);
    const Sighting sighting = look(rows, *area);
    if (sighting.way == Way::kFound) return sighting.row;
    if (sighting.way == Way::kNone) return std::nullopt;
    // A loaded client may draw a scroll late: only steps that never move
    // the rows say that the tree scrolls no further.
    unmoved = SameRows(rows, last) ? unmoved + 1 : 0;
    last = rows;
    if (sighting.way == Way::kUnknown && unmoved >= kUnmovedSteps && sweep == kWheelUp) {
      sweep = kWheelDown;
      unmoved = 0;
    }
    if (unmoved >= kUnmovedSteps) return std::nullopt;
    const int button = sighting.way == Way::kUnknown ? sweep : sighting.way == Way::kUp ? kWheelUp : kWheelDown;
    Wheel(session, *area, button, kNotchesAStep);
  }
  return std::nullopt;
}

// Turns the wheel `button`'s way until the tree scrolls no further, the
// rows seen on the way read by `read`: a search that never finds its row.
void ScrollToEnd(realapp::Session& session, int button,
                 const std::function<void(const std::vector<realapp::Control>&)>& read) {
  const Way way = button == kWheelUp ? Way::kUp : Way::kDown;
  ScrollUntilFound(session, [&](const std::vector<realapp::Control>& rows, const realapp::Rect&) {
    read(rows);
    return Sighting{way, std::nullopt};
  });
}

}  // namespace

Mark MarkOf(realapp::Session& session, const realapp::Control& row) {
  const realapp::Image mark =
      session.screen().Grab(realapp::Rect{row.rect.left, row.rect.top + 8, row.rect.left + 24, row.rect.bottom - 8});
  bool grey = false;
  for (uint32_t pixel : mark.pixels) {
    const int red = static_cast<int>((pixel >> 16) & 0xFF), green = static_cast<int>((pixel >> 8) & 0xFF),
              blue = static_cast<int>(pixel & 0xFF);
    if (green > red + 80) return Mark::kOnline;
    grey = grey || (red == green && green == blue && red < kMarkGreyAbove);
  }
  return grey ? Mark::kOffline : Mark::kHidden;
}

std::vector<ChannelRowKey> ChannelRowKeys(realapp::Session& session, const std::vector<std::string>& stores) {
  std::vector<ChannelRowKey> keys;
  // A store's row and its channels' fit in the tree together: the most
  // channel rows seen below its row are all of them.
  std::map<std::string, size_t> channels;
  const auto count = [&](const std::vector<realapp::Control>& rows) {
    for (const std::string& store : stores) {
      const std::optional<StoreInRows> found = FindStore(rows, store);
      if (found) channels[store] = std::max(channels[store], found->channels);
    }
  };
  const auto ignore = [](const std::vector<realapp::Control>&) {};
  ScrollToEnd(session, kWheelUp, ignore);
  ScrollToEnd(session, kWheelDown, count);
  ScrollToEnd(session, kWheelUp, ignore);
  for (const std::string& store : stores) {
    for (size_t place = 0; place < channels[store]; ++place) keys.push_back(ChannelRowKey{store, place});
  }
  return keys;
}

namespace {

// The key's row among `rows`; kNone when its store shows all its channels
// and fewer than its place, kUnknown when its store's row is not among
// them, otherwise the row seen (kFound, whether in sight or not).
Sighting ChannelRowAmong(const std::vector<realapp::Control>& rows, const ChannelRowKey& key) {
  const std::optional<StoreInRows> store = FindStore(rows, key.store);
  if (!store) return {};
  if (key.place < store->channels) return {Way::kFound, rows[store->at + 1 + key.place]};
  return {store->allShown ? Way::kNone : Way::kDown, std::nullopt};
}

}  // namespace

std::optional<realapp::Control> ChannelRowNow(realapp::Session& session, const ChannelRowKey& key) {
  const std::optional<realapp::Rect> area = TreeArea(session);
  if (!area) return std::nullopt;
  return ChannelRowAmong(TreeRows(session, *area), key).row;
}

std::optional<realapp::Control> ScrollToChannelRow(realapp::Session& session, const ChannelRowKey& key,
                                                   const std::vector<std::string>& stores) {
  const auto storeIndex = [&](const std::string& store) {
    return std::find(stores.begin(), stores.end(), store) - stores.begin();
  };
  return ScrollUntilFound(session, [&](const std::vector<realapp::Control>& rows, const realapp::Rect& area) {
    Sighting sighting = ChannelRowAmong(rows, key);
    if (sighting.way == Way::kFound) {
      // The tree draws its rows only down to some way above the bottom of
      // its rectangle: a row there shows no mark until it is scrolled up.
      const realapp::Control& row = *sighting.row;
      if (Inside(row.rect, area) && MarkOf(session, row) != Mark::kHidden) return sighting;
      return WayTo(row.rect, area);
    }
    if (sighting.way != Way::kUnknown) return sighting;
    // Its store's row is out of sight: another store's row in sight tells
    // which way it lies.
    for (const realapp::Control& row : rows) {
      for (const std::string& store : stores) {
        if (!IsGroupRow(row, store) || store == key.store) continue;
        return Sighting{storeIndex(store) < storeIndex(key.store) ? Way::kDown : Way::kUp, std::nullopt};
      }
    }
    return sighting;
  });
}

std::optional<realapp::Control> ScrollToGroupRow(realapp::Session& session, const std::string& group) {
  return ScrollUntilFound(session, [&](const std::vector<realapp::Control>& rows, const realapp::Rect& area) {
    for (const realapp::Control& row : rows) {
      if (!IsGroupRow(row, group)) continue;
      if (Inside(row.rect, area) && session.screen().Grab(row.rect).DistinctColours() > 1) {
        return Sighting{Way::kFound, row};
      }
      return WayTo(row.rect, area);
    }
    return Sighting{};
  });
}

void WaitForTreeToSettle(realapp::Session& session) {
  const std::optional<realapp::Rect> area = TreeArea(session);
  if (!area) return;
  std::vector<realapp::Control> last;
  int still = 0;
  realapp::WaitUntil(
      [&] {
        std::vector<realapp::Control> rows = TreeRows(session, *area);
        still = SameRows(rows, last) ? still + 1 : 0;
        last = std::move(rows);
        realapp::WaitUntil([] { return false; }, kSettlePollMs);
        return still >= kSettledPolls;
      },
      kSettleWaitMs);
}

// Whether the store's channel rows follow its row in the tree's order (its
// next row is a channel's, not a group's); nullopt when the tree shows no
// such store. The count of rows in sight cannot tell: it changes as the
// folding scrolls the tree.
std::optional<bool> StoreIsOpen(realapp::Session& session, const std::string& store) {
  const std::optional<realapp::Rect> area = TreeArea(session);
  if (!area) return std::nullopt;
  const std::vector<realapp::Control> rows = TreeRows(session, *area);
  const std::optional<StoreInRows> found = FindStore(rows, store);
  if (!found) return std::nullopt;
  return found->channels > 0;
}

bool RefoldStore(realapp::Session& session, const std::string& store, const std::set<std::string>& usual) {
  // Each double click is seen taken by the store's rows folded or open
  // again (a click the client takes while busy is lost, so it is given
  // again).
  const auto toggle = [&](bool open) {
    for (int attempt = 0; attempt < kToggleAttempts; ++attempt) {
      DismissPrompts(session, usual);
      WaitForTreeToSettle(session);
      const std::optional<realapp::Control> row = ScrollToGroupRow(session, store);
      if (!row) return false;
      session.screen().DoubleClick(row->rect.CentreX(), row->rect.CentreY());
      if (realapp::WaitUntil([&] { return StoreIsOpen(session, store) == open; }, kToggleWaitMs)) {
        WaitForTreeToSettle(session);
        return true;
      }
    }
    return false;
  };
  const std::optional<bool> open = StoreIsOpen(session, store);
  if (!open) return false;
  return (!*open || toggle(false)) && toggle(true);
}

bool DismissPrompts(realapp::Session& session, const std::set<std::string>& usual) {
  bool dismissed = false;
  for (const realapp::Control& window : session.probe().Windows()) {
    if (!window.visible || usual.count(window.className) > 0) continue;
    // Its one button, "OK", stands at its bottom right.
    session.screen().Click(window.rect.right - kPromptButtonFromRight, window.rect.bottom - kPromptButtonFromBottom);
    dismissed = true;
  }
  if (dismissed) realapp::WaitUntil([] { return false; }, kToggleWaitMs / 2);
  return dismissed;
}

std::set<std::string> ShownWindowClasses(realapp::Session& session) {
  std::set<std::string> classes;
  for (const realapp::Control& window : session.probe().Windows()) {
    if (window.visible) classes.insert(window.className);
  }
  return classes;
}

std::optional<std::chrono::steady_clock::time_point> OpenAllOf(realapp::Session& session, const std::string& group) {
  const std::optional<realapp::Control> row = ScrollToGroupRow(session, group);
  if (!row) return std::nullopt;
  std::optional<std::chrono::steady_clock::time_point> picked;
  realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> item = session.probe().Find("MenuOpenPlayer");
        if (item && item->visible) {
          const auto at = std::chrono::steady_clock::now();
          if (session.Click("MenuOpenPlayer")) picked = at;
          return picked.has_value();
        }
        session.screen().Click(row->rect.CentreX(), row->rect.CentreY(), 3);
        return false;
      },
      kMenuWaitMs);
  return picked;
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

namespace {

// Whether a window other than `usual` is shown: a prompt that takes the
// clicks given to the main window until it is answered.
bool PromptShown(realapp::Session& session, const std::set<std::string>& usual) {
  for (const realapp::Control& window : session.probe().Windows()) {
    if (window.visible && usual.count(window.className) == 0) return true;
  }
  return false;
}

}  // namespace

bool TurnOffAll(realapp::Session& session, const std::set<std::string>& usual) {
  // A notice the client raises on its own (its processor-load rule's, say)
  // may come between the prompts' dismissal and the click, and take the
  // click: a user closes it and clicks again.
  for (int attempt = 0; attempt < kToggleAttempts; ++attempt) {
    DismissPrompts(session, usual);
    if (!session.Click("BtnStopAll")) return false;
    bool prompted = false;
    const bool answered = realapp::WaitUntil(
        [&] {
          prompted = PromptShown(session, usual);
          return prompted || CellsWithPictures(session) == 0;
        },
        kTurnOffWaitMs);
    if (!answered) return false;
    if (prompted) continue;
    if (PicturesStandStill(session, {}, kTurnOffWaitMs)) return true;
  }
  return false;
}

bool PicturesStandStill(realapp::Session& session, const std::vector<uint32_t>& windows, int waitMs) {
  PictureReading last = ReadPictures(session);
  int stillFor = 0;
  constexpr int kPollMs = 250;
  const auto watched = [&](uint32_t window) {
    return windows.empty() || std::find(windows.begin(), windows.end(), window) != windows.end();
  };
  return realapp::WaitUntil(
      [&] {
        realapp::WaitUntil([] { return false; }, kPollMs);
        PictureReading now = ReadPictures(session);
        bool still = true;
        for (const auto& [window, count] : now) {
          if (!watched(window)) continue;
          const auto before = last.find(window);
          still = still && before != last.end() && before->second.presented == count.presented &&
                  before->second.decoded == count.decoded;
        }
        stillFor = still ? stillFor + kPollMs : 0;
        last = std::move(now);
        return stillFor >= kStillMs;
      },
      waitMs);
}

}  // namespace clientbench
