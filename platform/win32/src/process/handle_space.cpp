#include "handle_space.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <set>

#include "messages/ipc_server.h"
#include "runtime_folder.h"
#include "vexor/base/file_lock.h"

namespace vexwin32 {
namespace {

std::string BlockFile(uint32_t block) { return RuntimeFolder() + "block-" + std::to_string(block); }

std::string ReadSmallFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  char buffer[512];
  const ssize_t got = read(fd, buffer, sizeof(buffer) - 1);
  close(fd);
  if (got <= 0) return "";
  std::string text(buffer, static_cast<size_t>(got));
  const size_t end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end);
}

// The socket name a block's link holds, when the block file is one; empty
// otherwise. Only a name beside the link is taken, never a path elsewhere.
std::string LinkedSocketName(const std::string& path) {
  char target[256];
  const ssize_t got = readlink(path.c_str(), target, sizeof(target) - 1);
  if (got <= 0) return "";
  const std::string name(target, static_cast<size_t>(got));
  return name.find('/') == std::string::npos && name != "." && name != ".." ? name : "";
}

bool EndpointAnswers(const std::string& path) {
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  memcpy(address.sun_path, path.c_str(), path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return ok;
}

class Space {
 public:
  uint32_t Allocate() {
    std::lock_guard lock(mutex_);
    if (current_ == 0 || nextLow_ > 0xFFFF) {
      current_ = ClaimBlock();
      nextLow_ = 1;
    }
    return ((current_ + 1) << 16) | nextLow_++;
  }

  bool Owns(uint32_t block) {
    std::lock_guard lock(mutex_);
    return blocks_.count(block) != 0;
  }

 private:
  uint32_t ClaimBlock() {
    const std::string endpoint = EnsureIpcServer();
    const uint32_t start = kFirstBlock + (static_cast<uint32_t>(getpid()) * 7919u) % (kBlockCount - kFirstBlock);
    if (endpoint.empty()) return Remember(FirstUnusedLocally(start));
    const vexbase::FileLock claiming(RuntimeFolder() + "blocks.lock", vexbase::FileLock::Kind::kExclusive);
    uint32_t chosen = 0;
    for (uint32_t i = 0; i < kBlockCount - kFirstBlock && !chosen; ++i) {
      const uint32_t block = kFirstBlock + (start - kFirstBlock + i) % (kBlockCount - kFirstBlock);
      if (blocks_.count(block)) continue;
      const std::string owner = BlockFileOwner(BlockFile(block));
      if (!owner.empty() && EndpointAnswers(owner)) continue;
      // A folder that takes no claim of a free block takes none of the
      // others either: the block is then this process's alone, unnamed.
      if (!WriteBlockFile(block, endpoint)) break;
      chosen = block;
    }
    return Remember(chosen ? chosen : FirstUnusedLocally(start));
  }

  // The endpoint and the pid in a file, or, where the disk takes no more
  // data (full, or a file size limit), a link named by the block whose
  // target is the socket's name beside it: a link that short needs no data
  // block, so the process's windows stay reachable from the others.
  static bool WriteBlockFile(uint32_t block, const std::string& endpoint) {
    const std::string path = BlockFile(block);
    const std::string temp = path + ".new";
    // A link one left behind is not followed: the temporary is made anew.
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string text = endpoint + "\n" + std::to_string(getpid()) + "\n";
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool closed = close(fd) == 0;
    if (written && closed && rename(temp.c_str(), path.c_str()) == 0) return true;
    unlink(temp.c_str());
    const std::string folder = RuntimeFolder();
    if (endpoint.rfind(folder, 0) != 0) return false;
    if (symlink(endpoint.substr(folder.size()).c_str(), temp.c_str()) != 0) return false;
    if (rename(temp.c_str(), path.c_str()) == 0) return true;
    unlink(temp.c_str());
    return false;
  }

  uint32_t FirstUnusedLocally(uint32_t start) {
    uint32_t block = start;
    while (blocks_.count(block)) block = kFirstBlock + (block + 1 - kFirstBlock) % (kBlockCount - kFirstBlock);
    return block;
  }

  uint32_t Remember(uint32_t block) {
    blocks_.insert(block);
    return block;
  }

  std::mutex mutex_;
  std::set<uint32_t> blocks_;
  uint32_t current_ = 0;
  uint32_t nextLow_ = 1;
};

Space& TheSpace() {
  static auto* space = new Space();
  return *space;
}

uint32_t BlockOf(uint32_t handle) { return (handle >> 16) - 1; }

}  // namespace

std::string BlockFileOwner(const std::string& path) {
  const std::string linked = LinkedSocketName(path);
  return linked.empty() ? ReadSmallFile(path) : RuntimeFolder() + linked;
}

uint32_t NewWindowHandle() { return TheSpace().Allocate(); }

bool IsOwnHandle(uint32_t handle) { return handle >= 0x20000 && TheSpace().Owns(BlockOf(handle)); }

std::string EndpointOfHandle(uint32_t handle) {
  if (handle < 0x20000 || handle > 0x7FFFFFFF || IsOwnHandle(handle)) return "";
  if (RuntimeFolder().empty()) return "";
  const std::string endpoint = BlockFileOwner(BlockFile(BlockOf(handle)));
  return endpoint == OwnIpcEndpoint() ? "" : endpoint;
}

std::vector<std::string> OtherEndpoints() {
  std::vector<std::string> endpoints;
  const std::string folder = RuntimeFolder();
  if (folder.empty()) return endpoints;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return endpoints;
  std::set<std::string> seen;
  const std::string own = OwnIpcEndpoint();
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind("block-", 0) != 0 || name.find('.') != std::string::npos) continue;
    const std::string endpoint = BlockFileOwner(folder + name);
    if (!endpoint.empty() && endpoint != own && seen.insert(endpoint).second) endpoints.push_back(endpoint);
  }
  closedir(dir);
  return endpoints;
}

}  // namespace vexwin32
