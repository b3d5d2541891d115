/*
 * Runs ffmpeg twice to write a test clip's video and audio into a temporary folder, reads both
 * files back and splits them into pictures and audio blocks. GeneratedCameraMedia keeps the result
 * in a local static, so callers share one copy.
 */
#include "media_files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "vexor/testsupport/temp_dir.h"

namespace camtest {
namespace {

cloudsim::CameraBytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return cloudsim::CameraBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

cloudsim::CameraMedia Generate() {
  // Both files must be read before this folder object goes out of scope at return.
  vextest::TempDir folder;
  std::string video = folder.File("clip.h264"), audio = folder.File("clip.alaw");
  std::string makeVideo =
      "ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i testsrc=size=160x120:rate=25 -t 2 "
      "-c:v libx264 -g 25 -bf 0 -pix_fmt yuv420p -f h264 '" + video + "'";
  std::string makeAudio =
      "ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i sine=frequency=440:sample_rate=8000 -t 2 "
      "-c:a pcm_alaw -f alaw '" + audio + "'";
  cloudsim::CameraMedia media;
  // A failure of either command gives empty media, so pictures never come without audio having
  // been made.
  if (std::system(makeVideo.c_str()) != 0 || std::system(makeAudio.c_str()) != 0) return media;
  media.pictures = cloudsim::SplitAnnexBPictures(ReadAll(video));
  media.audioFrames = cloudsim::SplitG711Blocks(ReadAll(audio));
  return media;
}

}  // namespace

const cloudsim::CameraMedia& GeneratedCameraMedia() {
  static const cloudsim::CameraMedia media = Generate();
  return media;
}

}  // namespace camtest
