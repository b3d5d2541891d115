// The answers of the newer request families as their handlers read them:
// the device-setting relay envelopes (each form), the service envelope,
// the face-list and car-park envelopes, the strict envelope, and the data
// reader that copies an answer's members into a record's fields (numbers
// of any size and type among them). The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "requests/answer_reader.h"
#include "requests/car_license/car_license_steps.h"
#include "requests/device_settings/device_command.h"
#include "requests/face_list/face_steps.h"

namespace {

// Every member of the answer's data read in every way a record's field is.
void ReadEveryMember(const Json::Value& data) {
  DataReader reader("[Fuzz]", data);
  if (!data.isObject()) return;
  char text[64];
  for (const std::string& name : data.getMemberNames()) {
    const Json::Value& member = data[name];
    reader.Int(member);
    reader.Unsigned(name.c_str());
    reader.NumberOrText(member);
    reader.Double(name.c_str());
    reader.Bool(member);
    reader.Text(member, text, sizeof text);
    reader.List(member);
    reader.Object(member);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string answer(reinterpret_cast<const char*>(data) + 1, size - 1);
  SdkResult result{};
  Json::Value root;
  switch (data[0] % 8) {
    case 0:
    case 1:
    case 2: {
      static const RelayEnvelope kEnvelopes[] = {RelayEnvelope::Code, RelayEnvelope::ErrorOrCode};
      RelayAnswer relay;
      ReadRelayAnswer("[Fuzz]", answer, kEnvelopes[data[0] % 8 % 2], relay, (data[0] & 0x80) != 0);
      break;
    }
    case 3: {
      ServiceAnswer service;
      if (ReadServiceAnswer("[Fuzz]", answer, service, false)) ReadEveryMember(service.data);
      IsUsable(service);
      break;
    }
    case 4:
      ParseDeviceSettingResponse("[Fuzz]", answer);
      break;
    case 5:
      facesteps::ReadFaceAnswer("[Fuzz]", answer, result, root, (data[0] & 0x80) != 0);
      break;
    case 6:
      ReadCheliuAnswer("[Fuzz]", answer, result, root);
      break;
    default: {
      // Its handlers hold the guard: a "code" that is no number throws the
      // JSON library's error, which they log and report nothing for.
      int serviceCode = 0;
      try {
        ParseEnvelopeStrict("[Fuzz]", answer, result, root, serviceCode);
      } catch (const Json::Exception&) {
      }
      break;
    }
  }
  return 0;
}
