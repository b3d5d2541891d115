/*
 * Makes or reloads the certificates for serving HTTPS on the local machine. MakeTlsMaterial
 * creates a CA and a server key pair, signs the server certificate with the CA and writes three
 * PEM files; ReadTlsMaterial accepts an earlier set if it loads and its key fits. Both take the
 * file names from one helper, and both fill the caller's result only on success.
 */
#include "server/tls_material.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace cloudsim {
namespace {

// Lets unique_ptr release OpenSSL objects, so the many early returns below leak nothing.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

TlsMaterial MaterialFilesIn(const std::string& folder) {
  return TlsMaterial{folder + "/ca.pem", folder + "/server.pem", folder + "/server-key.pem"};
}

// T is named by the caller and Read is one of OpenSSL's PEM_read functions. The null arguments
// mean no object to refill, no password callback and no passphrase. Gives null when the file does
// not open or parse; otherwise the caller owns the result.
template <typename T, typename Read>
T* ReadPem(const std::string& path, Read read) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return nullptr;
  T* value = read(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  return value;
}

bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Values such as "hash" and "keyid" are worked out from the certificates set here, so the
  // subject's public key must already be in place.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  // X509_add_ext stores its own copy, so the extension is freed below whether or not it was added.
  const bool added = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return added;
}

bool RandomSerial(X509* cert) {
  BIGNUM* bn = BN_new();
  // At most 63 random bits keep the serial positive and within eight bytes. The number is written
  // into the certificate's own serial field, so only bn has to be freed.
  bool ok = bn && BN_rand(bn, 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
            BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert)) != nullptr;
  BN_free(bn);
  return ok;
}

// A certificate for `key` named `commonName`, not yet signed or extended.
CertPtr NewCertificate(EVP_PKEY* key, const char* commonName) {
  CertPtr cert(X509_new());
  // Version fields count from zero: 2 means X.509 version 3, the one that allows extensions.
  if (!cert || X509_set_version(cert.get(), 2) != 1 || !RandomSerial(cert.get())) return nullptr;
  // Real time on purpose: the peer checks validity against its own clock.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  // Valid for 30 days, or 2,592,000 seconds. The start lies an hour back so that a peer whose
  // clock runs slightly behind does not reject the certificate as not yet valid.
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
  // This points into the certificate, so the entries change it directly and the name must not be
  // freed.
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("cloudsim"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  if (X509_set_pubkey(cert.get(), key) != 1) return nullptr;
  return cert;
}

bool WritePem(const std::string& path, bool privateFile,
              const std::function<bool(FILE*)>& write) {
  // The mask cuts down the default mode 0666 of a new file: 077 gives 0600 for the key, 022 gives
  // 0644 for certificates. It applies to the whole process, so it is put back right after the
  // open.
  const mode_t old = umask(privateFile ? 077 : 022);
  FILE* file = std::fopen(path.c_str(), "wb");
  umask(old);
  if (!file) return false;
  const bool written = write(file);
  // fclose stands first so that the file is closed even after a failed write; it also reports data
  // that could not be flushed.
  return std::fclose(file) == 0 && written;
}

}  // namespace

bool MakeTlsMaterial(const std::string& folder, TlsMaterial* out, std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  KeyPtr caKey(EVP_EC_gen("P-256"));
  KeyPtr serverKey(EVP_EC_gen("P-256"));
  if (!caKey || !serverKey) return fail("cannot make TLS keys");

  CertPtr ca = NewCertificate(caKey.get(), "cloudsim throwaway CA");
  // The CA names itself as issuer. Signing comes last because the signature covers the extensions,
  // and the subject key identifier must be present before the server certificate refers to it.
  if (!ca || X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get())) != 1 ||
      !AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      !AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
      !AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
      X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0) {
    return fail("cannot make the CA certificate");
  }

  CertPtr server = NewCertificate(serverKey.get(), "127.0.0.1");
  if (!server || X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get())) != 1 ||
      !AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE") ||
      !AddExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature") ||
      !AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
      !AddExtension(server.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
      !AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always") ||
      X509_sign(server.get(), caKey.get(), EVP_sha256()) == 0) {
    return fail("cannot make the server certificate");
  }

  const TlsMaterial files = MaterialFilesIn(folder);
  // The CA key is not written and goes away on return, so nothing more can be signed by this CA. A
  // newly made set therefore needs its new ca.pem trusted.
  if (!WritePem(files.caFile, false, [&](FILE* f) { return PEM_write_X509(f, ca.get()) == 1; }) ||
      !WritePem(files.certFile, false,
                [&](FILE* f) { return PEM_write_X509(f, server.get()) == 1; }) ||
      !WritePem(files.keyFile, true, [&](FILE* f) {
        return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
      })) {
    return fail("cannot write the TLS files");
  }
  *out = files;
  return true;
}

bool ReadTlsMaterial(const std::string& folder, TlsMaterial* out) {
  const TlsMaterial files = MaterialFilesIn(folder);
  const CertPtr ca(ReadPem<X509>(files.caFile, PEM_read_X509));
  const CertPtr server(ReadPem<X509>(files.certFile, PEM_read_X509));
  const KeyPtr key(ReadPem<EVP_PKEY>(files.keyFile, PEM_read_PrivateKey));
  // The key must belong to the server certificate, which catches a set mixed from two runs. No
  // reason is reported, since Start answers false by making new files.
  if (!ca || !server || !key || X509_check_private_key(server.get(), key.get()) != 1) return false;
  *out = files;
  return true;
}

}  // namespace cloudsim
