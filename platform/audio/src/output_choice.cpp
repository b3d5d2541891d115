#include <cstdlib>
#include <cstring>
#include <mutex>

#include "vexor/audio/audio_output.h"

namespace vexaudio {

namespace {

struct Choice {
  std::mutex mutex;
  OutputKind selected = OutputKind::FromEnvironment;
  OutputFactory factory;
};

Choice& ProcessChoice() {
  static Choice choice;
  return choice;
}

OutputKind KindFromEnvironment() {
  const char* name = std::getenv("VEXOR_AUDIO_OUTPUT");
  return name && std::strcmp(name, "sdl") == 0 ? OutputKind::Sdl : OutputKind::Null;
}

}  // namespace

OutputKind SelectedAudioOutput() {
  Choice& choice = ProcessChoice();
  std::lock_guard<std::mutex> guard(choice.mutex);
  return choice.selected == OutputKind::FromEnvironment ? KindFromEnvironment() : choice.selected;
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

std::unique_ptr<AudioOutput> CreateAudioOutput() {
  OutputFactory factory;
  {
    Choice& choice = ProcessChoice();
    std::lock_guard<std::mutex> guard(choice.mutex);
    factory = choice.factory;
  }
  if (factory) return factory();
  return SelectedAudioOutput() == OutputKind::Sdl ? CreateSdlOutput() : CreateNullOutput();
}

}  // namespace vexaudio
