#pragma once
// The media player library's public face (libQZMediaPlayer.so): the
// configuration a host fills per player, the table of functions through
// which a player pulls samples from its source, the player interface and its
// callback, the parameter ids, and the result and status codes.
//
// A player never pushes into its source: its worker threads pull samples
// through MediaSourceFuncs. Status codes reach IQZMediaPlayerCallback on a
// worker thread while the player holds none of its locks; run, stop and the
// destructor join those threads, so none of them may be called from a
// callback.
#include <cstdint>

struct QZMediaSample;

// Eight plain functions, each taking the configuration's sourceUser first
// and answering 0 for success.
struct MediaSourceFuncs {
  int32_t (*getSample)(void* user, int32_t track, QZMediaSample* out);
  int32_t (*reserved)(void* user, int32_t value);
  int32_t (*getBufferInfo)(void* user, uint32_t* out);
  int32_t (*getTrackTime)(void* user, int32_t track, uint32_t* out);
  int32_t (*getTrackInfo)(void* user, int32_t track, uint32_t* out);
  int32_t (*flushTrack)(void* user, int32_t track);
  int32_t (*setParam)(void* user, int32_t id, const void* value);
  int32_t (*getParam)(void* user, int32_t id, int32_t* out);
};

class IQZMediaPlayerCallback {
 public:
  virtual ~IQZMediaPlayerCallback() = default;
  // A status event (VMP_STATUS_*); the text is valid only during the call.
  virtual void OnPlayerNotify(void* user, int32_t code, const char* text) = 0;
  // A report item for the host's own queue; the player never calls it.
  virtual void OnReportData(uint32_t first, uint32_t second) = 0;
};

// Filled by the host and read by the player, which keeps a pointer to it:
// the record must outlive the player.
struct MediaPlayerConfig {
  uint32_t type;  // VMP_TYPE_AUDIO_ONLY: the audio-only player; else audio and video
  char name[256];
  IQZMediaPlayerCallback* callback;  // may be null
  void* callbackUser;                // a callback is made only when both are set
  const MediaSourceFuncs* sourceFuncs;  // a player's threads idle while null
  void* sourceUser;
  MediaSourceFuncs funcsStorage;  // the host may keep its table here
};

constexpr uint32_t VMP_TYPE_AUDIO_VIDEO = 0;
constexpr uint32_t VMP_TYPE_AUDIO_ONLY = 1;

class IQZMediaPlayer {
 public:
  // Stops the threads and frees everything the player created.
  virtual ~IQZMediaPlayer() = default;
  virtual int32_t run() = 0;
  virtual int32_t pause() = 0;
  virtual int32_t stop() = 0;
  virtual int32_t resume() = 0;
  // Null does nothing.
  virtual int32_t seekTo(const int32_t* position) = 0;
  virtual int32_t reserved() = 0;
  virtual int32_t setParam(uint32_t id, void* value) = 0;
  virtual int32_t getParam(uint32_t id, void* out) = 0;
};

// Result codes.
constexpr int32_t VMP_RESULT_OK = 0;
constexpr int32_t VMP_RESULT_FAIL = static_cast<int32_t>(0x80000001u);
constexpr int32_t VMP_RESULT_BAD_ARGUMENT = static_cast<int32_t>(0x80000004u);
constexpr int32_t VMP_RESULT_PENDING = static_cast<int32_t>(0x80000005u);
constexpr int32_t VMP_RESULT_UNKNOWN_ID = static_cast<int32_t>(0x80000006u);

// Status codes of OnPlayerNotify.
constexpr int32_t VMP_STATUS_FIRST_PICTURE = 502;  // "%d:%d"; audio-only: "start audio play" / "seek audio play"
constexpr int32_t VMP_STATUS_PLAY_DURATION = 503;  // ""
constexpr int32_t VMP_STATUS_POSITION = 504;       // "%d"
constexpr int32_t VMP_STATUS_VIDEO_HEADER = 505;   // "%d" video codec type
constexpr int32_t VMP_STATUS_STARTED = 506;        // ""
constexpr int32_t VMP_STATUS_AUDIO_END = 507;      // "end audio play"
constexpr int32_t VMP_STATUS_NEED_URL = 508;       // "need append new url"
constexpr int32_t VMP_STATUS_RECORD_READY = 510;   // "player open record function"
constexpr int32_t VMP_STATUS_REPLAY_POSITION = 601;  // "%d"

