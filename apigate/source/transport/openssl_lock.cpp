/*
 * Allocates a one-slot table with one heap mutex in it and frees both again; a second create or a
 * second release sees the pointer and returns without doing anything.
 */
#include "transport/openssl_lock.h"

#include <openssl/crypto.h>

#include <mutex>
#include <new>

namespace {
std::mutex** g_lockTable = nullptr;
}

void CreateOpenSslLocks() {
  if (g_lockTable != nullptr) return;
  void* memory = nullptr;
  while (memory == nullptr) memory = CRYPTO_malloc(sizeof(std::mutex*), "openssl_lock", __LINE__);
  g_lockTable = static_cast<std::mutex**>(memory);
  g_lockTable[0] = nullptr;
  while (g_lockTable[0] == nullptr) g_lockTable[0] = new (std::nothrow) std::mutex();
}

void ReleaseOpenSslLocks() {
  if (g_lockTable == nullptr) return;
  // The mutex goes first, because its pointer is stored in the table freed next.
  delete g_lockTable[0];
  CRYPTO_free(g_lockTable, "openssl_lock", __LINE__);
  g_lockTable = nullptr;
}
