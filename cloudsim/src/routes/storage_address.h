#pragma once
// Addresses of pictures in the simulator's file storage, as the world's
// answers hand them out.
#include <string>

#include "server/dispatcher.h"

namespace cloudsim {

// The public address of `name` (relative to the bucket) in the storage:
// world names may hold blanks, quotes and any other character, so every
// byte but the unreserved ones and '/' is percent-encoded.
std::string StorageAddress(RouteContext& context, const std::string& name);

// A picture the world names by its place in the storage (no "://") is
// answered as its address there; an address (or nothing) stays as it is.
std::string StoredOrGivenAddress(RouteContext& context, const std::string& picture);

}  // namespace cloudsim
