#pragma once
// What tells one version of the watermark's image file from another.
#include <string>

namespace VEX_Common_Player {

// "missing", or the file's device, inode, size and modification time.
std::string WatermarkFileState(const std::string& path);

}  // namespace VEX_Common_Player
