// The client update repository: the folder the upgrade check links to,
// serving the update files of the world and the manifest upgrademd5.ini
// made from them (section Summary with Count; one section File<n> per
// listed file with FileName, IsMD5 and MD5). A file may be a program of
// the simulator's own folder (the build's update installer and client),
// read as it is asked for.
#include <vexor/base/folders.h>
#include <vexor/base/program_version.h>

#include <fstream>
#include <optional>
#include <string>

#include "routes/routes.h"
#include "server/digest.h"

namespace cloudsim {
namespace {

constexpr char kManifestName[] = "upgrademd5.ini";

// The bytes `file` serves; nothing for a program that is missing or
// cannot carry the announced version.
std::optional<std::string> ContentOf(const UpdateFile& file, const World& world) {
  if (file.program.empty()) return file.content;
  std::ifstream in(vexbase::ProgramFolder() + file.program, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (file.stamped && !vexbase::StampVersionResource(&bytes, world.updateVersion)) return std::nullopt;
  return bytes;
}

std::string ManifestOf(const World& world) {
  std::string text;
  int count = 0;
  for (const UpdateFile& file : world.updateFiles) {
    if (!file.listed) continue;
    std::string md5 = file.md5;
    if (md5.empty()) {
      const std::optional<std::string> content = ContentOf(file, world);
      if (!content) continue;
      md5 = Md5Hex(*content);
    }
    text += "[File" + std::to_string(count++) + "]\r\nFileName=" + file.name + "\r\nIsMD5=" +
            std::to_string(file.isMd5) + "\r\nMD5=" + md5 + "\r\n";
  }
  return "[Summary]\r\nCount=" + std::to_string(count) + "\r\n" + text;
}

// "/update/<version>/<name>" -> "<name>"; empty when the path has no name.
std::string NameInFolder(const std::string& path) {
  const size_t folderEnd = path.find('/', std::string(kUpdateRepositoryPath).size());
  return folderEnd == std::string::npos ? std::string() : path.substr(folderEnd + 1);
}

Answer UpdateFileAnswer(const Request& request, RouteContext& context) {
  const std::string name = NameInFolder(request.path);
  const World& world = context.world();
  if (name == kManifestName) return Answer::Text(200, ManifestOf(world), "text/plain; charset=utf-8");
  for (const UpdateFile& file : world.updateFiles) {
    if (!file.served || file.name != name) continue;
    const std::optional<std::string> content = ContentOf(file, world);
    if (content) return Answer::Text(200, *content, "application/octet-stream");
  }
  return Answer::Text(404, "no such update file: " + name + "\n");
}

}  // namespace

void AddUpdateRoutes(Dispatcher& dispatcher) {
  dispatcher.AddRoute(kClientUpdateService, "GET", kUpdateRepositoryPath, UpdateFileAnswer, TokenRule::None);
}

}  // namespace cloudsim
