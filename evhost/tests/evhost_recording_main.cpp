// The event host with the recording engine in place of WebKit, for the
// tests that start it from the client's launch code.
#include "event_dlg.h"
#include "recording_engine.h"

int main(int argc, char** argv) {
  return RunEventHost(argc, argv, [] { return std::make_unique<RecordingEngine>(); });
}
