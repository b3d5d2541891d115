#pragma once
// What a message-centre item shows for its message: the title line (the
// category's name or the message's title, then the time of day), the
// content and its tooltip, the kind a click reads and the first tag.
#include <apigate/message_records.h>

#include <cstdint>
#include <string>

struct MsgItemTexts {
  std::wstring title;
  std::wstring content;
  std::wstring tooltip;
  std::wstring kind;              // empty: a click opens nothing
  uint64_t firstTag = 0;
  std::wstring contentKind;       // image items: the content control's kind
  uint64_t contentTag = 0;
  // The content holds link markup (the text in it escaped) and is drawn as
  // such; the tooltip shows the plain text.
  bool contentIsMarkup = false;
  std::wstring plainContent;
};

// The texts of a text item (`image` false) or of an image item.
MsgItemTexts ComposeMsgItemTexts(const SdkMsgInfo& message, bool image);

// The tooltip of a content: above 500 characters cut before its last ","
// that lies beyond character 100 (else at 500) with "..."; otherwise the
// content itself.
std::wstring MsgItemTooltip(const std::wstring& content);
