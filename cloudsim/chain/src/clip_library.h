#pragma once
// The clips of a run, made with the ffmpeg program into one folder and kept
// there under names that carry every parameter: a device's stream media, the
// recorded segment of cloud playback and the listening clip.
#include <map>
#include <memory>
#include <string>

#include "cloudsim/device_media.h"
#include "cloudsim/stream/stream_media.h"

namespace cloudsim {

// "" when the ffmpeg program is on PATH, else the start-up error that names
// the package to install.
std::string FfmpegMissing();

class ClipLibrary {
 public:
  explicit ClipLibrary(std::string folder) : folder_(std::move(folder)) {}

  // The stream media of `media`, made once per parameter set (in memory and
  // in the folder); null when ffmpeg fails, with the reason in *error.
  std::shared_ptr<const stream::StreamMedia> StreamMediaOf(const DeviceMedia& media, std::string* error);
  // The Annex-B file of a clip StreamMediaOf made.
  std::string VideoFile(const DeviceMedia& media) const;
  std::string AudioFile(const DeviceMedia& media) const;
  // A 20-second 320x240 H.264 and AAC transport stream (the recorded
  // segment) and an 8-second AAC tone (the listening clip); the names of
  // the files in the folder, "" when ffmpeg fails.
  std::string RecordedSegment(std::string* error);
  std::string ListeningClip(std::string* error);

  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::map<std::string, std::shared_ptr<const stream::StreamMedia>> made_;
};

}  // namespace cloudsim
