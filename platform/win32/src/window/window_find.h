#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vexwin32 {

// Top-level windows of this process (not message-only), in creation order.
std::vector<uint32_t> LocalTopLevelWindows();
// First local top-level window whose class and title match (null: any);
// class and title compare without regard to ASCII case.
uint32_t FindLocalTopLevel(const std::wstring* className, const std::wstring* title);

}  // namespace vexwin32
