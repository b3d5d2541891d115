// The human-alarm detail's device alarm sound on the fake player module.
#include "testkit/fake_hublet.h"

int FakeQzSdk::StartSpeakFile(HWND) {
  fakehub::RecordCall("HubletQzSdk.StartSpeakFile");
  return static_cast<int>(FakeHublet::Get().Scripted("HubletQzSdk.StartSpeakFile"));
}

int FakeQzSdk::StopSpeakFile() {
  fakehub::RecordCall("HubletQzSdk.StopSpeakFile");
  return static_cast<int>(FakeHublet::Get().Scripted("HubletQzSdk.StopSpeakFile"));
}
