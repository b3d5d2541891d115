// The entry server list file: base64 text of DES-encrypted JSON. The first
// byte chooses whether the rest is the file text itself (base64 and cipher
// under attack) or JSON that is encrypted and encoded first (the JSON
// reader and the group rules under attack).
#include <cstddef>
#include <cstdint>
#include <string>

#include "JWNet/entry/entry_config_parser.h"
#include "cloudsim/entry/list_cipher.h"
#include "no_name_lookup.h"

namespace {
constexpr const char* kKey = "fuzz-key";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string text = (data[0] & 1) ? cloudsim::entry::EncodeListFile(rest, kKey) : rest;
  qznet::EntryConfigParser parser(kKey);
  parser.ParseConfig(text);
  parser.ParseConfig(text);
  qznet::EndpointSet endpoints;
  for (uint32_t i = 0; i < parser.GetGroupCount(); ++i) parser.GetGroup(i, &endpoints);
  parser.GetAllEndpoints(&endpoints);
  parser.Version();
  parser.Date();
  return 0;
}
