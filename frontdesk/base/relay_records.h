#pragma once
// The small records of the notifications whose route reads them: the
// window a request named, the value it carries, and the counters and
// states the relay keeps in AppContext.
#include <apigate/sdk_result.h>

#include <cstdint>

// {value, window}: the requests that name the window to answer.
struct RelayValueWindow {
  int32_t value;
  uint32_t window;
};

// {value, window, count as decimal text}: the cash list views.
struct RelayValueWindowCount {
  int32_t value;
  uint32_t window;
  char count[32];
};

// {first, second}: the leading fields the tour-group and my-list answers carry.
struct RelayTwoFields {
  int32_t first;
  int32_t second;
};

// Unread counts of the inspection audits and the event centre.
struct RelayUnreadCounts {
  int32_t auditUnread;
  int32_t eventUnread;
};

// The device-function query: the two values in the fifth and sixth fields.
struct RelayDeviceFunction {
  int32_t fields[4];
  int32_t value;
  int32_t detail;
};

// The user configuration: the overdue-task state in the fifth field.
struct RelayUserConfig {
  int32_t fields[4];
  int32_t overdueTaskState;
};

// Records whose first word selects the receiver.
struct RelayKindRecord {
  int32_t kind;
};

// Records whose fifth word selects the receiver.
struct RelayFifthKind {
  int32_t fields[4];
  int32_t kind;
};

// The record-query failure: its second field is the query kind.
struct RelayQueryFailure {
  int32_t first;
  int32_t kind;
};

// The trade-list end: {kind, window}.
struct RelayKindWindow {
  int32_t kind;
  uint32_t window;
};

// The cloud-file upload answer (the whole 1300-byte upload record): its
// last field is the window to answer.
struct RelayUploadAnswer {
  uint8_t head[1296];
  uint32_t window;
};
static_assert(sizeof(RelayUploadAnswer) == 1300);

// The widget-check result kept whole.
struct RelayWidgetCheck {
  int32_t words[7];
};

// The controlled-user status kept whole.
struct RelayControlStatus {
  int32_t words[36];
};

// Template details: the window to answer is the second field.
struct RelayTemplateDetails {
  int32_t first;
  uint32_t window;
};

// The business account answer: the window to answer is the first field.
struct RelayWindowFirst {
  uint32_t window;
};
