#pragma once
// Steps of the device tree that several real-program tests share.
#include <json/json.h>

#include <ctime>
#include <string>

#include "realapp_harness.h"

namespace realapp {

// Requests of the sign-in to the simulator's base service: the pages of
// the stores' channels, and the organisation of groups and stores that
// the device tree (and every list of cameras built on it) places them in.
inline constexpr int kSignInService = 14;
inline constexpr char kChannelPagePath[] = "/FastDevice/flash_channel_list";
inline constexpr char kStoreGroupsPath[] = "/store/flash_user_groups";

// Starts the client at its login dialog (the update offer cancelled), puts
// `fault` (a fault of the simulator's control endpoint, its route left out)
// on the sign-in's GET requests of `path` and signs in through the dialog;
// false, with the step in `problem`, when the main window did not come.
bool SignInWithFault(Session& session, const char* path, Json::Value fault, std::string* problem);

// Opens a store of the demonstration world in the device tree as a user
// does: the chain's group row (when the regions do not show yet), then the
// region and the city by a click each, and the store by a double click,
// which lists its channels. False, with the step in `problem`, when a row
// did not show.
bool OpenDemoStore(Session& session, const char* region, const char* city, const char* store, std::string* problem);

// OpenDemoStore, then a double click on the store's first channel row
// starting with `channel`, which plays it in the selected cell.
bool OpenDemoCamera(Session& session, const char* region, const char* city, const char* store, const char* channel,
                    std::string* problem);

// The first store's "Entrance" camera (East region, Harbour City, Harbour
// City Store 1) played in the first cell as a user plays it: the cell
// clicked, then OpenDemoCamera; true once the cell's picture moves.
bool PlayDemoEntranceInFirstCell(Session& session, std::string* problem);

// The playback tab shown and the same camera opened into its first cell
// (ReplayWnd1) as a user opens it; true once the cell shows its picture.
bool PlayDemoEntranceInFirstReplayCell(Session& session, std::string* problem);

// The playback calendar row shows the month of `day` (the month arrow
// when it is the month before today's) and its day button is clicked.
// False, with the step in `problem`, when a button was not shown.
bool PickReplayDay(Session& session, const std::tm& day, std::string* problem);

// The playback calendar's control that shows yesterday: its day button, or
// on the first of a month the month arrow, which keeps the day.
std::string YesterdayControl();

// Right-clicks the cell control `cell`, again each 10 s its context menu
// does not show the item, then clicks the item; false when it did not
// show in 30 s.
bool PickFromCellMenu(Session& session, const std::string& cell, const std::string& item);

// Opens the tours tab (again while the device tree has not loaded, when a
// click on it does nothing) and starts a tour from the menu of the tour
// group `group`: its row right-clicked and the menu's item `item` clicked
// (the menu opened again when it closed before the pick). False, with the
// step in `problem`, when the group or the item did not show.
bool StartTourFromGroupMenu(Session& session, const char* group, const char* item, std::string* problem);

}  // namespace realapp
