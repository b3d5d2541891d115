#include "CQZSourceBase.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "MediaBufferManagerFactory.h"

namespace VEX_Common_HLS {

CQZSourceBase::CQZSourceBase() : manager_(MakeMediaBufferManager()) {}

CQZSourceBase::~CQZSourceBase() = default;

int32_t CQZSourceBase::setOpenParam(const MediaSourceOpenParam* param) {
  if (param == nullptr) return VMS_E_INVALID_ARG;
  if (!holder_) holder_.reset(new (std::nothrow) SourceCallbackHolder());
  if (holder_) {
    holder_->callback = param->callback;
    holder_->user = param->user;
  }
  KeepLocation(param->url);
  return VMS_OK;
}

void CQZSourceBase::KeepLocation(const char* url, size_t limit) {
  std::memset(location_, 0, sizeof location_);
  if (url == nullptr) return;
  size_t length = strnlen(url, std::min(limit, kLocationBytes) - 1);
  std::memcpy(location_, url, length);
}

void CQZSourceBase::ReportFatal(const char* text) {
  if (holder_ && holder_->callback) holder_->callback->OnSourceStatus(holder_->user, VMS_STATUS_FATAL, text);
}

void CQZSourceBase::AddSample(int32_t track, QZMediaSample* sample) {
  if (manager_)
    manager_->addFrame(track, sample);
  else
    releaseMediaSample(sample);
}

void CQZSourceBase::ReleaseManager() { manager_.reset(); }

int32_t CQZSourceBase::pause() {
  paused_.store(true);
  return VMS_OK;
}

int32_t CQZSourceBase::resume() {
  paused_.store(false);
  return VMS_OK;
}

int32_t CQZSourceBase::reserved1() { return VMS_OK; }

int32_t CQZSourceBase::reserved2(void*) { return VMS_OK; }

int32_t CQZSourceBase::getSample(int32_t track, QZMediaSample* out) {
  if (!manager_) return VMS_E_FAIL;
  return manager_->getFrame(track, out);
}

int32_t CQZSourceBase::getBufferInfo(int32_t* out) {
  if (!manager_) return VMS_E_FAIL;
  return manager_->query(VMM_PID_BUFFER_INFO, out);
}

int32_t CQZSourceBase::getTrackTime(int32_t track, int32_t* out) {
  if (!AnswersTrack(track)) return VMS_OK;
  if (!manager_) return NoManagerTrackAnswer();
  return manager_->query(track == QZ_TRACK_AUDIO ? VMM_PID_AUDIO_LAST_TIME : VMM_PID_VIDEO_LAST_TIME, out);
}

int32_t CQZSourceBase::getTrackInfo(int32_t track, int32_t* out) {
  if (!AnswersTrack(track)) return VMS_OK;
  if (!manager_) return NoManagerTrackAnswer();
  return manager_->query(track == QZ_TRACK_AUDIO ? VMM_PID_AUDIO_TRACK_INFO : VMM_PID_VIDEO_TRACK_INFO, out);
}

int32_t CQZSourceBase::flushTrack(int32_t track) {
  if (!manager_) return NoManagerTrackAnswer();
  if (!AnswersTrack(track)) return VMS_OK;
  return manager_->flushTrack(track);
}

uint32_t CQZSourceBase::HeaderSequence(uint32_t& trackSequence, bool& zeroTaken) {
  if (trackSequence == 0 && !zeroTaken) {
    zeroTaken = true;
    return 0;
  }
  return ++trackSequence;
}

}  // namespace VEX_Common_HLS

