/*
 * Turns media parameters into files made by ffmpeg and hands back either the loaded clip or the
 * file's name. Stream clips are kept twice, by clip name in memory and as files in the folder, so
 * a second call with the same parameters is only a map lookup. The two fixed files rest on the
 * folder alone. A failure comes back as null or an empty name, with the reason in *error.
 */
#include "clip_library.h"

#include <vector>

namespace cloudsim {

namespace {

// Makes folder/name with ffmpeg unless an earlier run made it.
bool MakeOnce(const std::string& folder, const std::string& name, std::vector<std::string> args) {
  return stream::MakeFileOnce(std::move(args), folder + "/" + name);
}

// Codec text other than "h265" counts as H.264; VideoFile picks its extension by the same rule.
stream::VideoCodec CodecOf(const DeviceMedia& media) {
  return media.codec == "h265" ? stream::VideoCodec::kH265 : stream::VideoCodec::kH264;
}

}  // namespace

std::string FfmpegMissing() {
  return stream::FfmpegOnPath().empty()
             ? "the ffmpeg program is not on PATH; it makes the device media (install the Debian package ffmpeg)"
             : "";
}

std::shared_ptr<const stream::StreamMedia> ClipLibrary::StreamMediaOf(const DeviceMedia& media, std::string* error) {
  const std::string name = media.ClipName();
  auto found = made_.find(name);
  if (found != made_.end()) return found->second;
  stream::MediaRecipe recipe;
  recipe.codec = CodecOf(media);
  recipe.width = media.width;
  recipe.height = media.height;
  recipe.fps = media.fps;
  recipe.durationMs = static_cast<uint32_t>(media.seconds) * 1000;
  recipe.withAudio = media.audio;
  recipe.bitrateKbps = media.bitrateKbps;
  recipe.baseName = name;
  recipe.reuseFiles = true;
  auto made = std::make_shared<const stream::StreamMedia>(stream::MakeMedia(recipe, folder_));
  // A failed clip is not entered in made_, so the next call tries ffmpeg again.
  if (made->empty()) {
    if (error) *error = "ffmpeg could not make the clip " + name + " in " + folder_;
    return nullptr;
  }
  made_[name] = made;
  return made;
}

// Only builds the path without looking at the disk, so StreamMediaOf must have succeeded for the
// same parameters first.
std::string ClipLibrary::VideoFile(const DeviceMedia& media) const {
  return folder_ + "/" + media.ClipName() + (CodecOf(media) == stream::VideoCodec::kH265 ? ".h265" : ".h264");
}

std::string ClipLibrary::AudioFile(const DeviceMedia& media) const { return folder_ + "/" + media.ClipName() + ".alaw"; }

std::string ClipLibrary::RecordedSegment(std::string* error) {
  // The file is reused by name, so a change to the arguments below needs a new name or the old
  // file stays in use. With -g 25 at 25 fps a key frame comes at least once a second.
  const std::string name = "recorded-h264-320x240-25fps-20s-aac.ts";
  if (MakeOnce(folder_, name,
               {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=44100", "-t", "20", "-pix_fmt", "yuv420p", "-c:v", "libx264",
                "-preset", "ultrafast", "-g", "25", "-bf", "0", "-c:a", "aac", "-f", "mpegts"})) {
    return name;
  }
  if (error) *error = "ffmpeg could not make the recorded segment in " + folder_;
  return "";
}

std::string ClipLibrary::ListeningClip(std::string* error) {
  const std::string name = "listen-aac-8s.aac";
  if (MakeOnce(folder_, name,
               {"-f", "lavfi", "-i", "sine=frequency=660:sample_rate=44100", "-t", "8", "-c:a", "aac", "-f", "adts"})) {
    return name;
  }
  if (error) *error = "ffmpeg could not make the listening clip in " + folder_;
  return "";
}

}  // namespace cloudsim
