/*
 * Keeps the process-wide choice of audio output and builds outputs from it. An installed factory
 * wins; otherwise an explicitly selected kind counts, then the VEXOR_AUDIO_OUTPUT variable, then
 * the preferred kind. The choice sits in one mutex-guarded object that is read anew at each
 * creation.
 */
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "vexor/audio/audio_output.h"

namespace vexaudio {

namespace {

struct Choice {
  std::mutex mutex;
  OutputKind selected = OutputKind::FromEnvironment;
  // Never FromEnvironment, because PreferAudioOutput turns that into Null; KindFromEnvironment can
  // therefore return it as a concrete kind.
  OutputKind preferred = OutputKind::Null;
  OutputFactory factory;
  std::shared_ptr<NullSinkTap> nullSinkTap;
};

Choice& ProcessChoice() {
  // Built on the first call, with thread-safe initialisation, so it also works when called from
  // another file's static initialisers.
  static Choice choice;
  return choice;
}

OutputKind KindFromEnvironment(OutputKind preferred) {
  const char* name = std::getenv("VEXOR_AUDIO_OUTPUT");
  if (!name) return preferred;
  if (std::strcmp(name, "null") == 0) return OutputKind::Null;
  if (std::strcmp(name, "sdl") == 0) return OutputKind::Sdl;
  if (std::strcmp(name, "desktop") == 0) return OutputKind::Desktop;
  // An unknown name counts as unset. The comparison is case-sensitive, so "SDL" ends up here too.
  return preferred;
}

}  // namespace

OutputKind SelectedAudioOutput() {
  Choice& choice = ProcessChoice();
  std::lock_guard<std::mutex> guard(choice.mutex);
  return choice.selected == OutputKind::FromEnvironment ? KindFromEnvironment(choice.preferred) : choice.selected;
}

void PreferAudioOutput(OutputKind kind) {
  Choice& choice = ProcessChoice();
  std::lock_guard<std::mutex> guard(choice.mutex);
  choice.preferred = kind == OutputKind::FromEnvironment ? OutputKind::Null : kind;
}

void SelectAudioOutput(OutputKind kind) {
  Choice& choice = ProcessChoice();
  std::lock_guard<std::mutex> guard(choice.mutex);
  choice.selected = kind;
}

void SetAudioOutputFactory(OutputFactory factory) {
  Choice& choice = ProcessChoice();
  std::lock_guard<std::mutex> guard(choice.mutex);
  choice.factory = std::move(factory);
}

void SetProcessNullSinkTap(std::shared_ptr<NullSinkTap> tap) {
  Choice& choice = ProcessChoice();
  std::lock_guard<std::mutex> guard(choice.mutex);
  choice.nullSinkTap = std::move(tap);
}

std::unique_ptr<AudioOutput> CreateAudioOutput() {
  OutputFactory factory;
  std::shared_ptr<NullSinkTap> tap;
  {
    // Copied out so that the lock is free again before the factory runs and before
    // SelectedAudioOutput takes the same mutex; it is not recursive, so holding it here would
    // deadlock.
    Choice& choice = ProcessChoice();
    std::lock_guard<std::mutex> guard(choice.mutex);
    factory = choice.factory;
    tap = choice.nullSinkTap;
  }
  if (factory) return factory();
  switch (SelectedAudioOutput()) {
    case OutputKind::Sdl:
      return CreateSdlOutput();
    case OutputKind::Desktop:
      return CreateDesktopOutput(std::move(tap));
    default:
      return CreateNullOutput(std::move(tap));
  }
}

std::string DescribeAudioOutput() {
  const bool named = std::getenv("VEXOR_AUDIO_OUTPUT") != nullptr;
  const char* why = named ? " (VEXOR_AUDIO_OUTPUT)" : "";
  switch (SelectedAudioOutput()) {
    case OutputKind::Sdl:
      return std::string("SDL2 audio device") + why;
    case OutputKind::Desktop:
      return DesktopHasAudioDevice() ? std::string("SDL2 audio device of the desktop") + why
                                     : std::string("null sink (the desktop has no audio device: sound plays silently)") + why;
    default:
      return std::string("null sink (sound plays silently)") + why;
  }
}

}  // namespace vexaudio
