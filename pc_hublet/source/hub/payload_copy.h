#pragma once
// The queue's own copies of the records a notification hands over. Plain
// records are copied by size; records that hold texts, lists or pointers
// are copied member by member by a copier of their type.
#include <cstddef>

typedef void (*PayloadRelease)(void* payload);

struct PayloadCopy {
  void* payload = nullptr;
  PayloadRelease release = nullptr;
};

// The copy of the data record of a notification; empty for a null record
// or a size of 0.
PayloadCopy CopyDataRecord(int id, const void* data, int dataSize);
// The copy of the extra record. A record known to hold objects whose type
// has no copier yet is refused (empty copy, error logged) rather than
// copied by bytes.
PayloadCopy CopyExtraRecord(int id, const void* extra, int extraSize);
void ReleasePayload(PayloadCopy& copy);
