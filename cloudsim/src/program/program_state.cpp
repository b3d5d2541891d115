/*
 * Carries a ProgramState to the state file and back as one JSON object. Reader and writer share
 * nothing but the member names, so a name changed on one side must change on the other. Reading is
 * strict about the file as a whole and lenient about its members: a member that is absent or of
 * the wrong type becomes port 0 or an empty text, which stand for "none".
 */
#include "program/program_state.h"

#include <json/json.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <vexor/base/folders.h>

namespace cloudsim {
namespace {

std::string StateFileIn(const std::string& folder) { return folder + "/state.json"; }

// A port as the file holds it; anything but a number of 1-65535 is none.
int PortOf(const Json::Value& value) {
  if (!value.isInt()) return 0;
  const int port = value.asInt();
  return port > 0 && port <= 65535 ? port : 0;
}

// The caller passes a JSON object. An absent member reads as null there, which is not a string and
// so gives the empty text.
std::string TextOf(const Json::Value& object, const char* name) {
  const Json::Value& value = object[name];
  return value.isString() ? value.asString() : std::string{};
}

// Appends to streamPorts, so it expects the fresh state that ReadProgramState has just made. The
// casts lose nothing, as PortOf returns at most 65535.
void ReadChain(const Json::Value& chain, ChainAddresses* out) {
  out->listPort = PortOf(chain["list"]);
  out->entryPort = static_cast<uint16_t>(PortOf(chain["entry"]));
  if (chain["streams"].isArray()) {
    // An unusable element is kept as 0 rather than dropped, so that the ports after it keep their
    // places in the list.
    for (const Json::Value& port : chain["streams"]) out->streamPorts.push_back(static_cast<uint16_t>(PortOf(port)));
  }
  out->mediaPort = static_cast<uint16_t>(PortOf(chain["media"]));
  out->rtmpPort = static_cast<uint16_t>(PortOf(chain["rtmp"]));
  out->cameraAddress = TextOf(chain, "camera_address");
  out->listKey = TextOf(chain, "list_key");
  out->cameraLogin = TextOf(chain, "camera_login");
}

Json::Value ChainJson(const ChainAddresses& chain) {
  Json::Value out(Json::objectValue);
  out["list"] = chain.listPort;
  out["entry"] = chain.entryPort;
  out["streams"] = Json::Value(Json::arrayValue);
  for (const uint16_t port : chain.streamPorts) out["streams"].append(port);
  out["media"] = chain.mediaPort;
  out["rtmp"] = chain.rtmpPort;
  out["camera_address"] = chain.cameraAddress;
  out["list_key"] = chain.listKey;
  out["camera_login"] = chain.cameraLogin;
  return out;
}

}  // namespace

bool ReadProgramState(const std::string& folder, ProgramState* state, std::string* error) {
  *state = ProgramState{};
  std::ifstream in(StateFileIn(folder));
  // The state is already reset here, so a first start gets the defaults.
  if (!in) return true;
  std::ostringstream text;
  text << in.rdbuf();
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string why;
  const std::string bytes = text.str();
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  // Parsing alone is not enough: an array or a bare number is valid JSON too, but the lookups by
  // name below need an object.
  if (!reader->parse(bytes.data(), bytes.data() + bytes.size(), &root, &why) || !root.isObject()) {
    *error = StateFileIn(folder) + " is not a state file: " + why;
    return false;
  }
  const Json::Value& services = root["services"];
  if (services.isObject()) {
    for (const std::string& index : services.getMemberNames()) {
      const int port = PortOf(services[index]);
      // JSON member names are text, so the service index is turned back into a number: "3" with
      // port 18080 becomes servicePorts[3] = 18080. Names such as "-1" or "1a" and entries without
      // a usable port are skipped.
      if (port != 0 && !index.empty() && index.find_first_not_of("0123456789") == std::string::npos) {
        state->servicePorts[std::stoi(index)] = port;
      }
    }
  }
  state->controlPort = PortOf(root["control"]);
  state->recordPort = PortOf(root["record"]);
  if (root["chain"].isObject()) ReadChain(root["chain"], &state->chain);
  state->appKey = TextOf(root, "app_key");
  state->storagePassword = TextOf(root, "storage_password");
  return true;
}

bool WriteProgramState(const std::string& folder, const ProgramState& state, std::string* error) {
  Json::Value root(Json::objectValue);
  root["services"] = Json::Value(Json::objectValue);
  for (const auto& [index, port] : state.servicePorts) root["services"][std::to_string(index)] = port;
  root["control"] = state.controlPort;
  root["record"] = state.recordPort;
  root["chain"] = ChainJson(state.chain);
  root["app_key"] = state.appKey;
  root["storage_password"] = state.storagePassword;
  const std::string file = StateFileIn(folder);
  // Made for its owner alone before anything is in it; a rewrite keeps the mode.
  const int made = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  // Only the file's existence and mode matter here, so the descriptor goes at once. A failed open
  // is not reported by itself; the write that follows decides.
  if (made >= 0) close(made);
  // open applies its mode only to a file it creates, so chmod also narrows one that was there
  // before with wider rights.
  if (!vexbase::ReplaceFileContents(file, Json::writeString(Json::StreamWriterBuilder(), root)) ||
      chmod(file.c_str(), 0600) != 0) {
    *error = "cannot write " + file;
    return false;
  }
  return true;
}

std::string SessionsFileIn(const std::string& folder) { return folder + "/sessions.txt"; }

}  // namespace cloudsim
