#include "server/run_files.h"

#include "cloudsim/simulator.h"
#include "server/json_util.h"

#include <cstdio>
#include <fstream>

namespace cloudsim {

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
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
  std::string text =
      "; Settings that the simulated service shares with the client.\n"
      "[service]\n";
  text += "domain_service=" + simulator.DomainServiceUrl() + "\n";
  text += "ca_file=" + simulator.CaFile() + "\n";
  text += "app_key=" + simulator.AppKey() + "\n";
  text += "[upyun]\n";
  text += "api_host=" + simulator.BaseUrl(kStorageService) + "\n";
  return WriteFileAtomically(path, text, error);
}

bool WriteReadyFile(const Simulator& simulator, const std::string& path,
                    const std::string& controlUrl, std::string* error) {
  Json::Value ready(Json::objectValue);
  ready["tls"] = simulator.options().tls;
  ready["domain_service"] = simulator.DomainServiceUrl();
  ready["ca_file"] = simulator.CaFile();
  ready["client_settings"] = simulator.ClientSettingsFile();
  ready["app_key"] = simulator.AppKey();
  ready["control"] = controlUrl;
  ready["run_folder"] = simulator.RunFolder();
  Json::Value services(Json::arrayValue);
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
  Json::Value accounts(Json::arrayValue);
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
