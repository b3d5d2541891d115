#include "inspection/standard_pics/private_picture_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace inspection {

namespace {

// The parent is the user's own folder: made 0700 when missing, refused
// when it is a link or belongs to someone else.
bool PrivateParentUsable(const std::string& parent) {
  if (parent.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(parent).parent_path(), error);
  if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  return lstat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

}  // namespace

PrivatePictureFolder::PrivatePictureFolder(const std::string& parent) {
  std::string folder = parent;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!PrivateParentUsable(folder)) return;
  std::string pattern = folder + "/standard-pictures-XXXXXX";
  // mkdtemp makes the folder with mode 0700 under a name no other viewer has.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

PrivatePictureFolder::~PrivatePictureFolder() {
  if (path_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::string PrivatePictureFolder::PicturePath(int index) const {
  return path_.empty() ? std::string() : path_ + "/" + std::to_string(index) + ".jpg";
}

bool PrivatePictureFolder::CreateExclusive(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  close(fd);
  if (written == bytes.size()) return true;
  unlink(path.c_str());
  return false;
}

}  // namespace inspection
