#pragma once
// Runs the GUI thread's messages until a condition holds, on real time: in
// the end-to-end tests the simulator and the web-API workers run on their
// own threads. A quit message ends the wait and stays queued for the loop
// that owns it.
#include <vexor/win32/windows.h>

#include <chrono>
#include <thread>

template <class Condition>
bool PumpUntilRealTime(Condition condition, int timeoutMs = 15000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return condition();
      }
      DispatchMessageW(&msg);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}
