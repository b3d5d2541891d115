/*
 * Keeps the sessions in a map under one lock and hands them out as shared pointers, so a session
 * taken from the registry lives on while a caller still holds it.
 */
#include "server_mgr.h"

#include <new>
#include <tuple>

#include "server_proc.h"

namespace netlet {

bool ServerKeyLess::operator()(const ServerKey& a, const ServerKey& b) const {
  return std::tie(a.emType, a.dwAutoID, a.dwChannel, a.dwQueryKind) <
         std::tie(b.emType, b.dwAutoID, b.dwChannel, b.dwQueryKind);
}

std::shared_ptr<CServerProc> CServerMgr::AddServer(const ServerKey& key, uint32_t address, uint16_t port,
                                                   const std::string& token) {
  CNetAutoLock guard(lock_);
  auto found = sessions_.find(key);
  std::shared_ptr<CServerProc> session;
  if (found != sessions_.end()) {
    session = found->second;
  } else {
    // Looked up and created under the same lock, so two callers with an equivalent key cannot make
    // two sessions.
    session = std::shared_ptr<CServerProc>(new (std::nothrow) CServerProc(address, port));
    if (!session) return nullptr;
    sessions_.emplace(key, session);
  }
  // A session found here takes the new key and token but keeps the address it was created with.
  session->SetParam(key, token);
  return session;
}

std::shared_ptr<CServerProc> CServerMgr::FindServer(const ServerKey& key) {
  CNetAutoLock guard(lock_);
  auto found = sessions_.find(key);
  return found == sessions_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<CServerProc>> CServerMgr::TakeAll() {
  CNetAutoLock guard(lock_);
  std::vector<std::shared_ptr<CServerProc>> all;
  for (auto& entry : sessions_) all.push_back(entry.second);
  sessions_.clear();
  return all;
}

}  // namespace netlet
