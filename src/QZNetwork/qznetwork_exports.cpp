// The library's two exports: the network instance's factory pair.
#include "JWNet/jw_net.h"
#include "qznetwork/qz_network.h"

extern "C" QZNETWORK_API bool createQZNetworkInstance(const NetworkInitParam* param, IQZNetwork** out) {
  if (!out) return false;
  try {
    auto* instance = new qznet::CJWNet();
    // A negative result means failure; *out is written only on success.
    if (instance->Init(param) < 0) {
      delete instance;
      return false;
    }
    *out = instance;
    return true;
  } catch (...) {
    // Exceptions must not cross the C interface, so they become a plain false.
    return false;
  }
}

extern "C" QZNETWORK_API void destroyQZNetworkInstance(IQZNetwork* instance) { delete instance; }
