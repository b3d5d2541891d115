/*
 * Writes an X authority file holding one fresh random cookie, for a server and its clients to
 * share.
 */
#include "vexor/testsupport/x_cookie.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <string_view>

namespace vextest {
namespace {

constexpr unsigned kFamilyWild = 0xFFFF;
constexpr size_t kCookieBytes = 16;

// Two bytes, high one first: 18 becomes 0x00 0x12.
void PutLength(std::string* entry, size_t value) {
  entry->push_back(static_cast<char>((value >> 8) & 0xFF));
  entry->push_back(static_cast<char>(value & 0xFF));
}

void PutField(std::string* entry, std::string_view bytes) {
  PutLength(entry, bytes.size());
  entry->append(bytes);
}

// Family, address, display number, protocol name and data, each counted
// field with its length first (big-endian).
std::string CookieEntry(std::string_view cookie) {
  std::string entry;
  PutLength(&entry, kFamilyWild);
  // The wild family matches any display, so address and display number stay empty, each just a
  // zero length.
  PutField(&entry, "");
  PutField(&entry, "");
  PutField(&entry, "MIT-MAGIC-COOKIE-1");
  PutField(&entry, cookie);
  return entry;
}

}  // namespace

bool WriteXCookieFile(const std::string& path) {
  char cookie[kCookieBytes];
  if (getrandom(cookie, sizeof cookie, 0) != static_cast<ssize_t>(sizeof cookie)) return false;
  const std::string entry = CookieEntry(std::string_view(cookie, sizeof cookie));
  // O_EXCL refuses a path that already exists, and the mode keeps the cookie to its owner.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
  // close comes first in the test, so the descriptor is released even after a short write.
  return close(fd) == 0 && written;
}

}  // namespace vextest
