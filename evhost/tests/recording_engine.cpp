/*
 * Keeps events in memory and, when EVHOST_RECORD_FILE is set, also appends each to that file as a
 * line led by the process id.
 */
#include "recording_engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

void RecordingEngine::Record(const std::string& event) {
  events_.push_back(event);
  const char* path = std::getenv("EVHOST_RECORD_FILE");
  if (!path) return;
  const std::string line = std::to_string(getpid()) + " " + event + "\n";
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0) return;
  const ssize_t written = write(fd, line.data(), line.size());
  (void)written;
  close(fd);
}
