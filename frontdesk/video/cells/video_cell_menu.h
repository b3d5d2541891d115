#pragma once
// What the context menu of a live cell offers, from what is known about the
// cell at the moment of the right click.
#include <cstdint>
#include <string>
#include <vector>

struct CellMenuFacts {
  int32_t playState = 0;  // the cell's play-window state (1 live)
  bool virtualDevice = false;
  bool paused = false;
  bool muted = false;
  bool rightRecord = false;   // user right 14
  bool positionKnown = false; // the record's first-picture position is set
  bool thisRecords = false;
  bool anotherRecords = false;
  bool experience = false;    // the login's experience flag
  bool eventSwitch = false;   // authority switch 4 on and the company kind is not 1
  bool gb28181 = false;
  int32_t rate = 0;
  bool fullScreen = false;    // either of the controller's full-screen flags
  bool windowScale = false;   // the controller's window-scale flag
  int32_t keptRatio = 0;      // the device's kept window ratio
  int32_t monitorCount = 1;
};

struct CellMenuItem {
  std::string name;  // the item's control name ("menu_full" ...)
  std::string textKey;
  bool subMenu = false;  // the multi-screen sub-menu (items added from the monitor list)
};

std::vector<CellMenuItem> LiveCellMenuItems(const CellMenuFacts& facts);
