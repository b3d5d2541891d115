/*
 * Splits a received byte stream into JSON texts and builds the server's answers in the same
 * framing.
 */
#include "record_frames.h"

#include <memory>

namespace cloudsim::record {

bool TakeFrame(std::string* pending, std::string* frame) {
  const size_t end = pending->find("\r\n\r\n");
  if (end == std::string::npos) return false;
  *frame = pending->substr(0, end);
  // Bytes after the terminator stay for the next call, so a caller loops until false.
  pending->erase(0, end + 4);
  return true;
}

bool ParseFrame(const std::string& text, Json::Value* root) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), root, &errors) && root->isObject();
}

std::string AnswerFrame(const std::string& cmd, int error, const std::string& reason, const std::string& serial,
                        const Json::Value& data) {
  Json::Value root(Json::objectValue);
  root["cmd"] = cmd;
  root["error"] = error;
  if (!reason.empty()) root["reason"] = reason;
  root["serial"] = serial;
  root["data"] = data;
  Json::StreamWriterBuilder builder;
  // Without indentation the text is one line, and JSON escapes CR and LF inside strings, so the
  // terminator appears only at the end.
  builder["indentation"] = "";
  return Json::writeString(builder, root) + "\r\n\r\n";
}

}  // namespace cloudsim::record
