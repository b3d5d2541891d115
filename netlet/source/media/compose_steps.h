#pragma once
// The steps every compose driver shares: the watermark pass when the
// record needs it, the MP4 file, and the side files that go once the file
// is made.
#include <atomic>
#include <string>

#include "netlet/netlet.h"
#include "records/side_files.h"

namespace netlet {

// r of the run: the OR of the watermark pass and the multiplexer (1 when
// their inputs are missing, or the file could not be made). An empty
// `audio` makes the file video-only.
int ComposeVideoAndAudio(DownloadRecord* record, const SidePaths& paths, const std::string& audio,
                         const std::string& audioIndex, const std::atomic<bool>& work);
// The media side files of a composed record (its overlay picture goes when
// the list marks the record finished).
void DeleteComposedSideFiles(const SidePaths& paths);

}  // namespace netlet