// Parameter ids. "the pointer itself" means the void* argument is the value.
constexpr uint32_t VMP_PID_WINDOW = 0x3010001;            // the pointer itself: HWND
constexpr uint32_t VMP_PID_AUDIO_FORMAT = 0x3010002;      // VmpAudioFormat
constexpr uint32_t VMP_PID_VIDEO_FORMAT = 0x3010003;      // VmpVideoFormat
constexpr uint32_t VMP_PID_PLAY_MODE = 0x3010004;         // int: 1 live, 2 playback
constexpr uint32_t VMP_PID_TEXT = 0x3010007;              // display device name
constexpr uint32_t VMP_PID_RENDER_TYPE = 0x301000A;       // int: 0x201 GDI, else Direct3D
constexpr uint32_t VMP_PID_RENDER_OPTION = 0x301000B;     // the pointer itself
constexpr uint32_t VMP_PID_AUDIO_VOLUME = 0x301000C;      // int
constexpr uint32_t VMP_PID_AUDIO_ENABLE = 0x301000D;      // int: 1 sound on
constexpr uint32_t VMP_PID_SCREENSHOT = 0x301000F;        // get: VmpScreenshot
constexpr uint32_t VMP_PID_MIN_PLAY_BUFFER = 0x3010010;   // int
constexpr uint32_t VMP_PID_MIN_PLAY = 0x3010011;          // int
constexpr uint32_t VMP_PID_MIN_PLAY_SEEK = 0x3010012;     // int seconds
constexpr uint32_t VMP_PID_MIN_PLAY_DURATION = 0x3010013; // get: int seconds
constexpr uint32_t VMP_PID_MIN_PLAY_SPEED = 0x3010014;    // float
constexpr uint32_t VMP_PID_MIN_PLAY_PAUSE = 0x3010015;    // int
constexpr uint32_t VMP_PID_REFRESH_RENDER = 0x3010016;    // none
constexpr uint32_t VMP_PID_WATERMARK_IMAGE = 0x3010017;   // image path or null
constexpr uint32_t VMP_PID_DECODE_OPTION = 0x3010020;     // int: > 0 hardware decoding
constexpr uint32_t VMP_PID_RECORD = 0x3010030;            // int: 0 stops recording
constexpr uint32_t VMP_PID_RECORD_FILE = 0x3010032;       // UTF-8 target path
constexpr uint32_t VMP_PID_ROTATE_ANGLE = 0x3010033;      // float degrees
constexpr uint32_t VMP_PID_WINDOW_SCALE = 0x3010034;      // VmpWindowScale
constexpr uint32_t VMP_PID_WINDOW_RATIO = 0x3010035;      // int aspect mode
constexpr uint32_t VMP_PID_PLAYER_SPEED = 0x3010036;      // int n: factor 2^n
constexpr uint32_t VMP_PID_CLOCK_SPEED = 0x3010037;       // float
constexpr uint32_t VMP_PID_RESET_REF_CLOCK = 0x3010038;   // none
constexpr uint32_t VMP_PID_PLAY_DURATION = 0x3010050;     // int seconds
constexpr uint32_t VMP_PID_PLAYING_TIME = 0x3010060;      // get: int ms
// get: int, the media timestamp (ms) of the picture last handed to the
// window; 1 (no value) before the first. PLAYING_TIME counts from the
// first picture, this is on the source's own time line, so the two cannot
// be mixed.
constexpr uint32_t VMP_PID_PRESENTED_TIMESTAMP = 0x3010061;
constexpr uint32_t VMP_PID_REF_CLOCK_ENABLE = 0x3010080;  // int
constexpr uint32_t VMP_PID_ATTACH_PLAYER = 0x3010090;     // the pointer itself: IQZMediaPlayer*
constexpr uint32_t VMP_PID_DETACH_PLAYER = 0x3010091;     // none
constexpr uint32_t VMP_PID_REF_CLOCK = 0x3010092;         // the pointer itself: the master's clock
constexpr uint32_t VMP_PID_MASTER_INFO = 0x3010093;       // the pointer itself: the master's cache
constexpr uint32_t VMP_PID_MASTER_EXTRA = 0x3010094;      // the pointer itself: the master's recorder
constexpr uint32_t VMP_PID_MEDIA_SOURCE_FROM = 0x30100A0; // VexMSFrom, copied whole

struct VmpAudioFormat {
  uint32_t sampleRate;
  uint16_t channels;
  uint16_t bitsPerSample;
};
static_assert(sizeof(VmpAudioFormat) == 8);

struct VmpVideoFormat {
  uint32_t width;
  uint32_t height;
};

struct VmpWindowScale {
  int32_t x;
  int32_t y;
  float operation;
};

// The caption is drawn only when both the font file and the text are given.
struct VmpScreenshot {
  const char* filePath;
  const char* fontFile;
  const char* text;
};

extern "C" {
// False for a null config or when no player can be made; else *player holds
// the new player (audio-only for VMP_TYPE_AUDIO_ONLY). Starts no thread.
__attribute__((visibility("default"))) bool createMediaPlayerInstance(MediaPlayerConfig* config,
                                                                      IQZMediaPlayer** player);
// Destroys *player (when set) and clears it.
__attribute__((visibility("default"))) void destroyMediaPlayerInstance(IQZMediaPlayer** player);
// Frees the library-wide screenshot worker and window registry, after the
// last player is gone.
__attribute__((visibility("default"))) void destroyMediaPlayerResource();
}
