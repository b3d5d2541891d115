/*
 * Keeps the relay window's handle for the process and hands deliveries to that window.
 */
#include "base/relay_delivery.h"

#include <vexor/win32/windows.h>

#include "base/wm_ui_ids.h"

namespace {

HWND& RelayWindowSlot() {
  static HWND relay = nullptr;
  return relay;
}

}  // namespace

void SetRelayWindow(HWND relay) { RelayWindowSlot() = relay; }

HWND RelayWindow() { return RelayWindowSlot(); }

bool RelayPostLater(HWND target, UINT ui, WPARAM wParam, LPARAM lParam, size_t wBytes, size_t lBytes) {
  const HWND relay = RelayWindow();
  if (!relay) return false;
  RelayDeliveryRequest request{target, ui, wParam, lParam, wBytes, lBytes};
  // The request lives on this stack frame, which suffices because SendMessageW returns only after
  // the relay has handled it; a posted message would outlive it.
  return ::SendMessageW(relay, WM_UI_RELAY_DELIVER_LATER, 0, reinterpret_cast<LPARAM>(&request)) != 0;
}
