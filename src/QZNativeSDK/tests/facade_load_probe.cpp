// QZNativeSDK_load_probe: loads libQZNativeSDK from its own folder, as the
// business layer does, and asks it twice for the facade; prints
// "create 1" or "create 0" for each, and with a facade asks it for a link
// channel, so that the element's creation logs what it lacks. The
// load-chain test runs it in copies of the program folder that lack one
// media library.
#include <cstdio>
#include <string>

#include "QZNativeSDK.h"
#include "vexor/win32/windows.h"

int main() {
  HMODULE facade = LoadLibraryW(L"QZNativeSDK.dll");
  if (!facade) {
    std::printf("no facade: %s\n", VexLastLoadError());
    return 2;
  }
  auto create = reinterpret_cast<bool (*)(IQZNativeSDK**)>(GetProcAddress(facade, "CreateQZNativeSDKInstance"));
  auto destroy = reinterpret_cast<void (*)(IQZNativeSDK**)>(GetProcAddress(facade, "DestroyQZNativeSDKInstance"));
  if (!create || !destroy) return 3;
  for (int attempt = 0; attempt < 2; ++attempt) {
    IQZNativeSDK* sdk = nullptr;
    const bool created = create(&sdk);
    std::printf("create %d\n", created ? 1 : 0);
    std::fflush(stdout);
    if (!created) continue;
    const DeviceChannel link{"probe", 1, QZ_LINK_GB28181};
    const std::string url = "/nonexistent/probe.m3u8";
    const PlayOption option;
    std::printf("link %d\n", sdk->openLink(&link, &url, nullptr, &option) ? 1 : 0);
    std::fflush(stdout);
    sdk->stopLink(&link);
    destroy(&sdk);
  }
  FreeLibrary(facade);
  return 0;
}
