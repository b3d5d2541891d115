// Makes an installation the way the setup program does, for the update's
// end-to-end tests: the setup program's own install run into the folder
// given, with the uninstall entry in the file-backed registry of
// $VEXOR_DATA_DIR, over a small payload (a client, its helper, a layout and
// a notes file) or over the build's real payload (setup.ini, vexor.zip and
// system.zip of the payload folder). Its minimum run time passes on a clock
// of its own.
//   patchrun_make_prefix <install folder> [<payload folder>]
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <fstream>
#include <vector>

#include "installer_test_support.h"
#include "process_logic.h"
#include "zip_write.h"

namespace {

std::string PrefixRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string PrefixZip(const std::string& path, const std::vector<installertest::PayloadEntry>& entries) {
  ZipArchiveWriter writer(path);
  for (const installertest::PayloadEntry& entry : entries) {
    if (entry.name.back() == '/') writer.AddFolder(entry.name);
    else writer.Add(entry.name, entry.bytes, entry.mode);
  }
  writer.Close();
  return PrefixRead(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 2;
  vexbase::ManualClock clock;
  clock.SetAutoAdvance(true);
  vexbase::SetClock(&clock);
  CProcessLogic* logic = CProcessLogic::GetInstance();
  logic->Reset();
  const std::string work = vexbase::DataFolder() + "prefix-payload/";
  vexbase::EnsureFolder(work);
  std::string setupIni = installertest::kTestSetupIni;
  std::string program;
  std::string system;
  if (argc == 3) {
    const std::string payload = std::string(argv[2]) + "/";
    setupIni = PrefixRead(payload + "setup.ini");
    program = PrefixRead(payload + "vexor.zip");
    system = PrefixRead(payload + "system.zip");
    if (setupIni.empty() || program.empty() || system.empty()) return 5;
  } else {
    program = PrefixZip(work + "vexor.zip", {{"targetdir/"},
                                             {"targetdir/vexor", "client version 1", 0755},
                                             {"targetdir/vexord", "helper version 1", 0755},
                                             {"targetdir/ResCfg/"},
                                             {"targetdir/ResCfg/MAIN_WND.xml", "<Window version=\"1\"/>"},
                                             {"targetdir/notes.txt", "version 1\n"}});
    system = PrefixZip(work + "system.zip", {{"systemdir/"}});
  }
  logic->resources = {setupIni, program, system};
  if (!logic->ExportSetting()) return 3;
  vexbase::EnsureFolder(argv[1]);
  logic->SetInstallPath(vexbase::Utf8ToWide(argv[1]));
  const unsigned result = logic->OperateFun();
  logic->RemoveWorkFolder();
  vexbase::SetClock(nullptr);
  return result == 0 ? 0 : 4;
}
