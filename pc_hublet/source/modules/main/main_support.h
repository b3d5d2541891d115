#pragma once
// What the main module's sources share: the neighbouring modules, the
// notification to the client and the reading of a result.
#include <apigate/sdk_result.h>

#include <cstdint>

#include "modules/main/main_log.h"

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
// The service's text of a result, empty without one.
inline const char* MsgOf(const SdkResult* result) { return result ? result->achReserved : ""; }

}  // namespace mainmodule

// The failure line of a handler: `text` then the code and the service's
// text, written only when the result's code is not 0.
#define MAIN_LOG_FAILURE(result, text)                                                                 \
  do {                                                                                                 \
    if (mainmodule::CodeOf(result) != 0)                                                               \
      MAIN_LOG(Error, text "; code=%d, msg=%.132s", mainmodule::CodeOf(result), mainmodule::MsgOf(result)); \
  } while (0)

// The same for the handlers whose line names only the code.
#define MAIN_LOG_FAILURE_CODE(result, text)                                         \
  do {                                                                              \
    if (mainmodule::CodeOf(result) != 0) MAIN_LOG(Error, text "; code=%d", mainmodule::CodeOf(result)); \
  } while (0)
