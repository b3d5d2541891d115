#pragma once
// What the pop-up of a message pushed by the service shows of its record
// (UTF-8 texts); the push-message tip (base/notify_boxes.h) and its prompt
// (ui/tip_dialogs.h) share it.
#include <string>

struct PushMessageText {
  std::string time;
  std::string title;
  std::string content;
};
