#pragma once
// Frames between processes: a 32-bit little-endian length, then the fields
// of a request or an answer, each written little-endian in a fixed order.
#include <cstdint>
#include <string>
#include <vector>

#include "remote.h"

namespace vexwin32 {

enum class IpcOp : uint32_t {
  kFind = 1,
  kIsWindow = 2,
  kPost = 3,
  kSend = 4,
  kCopyData = 5,
  kInfo = 6,
  kSetWindowPos = 7,
  kShowWindow = 8,
  kSetParent = 9,
  kTopLevel = 10,
  kForeground = 11,
};

inline constexpr uint32_t kMaxFrameBytes = 64u << 20;

struct IpcRequest {
  IpcOp op = IpcOp::kIsWindow;
  uint32_t hwnd = 0;
  uint32_t msg = 0;
  uint32_t timeoutMs = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t flags = 0;
  uint32_t otherHwnd = 0;
  uint64_t dataTag = 0;
  std::string data;
  bool hasClass = false;
  bool hasTitle = false;
  std::wstring className;
  std::wstring title;
};

struct IpcAnswer {
  bool ok = false;
  int64_t result = 0;
  uint32_t error = 0;
  std::vector<uint32_t> handles;
  RemoteWindowInfo info;
};

std::string EncodeRequest(const IpcRequest& request);
bool DecodeRequest(const std::string& body, IpcRequest* request);
std::string EncodeAnswer(const IpcAnswer& answer);
bool DecodeAnswer(const std::string& body, IpcAnswer* answer);

// A frame is complete in `buffer` when it holds the length and that many
// bytes; the body is moved to `body`.
bool TakeFrame(std::string* buffer, std::string* body, bool* malformed);
std::string Framed(const std::string& body);

}  // namespace vexwin32
