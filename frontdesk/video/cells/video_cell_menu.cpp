/*
 * Turns a set of facts about a cell into an ordered list of menu items, reading nothing but its
 * argument. A cell whose state is not 1 gets at most the create-event item, and the push order is
 * the order on screen.
 */
#include "video/cells/video_cell_menu.h"

std::vector<CellMenuItem> LiveCellMenuItems(const CellMenuFacts& facts) {
  std::vector<CellMenuItem> items;
  auto add = [&](const char* name, const char* key, bool subMenu = false) { items.push_back({name, key, subMenu}); };
  const bool createEvent = !facts.experience && facts.eventSwitch;
  if (facts.playState != 1) {
    if (createEvent) add("menu_create_event", "STRING_CREATE_EVENT_VDP");
    return items;
  }
  if (!facts.virtualDevice) {
    add("menu_play_pause", facts.paused ? "STRING_PLAY_VDP" : "STRING_PAUSE_VDP");
    add("menu_change_sound", facts.muted ? "STRING_OPEN_VOLUMN_VDP" : "STRING_SPEAK_VDP");
    // While another window records, neither start nor stop is offered, because the player runs one
    // recording at a time.
    if (facts.rightRecord && facts.positionKnown) {
      if (facts.thisRecords) {
        add("menu_video_record", "STRING_STOP_RECORD_VDP");
      } else if (!facts.anotherRecords) {
        add("menu_video_record", "STRING_RECORD_VDP");
      }
    }
  }
  if (!facts.experience) {
    add("menu_snap_shot", "STRING_SNAPSHOT_VDP");
    if (createEvent) add("menu_create_event", "STRING_CREATE_EVENT_VDP");
  }
  // The text names the quality to switch to: rate 1000 gives the SD entry, other rates the HD one.
  if (!facts.gb28181) add("menu_change_rate", facts.rate == 1000 ? "STRING_SD_PLAY_VDP" : "STRING_HD_PLAY_VDP");
  if (!facts.fullScreen) add("menu_full", "STRING_FULL_SCREEN_VDP");
  if (facts.monitorCount != 1) add("menu_muli_screen", "STRING_MULI_SCREEN_VDP", true);
  if (facts.fullScreen) add("menu_exit_fullscreen", "STRING_EXIT_SCREEN_VDP");
  if (!facts.windowScale) {
    if (facts.keptRatio == 1) {
      add("menu_full_play", "STRING_FULL_SCALE_VDP");
    } else {
      add("menu_actual_play", "STRING_ACTUAL_SCALE_VDP");
    }
  }
  return items;
}
