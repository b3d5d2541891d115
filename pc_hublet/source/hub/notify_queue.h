#pragma once
// The queue between the threads that report results and the GUI thread.
// OnHubNotify copies, appends and posts one drain message per burst; the
// drain runs the events that wait when it begins, oldest first, each taken
// off the queue alone and run with no lock held. While events wait behind
// the one that runs, a drain message waits for them too, so a handler that
// runs a message loop of its own (a modal dialog) does not hold them back.
#include <cstdint>

#include "hub/payload_copy.h"

struct HubEvent {
  int32_t id = 0;
  PayloadCopy data;
  PayloadCopy extra;
};

extern "C" {
// The notify callback of the web-API client, the record client and the
// player module; callable on any thread; always 0. The caller keeps its
// records, which may go as soon as the call returns.
int OnHubNotify(int id, void* data, void* extra, int dataSize, int extraSize);
}

// Runs every queued event on every registered module (message 2976).
void DrainNotifyQueue();
// Drops every queued event with its copies (the Logout export).
void DiscardNotifyQueue();
// Posts a drain when events wait; used once the driver window exists.
void PostDrainIfPending();
