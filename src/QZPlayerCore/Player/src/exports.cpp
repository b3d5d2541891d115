// The three exports of libQZMediaPlayer.so.
#include <new>

#include "CQZAudioPlayer.h"
#include "CQZMediaPlayer.h"
#include "videorender/RenderWindowRegistry.h"
#include "videorender/ScreenShot.h"

using namespace VEX_Common_Player;

bool createMediaPlayerInstance(MediaPlayerConfig* config, IQZMediaPlayer** player) {
  if (config == nullptr || player == nullptr) return false;
  IQZMediaPlayer* made = nullptr;
  // Every type other than audio-only gets the audio-and-video player.
  if (config->type == VMP_TYPE_AUDIO_ONLY) {
    made = new (std::nothrow) CQZAudioPlayer(config);
  } else {
    made = new (std::nothrow) CQZMediaPlayer(config);
  }
  // A failed allocation arrives here as null rather than as an exception, and the caller's pointer
  // stays untouched.
  if (made == nullptr) return false;
  *player = made;
  return true;
}

// Takes the pointer's address so that it can be cleared, which makes a second call do nothing.
void destroyMediaPlayerInstance(IQZMediaPlayer** player) {
  if (player == nullptr || *player == nullptr) return;
  delete *player;
  *player = nullptr;
}

void destroyMediaPlayerResource() {
  // These instances are process-wide, so destroying a single player leaves them alone.
  CScreenShot::DestroyInstance();
  RenderWindowRegistry::DestroyInstance();
}
