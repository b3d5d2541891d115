#pragma once
// The API version rule of the message and event endpoints: a request whose
// "av" is not the endpoint's version is refused as a missing parameter.
#include <string>

#include "server/dispatcher.h"
#include "server/service_codes.h"

namespace cloudsim {

inline Handler WithVersion(const char* av, Handler handler) {
  return [av, handler](const Request& request, RouteContext& context) {
    if (request.Value("av") != av) {
      return Answer::Envelope(codes::kMissingParameter, std::string("av must be ") + av, "");
    }
    return handler(request, context);
  };
}

}  // namespace cloudsim
