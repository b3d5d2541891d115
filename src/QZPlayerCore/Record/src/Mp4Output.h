#pragma once
// The MP4 muxer of a recording: streams described by codec parameters,
// packets stamped in milliseconds, and a trailer written whenever the
// header was, also after write errors, so a stopped recording is a whole
// file.
//
// Each stream's newest frame is held back until the next one gives its
// duration (the last one takes its predecessor's): a last sample without
// a duration would fall outside the track's edit list, and players would
// not show it.
#include <cstdint>
#include <string>
#include <vector>

#include "FrameQueue.h"

struct AVCodecParameters;
struct AVFormatContext;
struct AVPacket;

class Mp4Output {
 public:
  Mp4Output() = default;
  ~Mp4Output();
  Mp4Output(const Mp4Output&) = delete;
  Mp4Output& operator=(const Mp4Output&) = delete;

  // Allocates the muxer for the format of the path; false when FFmpeg
  // knows none ("Can't Create Muxer Context!") or when already open.
  bool Open(const std::string& path);
  bool opened() const { return context_ != nullptr; }
  // The new stream's index, or -1 (also for a codec the container cannot
  // hold).
  int AddStream(const AVCodecParameters& parameters);
  // Opens the target and writes the header; false on either failure.
  bool WriteHeader();
  bool headerWritten() const { return headerWritten_; }
  // Whether this muxer created the target file (it stays true after Finish).
  bool fileCreated() const { return fileCreated_; }
  // pts = dts = the frame's timestamp. Writes the frame held before it;
  // false when the muxer refused that one, or the stream is unknown.
  bool Write(int stream, RecordFrame&& frame);
  // The held frames and the trailer (when the header was written), then the
  // file is closed and the muxer freed.
  void Finish();

 private:
  struct Held {
    RecordFrame frame;
    bool present = false;
    int64_t lastDuration = 0;  // ms
  };
  bool Send(int stream, const RecordFrame& frame, int64_t durationMs);

  AVFormatContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::string path_;
  std::vector<Held> held_;
  bool headerWritten_ = false;
  bool fileCreated_ = false;
};
