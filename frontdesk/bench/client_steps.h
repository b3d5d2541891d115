#pragma once
// What the client benchmark does in the real client as a user does it,
// through X events: the main window maximised, the live grid's split
// picked, cameras opened from the device tree (a double click on a
// channel row each, or a group's "open all" menu item) and closed by the
// live page's "turn off all" button; and what it reads back: the pictures
// each window was given (the probe's counts) and what the screen shows.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "realapp_harness.h"

namespace clientbench {

// A window's pictures decoded and presented at one reading.
using PictureReading = std::map<uint32_t, realapp::PictureCount>;
PictureReading ReadPictures(realapp::Session& session);

// Moves every thread of the process to `cores` (a later thread follows the
// thread that makes it); false when a thread could not be moved.
bool MoveToCores(pid_t pid, const std::vector<int>& cores);

// Why the last step failed, with the screen saved, for the bench's error.
std::string Failure(realapp::Session& session, const std::string& why);

// Clicks the maximise button and waits until the main window covers the
// screen's width; false when it did not.
bool Maximise(realapp::Session& session);

// Opens the device tree along `path` (the chain's group, a region, a city)
// and lists the channels of each of `stores` (in tree order) by a double
// click on its row; false (with `problem`) when a row did not show.
bool ShowChannelRows(realapp::Session& session, const std::vector<std::string>& path,
                     const std::vector<std::string>& stores, std::string* problem);

// A channel row of the device tree named by what stays true while the tree
// scrolls: the store whose row stands above it (the start of that row's
// text, "Harbour City Store 1" of "Harbour City Store 1   11/12") and its
// place among that store's channel rows, from 0. The tree recycles the
// controls of its rows (a row scrolled above its top is hidden and moved
// below as a spare), so a row's index among the controls names another row
// once the tree has scrolled; and several channels of a store share a
// label.
struct ChannelRowKey {
  std::string store;
  size_t place = 0;
  auto operator<=>(const ChannelRowKey&) const = default;
};
// The channel rows of `stores` (listed in tree order), in tree order, read
// while the wheel scrolls the tree through from its top; the tree is left
// at its top.
std::vector<ChannelRowKey> ChannelRowKeys(realapp::Session& session, const std::vector<std::string>& stores);
// The channel row of that key among the rows the tree holds now, without
// scrolling (nullopt when its store's row is not among them).
std::optional<realapp::Control> ChannelRowNow(realapp::Session& session, const ChannelRowKey& key);
// The mark left of a channel row: green while its camera is online, grey
// when not, neither where the tree does not draw the row.
enum class Mark { kOnline, kOffline, kHidden };
Mark MarkOf(realapp::Session& session, const realapp::Control& row);
// Scrolls the tree by the mouse wheel until the row of that key shows
// whole with its mark, below its store's row (`stores` as for
// ChannelRowKeys tell which way a store out of sight lies); the row as
// shown then (nullopt when there is no such row, or the tree cannot scroll
// it into sight).
std::optional<realapp::Control> ScrollToChannelRow(realapp::Session& session, const ChannelRowKey& key,
                                                   const std::vector<std::string>& stores);

// Scrolls the tree by the wheel until the group or store row whose text
// starts with `group` shows (drawn: the tree leaves the bottom of its
// rectangle blank); the row then (nullopt when there is none, or
// the tree cannot scroll it into sight).
std::optional<realapp::Control> ScrollToGroupRow(realapp::Session& session, const std::string& group);
// Folds the store's channels and opens them again by two double clicks on
// its row. After a split is picked the device tree's rows stand off their
// scrolled place, and the wheel no longer reaches its top rows; a store
// folded and opened lays the tree out again. Prompts not of the `usual`
// windows are answered first.
bool RefoldStore(realapp::Session& session, const std::string& store, const std::set<std::string>& usual);
// Waits until the tree's rows stand still (a second).
void WaitForTreeToSettle(realapp::Session& session);
// The classes of the client's windows shown now.
std::set<std::string> ShownWindowClasses(realapp::Session& session);
// Clicks "OK" of each shown window whose class is not one of `usual`
// (the client's prompts, such as the notice that a camera is offline,
// keep their window on top until they are answered); whether there was one.
bool DismissPrompts(realapp::Session& session, const std::set<std::string>& usual);
// Right-clicks the group row of the tree whose text starts with `group`
// (scrolled into sight by the wheel) and picks the menu's "open all" item:
// the time of that pick, the user's open; none when the row or the item did
// not show.
std::optional<std::chrono::steady_clock::time_point> OpenAllOf(realapp::Session& session, const std::string& group);

// How many visible cells of the grid show a picture (many colours) now.
int CellsWithPictures(realapp::Session& session);

// Clicks "turn off all" and waits until no cell shows a picture and no
// window is given pictures any more; a prompt shown meanwhile (any window
// whose class is not one of `usual`) is answered and the click given
// again. False when they went on.
bool TurnOffAll(realapp::Session& session, const std::set<std::string>& usual);
// Waits up to waitMs until none of `windows` (all when empty) is given
// pictures any more; false when they went on.
bool PicturesStandStill(realapp::Session& session, const std::vector<uint32_t>& windows, int waitMs);

}  // namespace clientbench
