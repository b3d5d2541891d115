#pragma once
// The session registry: one session per server key, ordered by kind, device
// id, channel and query kind (the texts take no part), shared by every
// request that names an equivalent key.
#include <map>
#include <memory>
#include <vector>

#include "net_lock.h"
#include "netlet/netlet.h"

namespace netlet {

class CServerProc;

struct ServerKeyLess {
  bool operator()(const ServerKey& a, const ServerKey& b) const;
};

class CServerMgr {
 public:
  // The session of the key, created for the address when there is none;
  // either way it takes the key and token. Empty when none could be made.
  std::shared_ptr<CServerProc> AddServer(const ServerKey& key, uint32_t address, uint16_t port,
                                         const std::string& token);
  std::shared_ptr<CServerProc> FindServer(const ServerKey& key);
  // Empties the registry; the caller closes what it got.
  std::vector<std::shared_ptr<CServerProc>> TakeAll();

 private:
  CNetCritSec lock_;
  std::map<ServerKey, std::shared_ptr<CServerProc>, ServerKeyLess> sessions_;
};

}  // namespace netlet
