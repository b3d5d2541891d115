#pragma once
// Deliveries through the relay window's own queue, for the areas below the
// shell that hold the relay: the relay copies the parameters' first wBytes
// and lBytes bytes and sends `ui` to `target` with the copies when its queue
// reaches it, after the messages already queued. The request goes to the
// relay as WM_UI_RELAY_DELIVER_LATER (a sent message, so the bytes are copied
// before the call returns); the relay names its window here when it is
// created. GUI thread only.
#include <vexor/win32/win_types.h>

#include <cstddef>

struct RelayDeliveryRequest {
  HWND target = nullptr;
  UINT ui = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  size_t wBytes = 0;
  size_t lBytes = 0;
};

void SetRelayWindow(HWND relay);
HWND RelayWindow();
// True when the relay queued the delivery (false without a relay window).
bool RelayPostLater(HWND target, UINT ui, WPARAM wParam, LPARAM lParam, size_t wBytes = 0, size_t lBytes = 0);
