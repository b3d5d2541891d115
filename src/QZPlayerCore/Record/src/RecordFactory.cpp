/*
 * Creates the recorder kinds behind the CRecord interface, and destroys them through it.
 */
#include "CAttachRecord.h"
#include "CMediaRecord.h"
#include "CRtmpRecord.h"
#include "CWatermarkRecord.h"

namespace {
template <typename Recorder>
bool Create(CRecord** out) {
  // A pointer that is already set is refused, as overwriting it would lose the recorder it owns.
  if (!out || *out) return false;
  *out = new Recorder();
  return true;
}
}  // namespace

bool CreateMediaRecord(CRecord** out) { return Create<CMediaRecord>(out); }
bool CreateRtmpRecord(CRecord** out) { return Create<CRtmpRecord>(out); }
bool CreateAttachRecord(CRecord** out) { return Create<CAttachRecord>(out); }
bool CreateWatermarkRecord(CRecord** out) { return Create<CWatermarkRecord>(out); }

// Clears the caller's pointer too, so a repeated call does nothing.
void DestroyRecord(CRecord** record) {
  if (!record) return;
  delete *record;
  *record = nullptr;
}
