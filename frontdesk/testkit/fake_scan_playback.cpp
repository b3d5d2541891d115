// The scan-code playback dialog's part of the fake player module.
#include <string>

#include "testkit/fake_hublet.h"

// The window is left out of the recorded text, so it can be checked only through scanPlayStarts,
// which keeps all the arguments.
int FakeQzSdk::StartPlayBack_ScanCode(int storeId, int deviceAutoId, int channelId, HWND window, int64_t time) {
  FakeHublet::Get().Record("HubletQzSdk.StartPlayBack_ScanCode " + std::to_string(storeId) + " " +
                           std::to_string(deviceAutoId) + " " + std::to_string(channelId) + " " +
                           std::to_string(time));
  scanPlayStarts.push_back(ScanPlayStart{storeId, deviceAutoId, channelId, window, time});
  return 0;
}
