#pragma once
// What the main module's sources share: the neighbouring modules, the
// notification to the client and the reading of a result.
#include <apigate/sdk_result.h>

#include <cstdint>

class HubletCfg;
class HubletDevice;
class HubletLogin;

namespace mainmodule {

HubletLogin* Login();
HubletCfg* Config();
HubletDevice* Device();
// Sends the notification to the client's relay window (through the manager).
void Notify(int msg, uintptr_t wParam, uintptr_t lParam);
inline uintptr_t AsParam(const void* record) { return reinterpret_cast<uintptr_t>(record); }
inline const SdkResult* ResultOf(const void* data) { return static_cast<const SdkResult*>(data); }
// The code of a result, 0 without one.
inline int CodeOf(const SdkResult* result) { return result ? result->nCode : 0; }

}  // namespace mainmodule
