/*
 * Turns queued frames into codec parameters by way of a file: DumpPayloads joins the raw payloads,
 * and AnalyseSideFile lets FFmpeg probe the result. Neither deletes the file.
 */
#include "SideFile.h"

#include <cstdio>

extern "C" {
#include <libavformat/avformat.h>
}

#include "mediakit/vex_log.h"

bool DumpPayloads(const std::string& path, const std::deque<RecordFrame>& frames) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    VEX_ERROR("Can't Dump Temp File %s!\n", path.c_str());
    return false;
  }
  bool written = true;
  for (const RecordFrame& frame : frames) {
    // fwrite returns 0 for a size of 0, so an empty payload would pass for a failed write.
    if (!frame.payload.empty() && std::fwrite(frame.payload.data(), frame.payload.size(), 1, file) != 1)
      written = false;
  }
  // fclose comes first so that the file is closed even after a failed write; its result also
  // reveals errors in flushing buffered data.
  return std::fclose(file) == 0 && written;
}

CodecParametersPtr AnalyseSideFile(const std::string& path, bool video) {
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
    VEX_ERROR("Can't Find Stream in Temp File %s!\n", path.c_str());
    return nullptr;
  }
  CodecParametersPtr parameters;
  if (avformat_find_stream_info(input, nullptr) >= 0) {
    const int index = av_find_best_stream(input, video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index >= 0) {
      parameters.reset(avcodec_parameters_alloc());
      // A copy is needed because the stream's own parameters are freed with the input below.
      if (parameters && avcodec_parameters_copy(parameters.get(), input->streams[index]->codecpar) < 0)
        parameters.reset();
    }
  }
  if (!parameters) VEX_ERROR("Can't Find %s Stream in Temp File!\n", video ? "Video" : "Audio");
  avformat_close_input(&input);
  return parameters;
}
