#pragma once

#include <cstdint>

// The play-state codes a video cell is shown with: the live page, the
// shared cell base, the playback cell and every dialog that holds a cell
// give them, and the cell keeps the last one. The numbers are fixed: the
// player module's notifications map onto them one to one.
enum CellPlayState : int32_t {
  kCellClosedQuiet = 0,     // closed without a message: the tip is hidden
  kCellChecking = 1,        // the device's details are being checked
  kCellClosed = 2,          // closed: "has closed" with the device name
  kCellLoading = 3,         // a live stream was opened and is loading
  kCellTimedOut = 4,        // closed after a connection time-out
  kCellReplaced = 5,        // another stream replaced this one's request
  kCellReplayLoading = 6,   // a playback stream was opened and is loading
  kCellStreamStarting = 7,  // the player took the stream: names the cell
  kCellStreamShown = 8,     // the first picture is shown: loading ends
  kCellPlayInfo = 9,        // play information (or its failure) arrived
  kCellViewLimit = 10,      // the store's viewing limit is reached
  // The playback cell's own codes.
  kReplayQuerying = 11,  // the cell's record lists are being asked for
  kReplayReady = 12,     // records are listed at the cell's time
  kReplayNoRecord = 13,  // no record at the cell's time
  // A live cell waiting for its service: its stream reconnecting or its
  // play token asked again.
  kCellWaiting = 14,
};

// The code a cell shows for a play failure of the given kind: 1 a
// connection time-out, 2 a close without a message, 3 the store's viewing
// limit, any other kind a close.
constexpr CellPlayState PlayFailureState(intptr_t kind) {
  switch (kind) {
    case 1: return kCellTimedOut;
    case 2: return kCellClosedQuiet;
    case 3: return kCellViewLimit;
    default: return kCellClosed;
  }
}
