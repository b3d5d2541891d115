// vexord: the client's helper for log clean-up, ending or restarting the
// client, and the handler of "vexord:" links. One command per run, as one
// argument.
#include <vexor/base/folders.h>

#include <cstdio>
#include <string>

#include "vexord/daemon_commands.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vexord -deletelogfile#\"<folder>\" | -terminate#<pid>[#r|#rl|#rml] | vexord:<link>\n");
    return 2;
  }
  const int status = vexord::RunCommand(argv[1], vexbase::ProgramFolder());
  if (status == 2) std::fprintf(stderr, "vexord: not a command or link this program takes\n");
  return status;
}
