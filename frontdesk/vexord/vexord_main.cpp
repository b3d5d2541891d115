// vexord: the client's helper for log clean-up, ending or restarting the
// client, and the handler of "vexord:" links. One command per run, as one
// argument.
#include <vexor/base/folders.h>
#include <vexor/base/program_version.h>

#include <cstdio>
#include <string>

#include "vexord/daemon_commands.h"

namespace {

constexpr char kVexordUsage[] =
    "Usage: vexord -deletelogfile#\"<folder>\" | -terminate#<pid>[#r|#rl|#rml] | vexord:<link>\n"
    "The Vexor client's helper: removes old log files, ends or restarts the\n"
    "client, and hands a vexord: link to the client.\n"
    "  --help       print this text and exit\n"
    "  --version    print the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  if (vexbase::AnswerInfoOption(argc, argv, "vexord", kVexordUsage)) return 0;
  vexbase::KeepDataPrivate(false);
  if (argc != 2) {
    std::fputs(kVexordUsage, stderr);
    return 2;
  }
  const int status = vexord::RunCommand(argv[1], vexbase::ProgramFolder());
  if (status == 2) std::fprintf(stderr, "vexord: not a command or link this program takes\n");
  return status;
}
