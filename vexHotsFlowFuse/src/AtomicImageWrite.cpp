/*
 * Encodes a picture in memory, writes it to a temporary file beside the target and renames that
 * over the target. Encoding comes first, so an unsupported format fails before the disk is
 * touched.
 */
#include "AtomicImageWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

namespace vexfuse {
namespace {

std::string ExtensionOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "a.b/plan" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot);
}

bool Encode(const cv::Mat& image, const std::string& extension, std::vector<uchar>& bytes) {
  if (extension.size() < 2) return false;
  try {
    return cv::imencode(extension, image, bytes);
  } catch (const cv::Exception&) {
    return false;  // the writer knows no format by this extension
  }
}

bool WriteAll(int fd, const std::vector<uchar>& bytes) {
  size_t written = 0;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped.
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) return false;
    written += static_cast<size_t>(n);
  }
  // mkstemp creates the file with mode 0600, so it is opened to other readers here. The sync puts
  // the data on disk before the rename makes it visible.
  return ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
}

}  // namespace

bool WriteImageAtomically(const cv::Mat& image, const char* path) {
  const std::string target = path;
  std::vector<uchar> bytes;
  if (!Encode(image, ExtensionOf(target), bytes)) return false;
  std::string temporary = target + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes);
  const bool closed = ::close(fd) == 0;
  if (written && closed && ::rename(temporary.c_str(), target.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

}  // namespace vexfuse
