// The factory exports of libQZHLSSource.so.
#include "IQZMediaSource.h"
#include "MediaSourceFactory.h"

extern "C" bool openMediaSource(const MediaSourceOpenParam* param, IQZMediaSource** source) {
  using namespace VEX_Common_HLS;
  if (param == nullptr || source == nullptr) return false;
  // An exception must not leave a function with C linkage, so one raised while creating the source
  // becomes false.
  try {
    CQZSourceBase* created = CreateSource(ClassifySource(*param));
    if (created == nullptr) return false;
    created->setOpenParam(param);
    *source = created;
    return true;
  } catch (...) {
    return false;
  }
}

// Deletes through the interface's virtual destructor, which reaches the concrete source's own
// cleanup.
extern "C" void closeMediaSource(IQZMediaSource* source) { delete source; }
