/*
 * Reads and creates the file that holds the sealing key. Creation writes a random key to a
 * temporary file and then links it to the final name, so concurrent creators end up with the same
 * file. A creator does not hand back its key: the caller reads the file afterwards to learn which
 * one is in place.
 */
#include "key_file.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vexrecdb {
namespace {

std::string ErrnoText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// A write may take fewer bytes than asked: if 20 of 32 are taken, the next round writes the
// remaining 12. A signal before any byte was written just repeats the call.
bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reads up to `capacity` bytes; the count read, or -1.
ssize_t ReadUpTo(int fd, uint8_t* bytes, size_t capacity) {
  size_t total = 0;
  while (total < capacity) {
    const ssize_t n = read(fd, bytes + total, capacity - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // Zero means end of file, so a short file gives a count below the capacity and not an error.
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(total);
}

}  // namespace

RecdbError ReadKeyFile(const std::string& path, Key& key, std::string& why) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = ErrnoText("cannot open key file", path);
    return errno == ENOENT ? RecdbError::kKeyFileMissing : RecdbError::kKeyFileInvalid;
  }
  // One byte more than a key, to notice a file that is too long.
  std::array<uint8_t, kKeyBytes + 1> buffer{};
  const ssize_t n = ReadUpTo(fd, buffer.data(), buffer.size());
  close(fd);
  // Exactly 32 bytes pass. A 31-byte file gives 31 and any longer file gives 33, and in both cases
  // the caller's key stays unchanged.
  const bool complete = n == static_cast<ssize_t>(kKeyBytes);
  if (complete) std::memcpy(key.data(), buffer.data(), kKeyBytes);
  OPENSSL_cleanse(buffer.data(), buffer.size());
  if (!complete) {
    why = "key file " + path + " does not hold a " + std::to_string(kKeyBytes) + "-byte key";
    return RecdbError::kKeyFileInvalid;
  }
  return RecdbError::kNone;
}

RecdbError CreateKeyFile(const std::string& path, std::string& why) {
  // Saves the work when a file exists; its content is checked by ReadKeyFile.
  if (access(path.c_str(), F_OK) == 0) return RecdbError::kNone;
  Key key{};
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
    why = "no random bytes for a new key";
    return RecdbError::kCryptoFailed;
  }
  // The temporary file sits in the same directory because a hard link cannot cross file systems.
  std::string temp = path + ".new-XXXXXX";
  // mkostemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) {
    OPENSSL_cleanse(key.data(), key.size());
    why = ErrnoText("cannot create key file", path);
    return RecdbError::kKeyFileInvalid;
  }
  temp = name.data();
  // fsync comes before the link, so the final name is not given to a key that is still unflushed.
  const bool written = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, key.data(), key.size()) && fsync(fd) == 0;
  OPENSSL_cleanse(key.data(), key.size());
  close(fd);
  // link() never replaces: when another creator won, its key stays.
  const bool placed = written && (link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST);
  if (!placed) why = ErrnoText("cannot write key file", path);
  // Removes only the temporary name; a key that was linked lives on under the final one.
  unlink(temp.c_str());
  return placed ? RecdbError::kNone : RecdbError::kKeyFileInvalid;
}

}  // namespace vexrecdb
