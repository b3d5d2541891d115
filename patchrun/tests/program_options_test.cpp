// The programs answer --help and --version and end, without a window or a
// change to anything: the client, its helper, the update installer, the
// uninstaller and the video-wall launcher. The update installer does so
// from a folder of its own with no library of ours beside it, as it runs
// from the data folder's upd/.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <vexor/base/program_version.h>
#include <vexor/testsupport/temp_dir.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct Answer {
  int status = -1;
  std::string output;
};

// Runs `command` through the shell without a display and with a data folder
// of its own; its standard output and exit status.
Answer RunForAnswer(const std::string& command, const std::string& data) {
  Answer answer;
  FILE* pipe = ::popen(("env -u DISPLAY -u LD_LIBRARY_PATH VEXOR_DATA_DIR='" + data + "' " + command).c_str(), "r");
  if (!pipe) return answer;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) answer.output.append(buffer, got);
  const int status = ::pclose(pipe);
  answer.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return answer;
}

TEST(ProgramOptionsTest, EveryProgramPrintsItsHelpAndVersionAndEnds) {
  vextest::TempDir temp;
  const std::string alone = temp.File("upd/");
  std::filesystem::create_directories(alone);
  std::filesystem::copy_file(std::string(PATCHRUN_PROGRAM_DIR) + "patchrun", alone + "updated");
  struct Program {
    std::string name;
    std::string path;
  };
  const std::string bin = PATCHRUN_PROGRAM_DIR;
  const Program programs[] = {{"vexor", bin + "vexor"},
                              {"vexord", bin + "vexord"},
                              {"patchrun", alone + "updated"},
                              {"uninst", bin + "uninst"},
                              {"screenlet", bin + "screenlet"}};
  for (const Program& program : programs) {
    SCOPED_TRACE(program.path);
    const std::string data = temp.File(program.name + "-data/");
    const Answer version = RunForAnswer("'" + program.path + "' --version", data);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, program.name + " " + vexbase::BuildVersion() + "\n");
    const Answer help = RunForAnswer("'" + program.path + "' --help", data);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Usage: " + program.name, 0), 0u) << help.output;
    EXPECT_NE(help.output.find("--version"), std::string::npos) << help.output;
    EXPECT_FALSE(std::filesystem::exists(data)) << "nothing was started: no data folder was made";
  }
}

}  // namespace
