#pragma once
// The throwaway TLS material of one simulator run: a CA made at start and a
// server certificate it signs for 127.0.0.1 and localhost. The CA's private
// key never leaves memory; only its certificate is written, for clients to
// trust.
#include <string>

namespace cloudsim {

struct TlsMaterial {
  std::string caFile;    // CA certificate (PEM)
  std::string certFile;  // server certificate (PEM)
  std::string keyFile;   // server private key (PEM, mode 0600)
};

bool MakeTlsMaterial(const std::string& folder, TlsMaterial* out, std::string* error);
// The material an earlier MakeTlsMaterial left in `folder`; false when a
// file of it is missing or the key is not the certificate's.
bool ReadTlsMaterial(const std::string& folder, TlsMaterial* out);

}  // namespace cloudsim
