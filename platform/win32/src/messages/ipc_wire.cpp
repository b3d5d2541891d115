/*
 * Turns requests and answers into byte strings and back, and cuts a received stream into message
 * bodies. No field names or type tags are written, so each decoder must read exactly the fields
 * its encoder wrote, in the same order and widths; a change to one side needs the same change to
 * the other. An encoded body goes through Framed before it is sent, and TakeFrame recovers it for
 * the matching decoder. Decoding fails on a body that ends early and also on one with bytes left
 * over.
 */
#include "ipc_wire.h"

#include <cstring>

#include "vexor/base/text.h"

namespace vexwin32 {
namespace {

class Writer {
 public:
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U32(uint32_t v) {
    // Lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  // The length prefix lets the bytes hold anything, zeros included; an empty string takes just the
  // four length bytes.
  void Bytes(const std::string& bytes) {
    U32(static_cast<uint32_t>(bytes.size()));
    out_ += bytes;
  }
  void Text(const std::wstring& text) { Bytes(vexbase::WideToUtf8(text)); }
  void Rect(const RECT& r) {
    I32(r.left);
    I32(r.top);
    I32(r.right);
    I32(r.bottom);
  }
  // Moves the buffer out, so a Writer is finished after this call.
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// Reads in step with Writer and checks the remaining length before each access. It keeps a
// reference to the input, which must outlive it. After a failed read the position may already have
// moved past a length or earlier parts, so the caller should give up on the whole body.
class Reader {
 public:
  explicit Reader(const std::string& in) : in_(in) {}
  bool U8(uint8_t* v) {
    if (!Need(1)) return false;
    *v = static_cast<uint8_t>(in_[pos_++]);
    return true;
  }
  bool U32(uint32_t* v) {
    if (!Need(4)) return false;
    *v = 0;
    // The inner cast to uint8_t comes first because char may be signed: a byte 0x80 would
    // otherwise widen to 0xFFFFFF80 and set the higher bits.
    for (int i = 0; i < 4; ++i) *v |= static_cast<uint32_t>(static_cast<uint8_t>(in_[pos_++])) << (8 * i);
    return true;
  }
  bool U64(uint64_t* v) {
    if (!Need(8)) return false;
    *v = 0;
    for (int i = 0; i < 8; ++i) *v |= static_cast<uint64_t>(static_cast<uint8_t>(in_[pos_++])) << (8 * i);
    return true;
  }
  bool I32(int32_t* v) {
    uint32_t raw;
    if (!U32(&raw)) return false;
    *v = static_cast<int32_t>(raw);
    return true;
  }
  bool Bytes(std::string* bytes) {
    uint32_t size;
    // The announced size is compared with what is really left before anything is copied.
    if (!U32(&size) || !Need(size)) return false;
    bytes->assign(in_, pos_, size);
    pos_ += size;
    return true;
  }
  bool Text(std::wstring* text) {
    std::string utf8;
    if (!Bytes(&utf8)) return false;
    *text = vexbase::Utf8ToWide(utf8);
    return true;
  }
  bool Rect(RECT* r) { return I32(&r->left) && I32(&r->top) && I32(&r->right) && I32(&r->bottom); }
  bool AtEnd() const { return pos_ == in_.size(); }

 private:
  // Subtracting cannot wrap because pos_ never passes the end; pos_ + n could overflow for a huge
  // n.
  bool Need(size_t n) const { return in_.size() - pos_ >= n; }
  const std::string& in_;
  size_t pos_ = 0;
};

}  // namespace

std::string EncodeRequest(const IpcRequest& r) {
  Writer w;
  w.U32(static_cast<uint32_t>(r.op));
  w.U32(r.hwnd);
  w.U32(r.msg);
  w.U32(r.timeoutMs);
  w.U64(r.wParam);
  w.U64(static_cast<uint64_t>(r.lParam));
  w.I32(r.x);
  w.I32(r.y);
  w.I32(r.cx);
  w.I32(r.cy);
  w.U32(r.flags);
  w.U32(r.otherHwnd);
  w.U64(r.dataTag);
  w.Bytes(r.data);
  w.U8(r.hasClass ? 1 : 0);
  w.U8(r.hasTitle ? 1 : 0);
  w.Text(r.className);
  w.Text(r.title);
  return w.Take();
}

// On failure the fields read before the failing one are already overwritten, so `r` is usable only
// after true.
bool DecodeRequest(const std::string& body, IpcRequest* r) {
  Reader in(body);
  uint32_t op;
  uint64_t lParam;
  uint8_t hasClass, hasTitle;
  if (!(in.U32(&op) && in.U32(&r->hwnd) && in.U32(&r->msg) && in.U32(&r->timeoutMs) && in.U64(&r->wParam) &&
        in.U64(&lParam) && in.I32(&r->x) && in.I32(&r->y) && in.I32(&r->cx) && in.I32(&r->cy) && in.U32(&r->flags) &&
        in.U32(&r->otherHwnd) && in.U64(&r->dataTag) && in.Bytes(&r->data) && in.U8(&hasClass) && in.U8(&hasTitle) &&
        in.Text(&r->className) && in.Text(&r->title) && in.AtEnd())) {
    return false;
  }
  // The range test relies on IpcOp having no gaps between kFind and kForeground. An operation
  // added after kForeground is refused until this upper bound is moved.
  if (op < static_cast<uint32_t>(IpcOp::kFind) || op > static_cast<uint32_t>(IpcOp::kForeground)) return false;
  r->op = static_cast<IpcOp>(op);
  r->lParam = static_cast<int64_t>(lParam);
  r->hasClass = hasClass != 0;
  r->hasTitle = hasTitle != 0;
  return true;
}

std::string EncodeAnswer(const IpcAnswer& a) {
  Writer w;
  w.U8(a.ok ? 1 : 0);
  w.U64(static_cast<uint64_t>(a.result));
  w.U32(a.error);
  w.U32(static_cast<uint32_t>(a.handles.size()));
  for (uint32_t handle : a.handles) w.U32(handle);
  const RemoteWindowInfo& i = a.info;
  w.U32(i.processId);
  w.U32(i.threadId);
  w.U32(i.style);
  w.U32(i.exStyle);
  w.U32(i.parent);
  w.U32(i.owner);
  w.Rect(i.screenRect);
  w.U8(i.visible ? 1 : 0);
  w.Text(i.className);
  w.Text(i.text);
  return w.Take();
}

bool DecodeAnswer(const std::string& body, IpcAnswer* a) {
  Reader in(body);
  uint8_t ok, visible;
  uint64_t result;
  uint32_t count;
  if (!(in.U8(&ok) && in.U64(&result) && in.U32(&a->error) && in.U32(&count))) return false;
  // Each handle takes four bytes, so a 40-byte body can hold at most 10. Checking this before the
  // resize keeps a false count from causing a huge allocation.
  if (count > body.size() / 4) return false;
  a->handles.resize(count);
  for (auto& handle : a->handles) {
    if (!in.U32(&handle)) return false;
  }
  RemoteWindowInfo& i = a->info;
  if (!(in.U32(&i.processId) && in.U32(&i.threadId) && in.U32(&i.style) && in.U32(&i.exStyle) && in.U32(&i.parent) &&
        in.U32(&i.owner) && in.Rect(&i.screenRect) && in.U8(&visible) && in.Text(&i.className) && in.Text(&i.text) &&
        in.AtEnd())) {
    return false;
  }
  a->ok = ok != 0;
  a->result = static_cast<int64_t>(result);
  i.visible = visible != 0;
  return true;
}

// False means either that more bytes are needed or that the length is over the limit; only
// `malformed` tells them apart. In both cases the buffer is left as it was.
bool TakeFrame(std::string* buffer, std::string* body, bool* malformed) {
  *malformed = false;
  if (buffer->size() < 4) return false;
  uint32_t size = 0;
  for (int i = 0; i < 4; ++i) size |= static_cast<uint32_t>(static_cast<uint8_t>((*buffer)[i])) << (8 * i);
  if (size > kMaxFrameBytes) {
    *malformed = true;
    return false;
  }
  if (buffer->size() - 4 < size) return false;
  body->assign(*buffer, 4, size);
  // Later frames stay in the buffer: with 10 bytes and a length of 5, the body is bytes 4 to 8,
  // nine bytes go and one remains.
  buffer->erase(0, 4 + static_cast<size_t>(size));
  return true;
}

std::string Framed(const std::string& body) {
  std::string out;
  const uint32_t size = static_cast<uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
  return out + body;
}

}  // namespace vexwin32
