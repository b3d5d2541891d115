/*
 * Runs one of the owner's two loops on its own thread, chosen by type; destruction stops the
 * thread first.
 */
#include "CQZNativeSDKThread.h"

#include "CQZNativeSDK.h"

namespace qznative {

CQZNativeSDKThread::CQZNativeSDKThread(CQZNativeSDK* owner, int32_t type) : owner_(owner), type_(type) {
  start(0, "");
}

CQZNativeSDKThread::~CQZNativeSDKThread() { stop(); }

void CQZNativeSDKThread::ut_thread_function() {
  if (type_ == kFeeder) owner_->functionMainThread();
  if (type_ == kReportDrain) owner_->functionReportThread();
}

}  // namespace qznative
