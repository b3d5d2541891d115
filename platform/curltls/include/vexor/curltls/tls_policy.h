#pragma once
// The transport policy of every libcurl transfer in the system:
//  - the peer's certificate and its host name are always verified;
//  - the trust anchors are the given CA file, or the system's when it is
//    empty (the file comes from the service settings, ca_file);
//  - only http and https are spoken, on the first request and on every
//    redirect the transfer follows, so an address from the service or a
//    redirect can never reach file:, ftp: or any other scheme.
// Callers set the policy once on each new handle and then their own options
// (address, limits, body); none of them sets these options itself.
#include <string>

typedef void CURL;

namespace vexcurltls {

// Applies the policy to `handle`. False when libcurl refused one of the
// options; such a handle must not be used for a transfer.
bool ApplyTlsPolicy(CURL* handle, const std::string& caFile);

}  // namespace vexcurltls
