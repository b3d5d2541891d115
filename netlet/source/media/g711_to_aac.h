#pragma once
// The conversion that gives a downloaded record AAC audio for its MP4 file:
// the G.711 frames are read back through their index, encoded, and every
// AAC frame is written to the AAC side file with an index entry of its own
// (the entry of the G.711 frame that completed it, with the AAC frame's
// offset and size, timed at the AAC frame's first sample so that the
// encoder's priming delay does not shift audio against video).
#include <string>

#include "netlet/netlet.h"

namespace netlet {

// True when more than 512 bytes of AAC were written. The AAC side files are
// written afresh, so a conversion that ran before (and was cancelled) does
// not leave its audio to be appended twice.
bool ConvertG711ToAac(const DownloadRecord& record, const std::string& g711Path, const std::string& g711IndexPath,
                      const std::string& aacPath, const std::string& aacIndexPath);

}  // namespace netlet
