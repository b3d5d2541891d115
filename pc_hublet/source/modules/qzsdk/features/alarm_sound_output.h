#pragma once
// Where the player module's alarm and message sounds go: a file played to
// its end (the caller waits), or a named sound of the system. The module's
// own output plays PCM WAV files through the process's audio output
// (vexaudio: SDL2 on a desktop, the null sink elsewhere); tests give one
// that records what it was asked to play.
#include <memory>
#include <string>

class IAlarmSoundOutput {
 public:
  virtual ~IAlarmSoundOutput() = default;
  // Plays the file and returns when it ended; false when it could not be
  // played.
  virtual bool PlayFile(const std::string& path) = 0;
  // Starts the system's start-up sound and returns at once; false when it
  // could not be started.
  virtual bool StartSystemSound() = 0;
};

// The platform's output: PCM WAV files through vexaudio.
std::unique_ptr<IAlarmSoundOutput> CreatePlatformSoundOutput();
