#pragma once
// Side files of a recording: the queued payloads of one track dumped next
// to the target, so that FFmpeg's demuxers can describe the stream (size,
// codec configuration) that the recorder only has as raw frames.
#include <deque>
#include <string>

#include "CodecParameters.h"
#include "FrameQueue.h"

// Writes the payloads in order into a new file at path; false when it
// cannot be written.
bool DumpPayloads(const std::string& path, const std::deque<RecordFrame>& frames);
// The first video (or audio) stream FFmpeg finds in the file; null when it
// cannot open the file, its stream information cannot be read, or it holds
// no such stream.
CodecParametersPtr AnalyseSideFile(const std::string& path, bool video);
