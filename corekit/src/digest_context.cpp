/*
 * Computes MD5 or SHA-1 over data that arrives in pieces, holding the running state in an OpenSSL
 * context that each object owns. Absorb feeds the state, Finish ends it, and Restart must come
 * before the next message. A null context marks a failed allocation or copy: Absorb then does
 * nothing and Finish writes zeros.
 */
#include "corekit/digest_context.h"

#include <openssl/evp.h>

#include <cstring>
#include <utility>

namespace {

const EVP_MD* AlgorithmOf(DigestContext::Algorithm algorithm) {
  return algorithm == DigestContext::Algorithm::kMd5 ? EVP_md5() : EVP_sha1();
}

}  // namespace

DigestContext::DigestContext(Algorithm algorithm)
    : m_pAlgorithm(AlgorithmOf(algorithm)), m_pContext(EVP_MD_CTX_new()) {
  Restart();
}

DigestContext::~DigestContext() { EVP_MD_CTX_free(m_pContext); }

DigestContext::DigestContext(const DigestContext& other)
    : m_pAlgorithm(other.m_pAlgorithm), m_pContext(EVP_MD_CTX_new()) {
  if (m_pContext && other.m_pContext && EVP_MD_CTX_copy_ex(m_pContext, other.m_pContext) == 1) return;
  EVP_MD_CTX_free(m_pContext);
  m_pContext = nullptr;
}

DigestContext& DigestContext::operator=(const DigestContext& other) {
  if (this != &other) {
    DigestContext copy(other);
    // After the swap, copy holds the old context and frees it on leaving the block.
    std::swap(m_pAlgorithm, copy.m_pAlgorithm);
    std::swap(m_pContext, copy.m_pContext);
  }
  return *this;
}

size_t DigestContext::DigestBytes() const { return static_cast<size_t>(EVP_MD_get_size(m_pAlgorithm)); }

void DigestContext::Restart() {
  if (!m_pContext) m_pContext = EVP_MD_CTX_new();
  if (m_pContext) EVP_DigestInit_ex(m_pContext, m_pAlgorithm, nullptr);
}

void DigestContext::Absorb(const void* data, size_t length) {
  if (m_pContext && data && length > 0) EVP_DigestUpdate(m_pContext, data, length);
}

// The buffer must hold DigestBytes() bytes: 16 for MD5, 20 for SHA-1.
void DigestContext::Finish(unsigned char* out) {
  if (!out) return;
  if (!m_pContext || EVP_DigestFinal_ex(m_pContext, out, nullptr) != 1) std::memset(out, 0, DigestBytes());
}

void DigestContext::Peek(unsigned char* out) const {
  if (!out) return;
  // Finalizing ends a context, so a copy is finished and this one can go on absorbing.
  DigestContext copy(*this);
  copy.Finish(out);
}
