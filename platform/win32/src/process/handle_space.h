#pragma once
// Window handles are unique across the processes of one runtime folder: the
// handle space 0x20000 .. 0x7FFFFFFF is cut into blocks of 65536, and each
// process claims blocks through files "block-<n>" in the runtime folder that
// name its socket (or, on a disk that takes no data, links to the socket). A
// handle's block tells which process owns it. Block 0 (0x10000 .. 0x1FFFF)
// holds the fixed system handles.
#include <cstdint>
#include <string>
#include <vector>

namespace vexwin32 {

inline constexpr uint32_t kDesktopHandle = 0x10010;
inline constexpr uint32_t kFirstBlock = 1;
inline constexpr uint32_t kBlockCount = 32767;  // blocks 1 .. 32766

uint32_t NewWindowHandle();
// The socket path a block file at `path` names; empty when it names none.
std::string BlockFileOwner(const std::string& path);
// The socket path of the process owning `handle`'s block; empty when the
// block is this process's own or unclaimed.
std::string EndpointOfHandle(uint32_t handle);
bool IsOwnHandle(uint32_t handle);
// Socket paths of the other processes that hold blocks.
std::vector<std::string> OtherEndpoints();

}  // namespace vexwin32
