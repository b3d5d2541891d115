// Shared main of every test program: descriptors 0-2 are kept open (CI has
// no standard input, and several components treat a socket value of 0 as
// "none"), and the process gets its own data folder unless the test run
// already chose one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "vexor/testsupport/temp_dir.h"

namespace {

void KeepStandardDescriptorsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) {
      const int opened = open("/dev/null", O_RDWR);
      if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  KeepStandardDescriptorsOpen();
  testing::InitGoogleTest(&argc, argv);
  vextest::TempDir dataFolder;
  if (!getenv("VEXOR_DATA_DIR")) setenv("VEXOR_DATA_DIR", dataFolder.path().c_str(), 1);
  return RUN_ALL_TESTS();
}
