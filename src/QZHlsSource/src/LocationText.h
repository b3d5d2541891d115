#pragma once
// Locations as they may appear in debug lines: the values of query
// parameters that carry credentials (tokens, signatures, keys, passwords)
// and any user information before the host are replaced with "***".
#include <string>

namespace VEX_Common_HLS {

std::string MaskLocation(const std::string& location);

}  // namespace VEX_Common_HLS
