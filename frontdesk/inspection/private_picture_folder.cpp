/*
 * Gives pictures a temporary folder that lives as long as its object: the constructor makes it,
 * PicturePath names the numbered files in it, and the destructor removes it with its contents.
 */
#include "inspection/private_picture_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace inspection {

PrivatePictureFolder::PrivatePictureFolder() {
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "vexor-standard-pictures-XXXXXX").string();
  // An empty path_ marks a folder that was not made: PicturePath then returns an empty string and
  // the destructor removes nothing.
  if (error) return;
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
  // With O_CREAT and O_EXCL the open fails when the name already exists, even as a symbolic link,
  // so no existing file is overwritten.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t written = 0;
  while (written < bytes.size()) {
    // A write may take only part of the bytes, so the loop goes on from where the last one ended.
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  close(fd);
  if (written == bytes.size()) return true;
  // A partly written file is removed, so a false result leaves no cut picture behind.
  unlink(path.c_str());
  return false;
}

}  // namespace inspection
