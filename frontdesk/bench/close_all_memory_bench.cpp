// The live page's "close all" lets the memory of its cells go: the real
// client (bin/vexor under an X server of its own, against the simulator's
// demonstration world) opens the live cells of a group from its "open
// all" menu item (the Harbour City stores: their online channels, at least
// sixteen), waits for their pictures, closes them all with the stop-all
// button, and does so twenty times. Its resident memory
// after the last close, less the memory before the first open, is printed
// as a ratio to a 50 MB target. Run by scripts/bench; never a test.
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "realapp_harness.h"

namespace {

constexpr int kRounds = 20;
constexpr int kLeastCells = 16;
constexpr double kTargetMiB = 50.0;
constexpr int kSignInWaitMs = 60000;
constexpr int kPicturesWaitMs = 90000;
constexpr char kChainGroup[] = "Demo Fresh Markets";
constexpr char kRegion[] = "East region";
constexpr char kGroup[] = "Harbour City";

// The resident memory of a process in MiB, from /proc (0 when unreadable).
double ResidentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

bool Fail(realapp::Session& session, const std::string& why) {
  const std::string output = session.client().Output();
  std::fprintf(stderr, "close-all bench: %s (screen: %s; the client %s)\n%s\n", why.c_str(),
               session.SaveScreen("close-all-bench").c_str(), session.client().Running() ? "runs" : "has ended",
               output.substr(output.size() > 4000 ? output.size() - 4000 : 0).c_str());
  return false;
}

// The region's row of the device tree, the chain's group opened first.
std::optional<realapp::Control> RegionRow(realapp::Session& session) {
  if (!realapp::WaitUntil([&] { return session.probe().FindText(kRegion).has_value(); }, 1000)) {
    std::optional<realapp::Control> group;
    realapp::WaitUntil(
        [&] {
          for (const realapp::Control& control : session.probe().Controls("CMainWnd")) {
            if (control.visible && control.text.rfind(kChainGroup, 0) == 0) group = control;
          }
          return group.has_value();
        },
        30000);
    if (!group) return std::nullopt;
    session.screen().Click(group->rect.CentreX(), group->rect.CentreY());
  }
  std::optional<realapp::Control> row;
  realapp::WaitUntil(
      [&] {
        row = session.probe().FindText(kRegion);
        return row && row->visible;
      },
      10000);
  return row;
}

// The group's row below the region (a store's row starts with the same
// words, so the exact text is looked for).
std::optional<realapp::Control> GroupRow(realapp::Session& session, const realapp::Control& region) {
  std::optional<realapp::Control> row;
  const auto find = [&] {
    for (const realapp::Control& control : session.probe().Controls("CMainWnd")) {
      const bool named = control.text.rfind(kGroup, 0) == 0 && control.text.find("Store") == std::string::npos;
      if (control.visible && named && control.rect.top > region.rect.top) row = control;
    }
    return row.has_value();
  };
  if (find()) return row;
  session.screen().Click(region.rect.CentreX(), region.rect.CentreY());
  realapp::WaitUntil(find, 10000);
  return row;
}

// How many cells of the grid show a picture (many colours) now.
int CellsWithPictures(realapp::Session& session) {
  int pictures = 0;
  for (const realapp::Control& cell : session.VideoCells()) {
    if (cell.visible && cell.rect.Width() > 40 && session.screen().Grab(cell.rect.Inset(3)).DistinctColours() > 200)
      ++pictures;
  }
  return pictures;
}

bool OpenAll(realapp::Session& session, const realapp::Control& group) {
  return realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> item = session.probe().Find("MenuOpenPlayer");
        if (item && item->visible) return session.Click("MenuOpenPlayer");
        session.screen().Click(group.rect.CentreX(), group.rect.CentreY(), 3);
        return false;
      },
      30000);
}

// Waits until at least kLeastCells cells show pictures and their number
// holds for two seconds; that number, 0 when it never came.
int OpenedCells(realapp::Session& session) {
  int shown = 0;
  int steady = 0;
  realapp::WaitUntil(
      [&] {
        const int now = CellsWithPictures(session);
        steady = now == shown ? steady + 1 : 0;
        shown = now;
        return shown >= kLeastCells && steady >= 8;
      },
      kPicturesWaitMs);
  return shown >= kLeastCells ? shown : 0;
}

bool Run() {
  realapp::Session session;
  std::string error;
  if (!session.Start({}, &error)) return std::fprintf(stderr, "close-all bench: %s\n", error.c_str()), false;
  if (!session.WaitForWindow("CMainWnd", kSignInWaitMs)) return Fail(session, "no main window");
  if (!session.WaitForControl("VideoWnd0")) return Fail(session, "no live grid");
  const std::optional<realapp::Control> region = RegionRow(session);
  if (!region) return Fail(session, "no region row in the device tree");
  const std::optional<realapp::Control> group = GroupRow(session, *region);
  if (!group) return Fail(session, "no group row below the region");
  const pid_t pid = session.client().Pid();
  const double before = ResidentMiB(pid);
  double open = 0;
  double closed = 0;
  int cells = 0;
  for (int round = 1; round <= kRounds; ++round) {
    if (!OpenAll(session, *group)) return Fail(session, "the group's menu shows no open-all item");
    cells = OpenedCells(session);
    if (cells == 0) return Fail(session, "only " + std::to_string(CellsWithPictures(session)) + " cells show pictures");
    open = ResidentMiB(pid);
    if (!session.Click("BtnStopAll")) return Fail(session, "no stop-all button");
    if (!realapp::WaitUntil([&] { return CellsWithPictures(session) == 0; }, 30000)) {
      return Fail(session, std::to_string(CellsWithPictures(session)) + " cells still show pictures after the stop");
    }
    // The players end on their own threads after the cells went empty, and
    // the client gives their memory back over the ten seconds after the
    // close.
    realapp::WaitUntil([] { return false; }, 12000);
    closed = ResidentMiB(pid);
    std::printf("round %2d: %7.1f MiB with %d cells, %7.1f MiB after closing them\n", round, open, cells, closed);
    std::fflush(stdout);
  }
  const double growth = closed - before;
  std::printf("close-all memory: %.1f MiB before the first open, %.1f MiB after the last close\n", before, closed);
  std::printf("close-all memory growth over %d rounds of %d cells: %.1f MiB, ratio %.2f to the %.0f MiB target\n",
              kRounds, cells, growth, growth / kTargetMiB, kTargetMiB);
  return true;
}

}  // namespace

int main() { return Run() ? 0 : 1; }
