/*
 * Reads a JSON speed command out of raw device data and writes the JSON answer to one.
 * ParseSpeedCommand yields nothing unless the text is an object with the expected control code and
 * a level given as a string; SpeedAnswer turns a SpeedCommand back into bytes. No state is kept
 * between calls.
 */
#include "playback_speed.h"

#include <json/json.h>

#include <algorithm>
#include <memory>

namespace cloudsim::stream {

namespace {
constexpr char kSpeedControl[] = "50031";
}  // namespace

std::optional<SpeedCommand> ParseSpeedCommand(const Bytes& deviceData) {
  const auto end = std::find(deviceData.begin(), deviceData.end(), uint8_t{0});
  const std::string text(deviceData.begin(), end);
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  // isObject has to pass before root is indexed by name, because JsonCpp rejects that on an array
  // or a number.
  if (text.empty() || !reader->parse(text.data(), text.data() + text.size(), &root, nullptr) || !root.isObject() ||
      root["control"].asString() != kSpeedControl || !root["level"].isString()) {
    return std::nullopt;
  }
  SpeedCommand command;
  try {
    // stoi throws on text without a leading number and on values beyond int, and both end as no
    // command. It stops at the first character that does not fit, so "2x" gives 2.
    command.exponent = std::stoi(root["level"].asString());
  } catch (const std::exception&) {
    return std::nullopt;
  }
  command.channel = root["channel"].asString();
  // A missing or non-string userid becomes "0", which SpeedAnswer answers under "level" and
  // without a userid.
  command.user = root["userid"].isString() ? root["userid"].asString() : "0";
  return command;
}

Bytes SpeedAnswer(const SpeedCommand& command) {
  Json::Value answer(Json::objectValue);
  answer["state"] = "0";
  answer["channel"] = command.channel;
  if (command.user == "0") {
    answer["level"] = std::to_string(command.exponent);
  } else {
    answer["value"] = std::to_string(command.exponent);
    answer["userid"] = command.user;
  }
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  const std::string text = Json::writeString(writer, answer);
  return Bytes(text.begin(), text.end());
}

}  // namespace cloudsim::stream
