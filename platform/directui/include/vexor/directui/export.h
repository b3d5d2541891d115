#pragma once
// The toolkit is one shared library used by the client and the installer,
// patch, screen and event-host programs; its public classes are exported.
#define DUI_API __attribute__((visibility("default")))
