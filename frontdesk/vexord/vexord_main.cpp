// vexord: the client's helper for log clean-up and ending or restarting the
// client. One command per run, as one argument.
#include <vexor/base/folders.h>

#include <cstdio>
#include <string>

#include "vexord/daemon_commands.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vexord -deletelogfile#\"<folder>\" | -terminate#<pid>[#r|#rl|#rml]\n");
    return 2;
  }
  return vexord::RunCommand(argv[1], vexbase::ProgramFolder());
}
