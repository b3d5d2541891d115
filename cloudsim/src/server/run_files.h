#pragma once
// The files through which other processes find a running simulator.
#include <string>

namespace cloudsim {

class Simulator;

// The client settings file, in the form of the client's config/service.ini:
//   [service]
//   domain_service=<base address of the domain service>
//   ca_file=<CA certificate to trust; empty without TLS>
//   app_key=<application key of the domain-list signature>
//   [upyun]
//   api_host=<the file storage>
//   [client]
//   portal_address=<the web portal of the event host's pages>
// followed by Options::clientSettings, each key in its section.
bool WriteClientSettings(const Simulator& simulator, const std::string& path,
                         std::string* error);

// The ready file (JSON): every base address and port, the CA file, the
// client settings file, the shared keys, the control address and the seeded
// accounts, and the device chain's JSON object text (when not empty) as
// "device_chain". Written whole under a temporary name and renamed, so a
// reader never sees half a file.
bool WriteReadyFile(const Simulator& simulator, const std::string& path,
                    const std::string& controlUrl, const std::string& deviceChainJson, std::string* error);

// Writes `text` to `path` through a temporary file and a rename.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error);

}  // namespace cloudsim
