#pragma once
// The address-change watcher: a thread that waits for changes of the
// machine's network addresses and then refreshes the session through the
// login module's keep-alive. Every start runs a new watcher whose handle
// becomes the recorded one; all watchers are stopped and joined when the
// process exits.
#include <cstdint>

// Starts a watcher; its handle (non-zero), or 0 when no thread could start.
int StartAddrChangeWatcher();

// Cancels the watcher's wait and joins its thread; false when no watcher
// has that handle. The record of the latest watcher is cleared when it was
// that one.
bool StopAddrChangeWatcher(int handle);

struct AddrChangeRecord {
  int handle = 0;
  uint32_t threadId = 0;
};
// The handle and thread id of the latest watcher.
AddrChangeRecord LatestAddrChangeWatcher();
// Number of watchers running (tests).
int RunningAddrChangeWatchers();
