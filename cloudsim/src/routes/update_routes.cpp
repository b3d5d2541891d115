// The client update repository: the folder the upgrade check links to,
// serving the update files of the world and the manifest upgrademd5.ini
// made from them (section Summary with Count; one section File<n> per
// listed file with FileName, IsMD5 and MD5).
#include <string>

#include "routes/routes.h"
#include "server/digest.h"

namespace cloudsim {
namespace {

constexpr char kManifestName[] = "upgrademd5.ini";

std::string ManifestOf(const World& world) {
  std::string text;
  int count = 0;
  for (const UpdateFile& file : world.updateFiles) {
    if (!file.listed) continue;
    const std::string md5 = file.md5.empty() ? Md5Hex(file.content) : file.md5;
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
    if (file.served && file.name == name) return Answer::Text(200, file.content, "application/octet-stream");
  }
  return Answer::Text(404, "no such update file: " + name + "\n");
}

}  // namespace

void AddUpdateRoutes(Dispatcher& dispatcher) {
  dispatcher.AddRoute(kClientUpdateService, "GET", kUpdateRepositoryPath, UpdateFileAnswer, TokenRule::None);
}

}  // namespace cloudsim
