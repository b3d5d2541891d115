/*
 * Builds the settings and ready files from a simulator's current state. Both writers gather their
 * values, make the whole text in memory and hand it to WriteFileAtomically, whose result they
 * return. They need open listeners, since before that the addresses are empty and the ports 0;
 * Simulator::Start therefore writes the settings only after its listeners are open.
 */
#include "server/run_files.h"

#include "cloudsim/simulator.h"
#include "server/json_util.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace cloudsim {

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error) {
  // The temporary file lies beside its target, so the rename stays within one file system, where
  // it can replace the old file in one step.
  const std::string temporary = path + ".part";
  {
    // The inner block closes the stream before the rename below.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing brings buffered write errors, such as a full disk, to light here. A failed open
    // also leaves the stream in a failed state, so this one test covers both, and the old file at
    // path is still untouched.
    if (!out.flush()) {
      if (error) *error = "cannot write " + temporary;
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    if (error) *error = "cannot rename " + temporary;
    return false;
  }
  return true;
}

bool WriteClientSettings(const Simulator& simulator, const std::string& path,
                         std::string* error) {
  std::vector<SettingsLine> lines = {
      {"service", "domain_service", simulator.DomainServiceUrl()},
      {"service", "ca_file", simulator.CaFile()},
      {"service", "app_key", simulator.AppKey()},
      {"service", "plan_service_base_url", simulator.BaseUrl(kPlanService)},
      {"service", "track_base_url", simulator.BaseUrl(kStatsService)},
      {"upyun", "api_host", simulator.BaseUrl(kStorageService)},
      // The web portal whose pages the event host shows inside the client.
      {"client", "portal_address", simulator.BaseUrl(kWebsiteService) + "/portal"},
  };
  // Added lines come after the built-in ones, so a key that repeats a built-in one is written a
  // second time, later in the same section.
  const std::vector<SettingsLine>& more = simulator.options().clientSettings;
  lines.insert(lines.end(), more.begin(), more.end());
  // Sections keep the order of their first line. An added line for "service" thus joins the
  // existing [service] block, while one for a new section opens a block after [client].
  std::vector<std::string> sections;
  for (const SettingsLine& line : lines) {
    if (std::find(sections.begin(), sections.end(), line.section) == sections.end()) sections.push_back(line.section);
  }
  std::string text = "; Settings that the simulated service shares with the client.\n";
  for (const std::string& section : sections) {
    text += "[" + section + "]\n";
    for (const SettingsLine& line : lines) {
      if (line.section == section) text += line.key + "=" + line.value + "\n";
    }
  }
  return WriteFileAtomically(path, text, error);
}

bool WriteReadyFile(const Simulator& simulator, const std::string& path,
                    const std::string& controlUrl, const std::string& deviceChainJson, std::string* error) {
  Json::Value ready(Json::objectValue);
  // The text is parsed straight into its member. With empty text the test stops at its first half,
  // so "device_chain" is not even created.
  if (!deviceChainJson.empty() && !ParseJson(deviceChainJson, &ready["device_chain"])) {
    if (error) *error = "the device chain's ready member is not JSON";
    return false;
  }
  ready["tls"] = simulator.options().tls;
  ready["domain_service"] = simulator.DomainServiceUrl();
  ready["ca_file"] = simulator.CaFile();
  ready["client_settings"] = simulator.ClientSettingsFile();
  ready["app_key"] = simulator.AppKey();
  ready["control"] = controlUrl;
  ready["run_folder"] = simulator.RunFolder();
  Json::Value services(Json::arrayValue);
  // ServiceIndexes covers only the numbered table, so the domain service is put in front here.
  // Storage and the plan service get members of their own further down.
  std::vector<int> indexes{kDomainService};
  indexes.insert(indexes.end(), ServiceIndexes().begin(), ServiceIndexes().end());
  for (const int index : indexes) {
    Json::Value service(Json::objectValue);
    service["index"] = index;
    service["short_name"] = std::string(ServiceShortName(index));
    service["base"] = simulator.BaseUrl(index);
    service["port"] = simulator.Port(index);
    services.append(service);
  }
  ready["services"] = services;
  ready["storage"] = simulator.BaseUrl(kStorageService);
  ready["plan_service"] = simulator.BaseUrl(kPlanService);
  Json::Value accounts(Json::arrayValue);
  // The loop refers to a member of the temporary world copy, which keeps that copy alive until the
  // loop ends.
  for (const Account& account : simulator.WorldCopy().accounts) {
    Json::Value entry(Json::objectValue);
    entry["account"] = account.account;
    entry["password"] = account.password;
    accounts.append(entry);
  }
  ready["accounts"] = accounts;
  return WriteFileAtomically(path, CompactJson(ready) + "\n", error);
}

}  // namespace cloudsim
