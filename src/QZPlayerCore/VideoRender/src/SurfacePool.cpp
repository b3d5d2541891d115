/*
 * Lends preallocated pictures to a decoder as reference-counted buffers. GetBuffer picks a free
 * surface, points the decoder's frame at its planes and attaches a buffer whose free callback is
 * Release; when the last reference to that buffer goes, Release marks the surface free again. The
 * in-use flags are shared between the threads that take and release pictures, so they are read and
 * written under the pool's mutex.
 */
#include "SurfacePool.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

#include "mediakit/vex_log.h"

namespace VEX_Common_Player {

// What a handed-out picture holds: its surface and the pool itself.
struct SurfacePool::Hold {
  std::shared_ptr<SurfacePool> pool;
  size_t index;
};

std::shared_ptr<SurfacePool> SurfacePool::Create(int count, int format, int width, int height) {
  // The shared_ptr has to own the pool from the start, because GetBuffer calls shared_from_this.
  // On a failed allocation below, dropping it runs the destructor, which frees the pictures made
  // so far.
  std::shared_ptr<SurfacePool> pool(new SurfacePool(format, width, height));
  pool->surfaces_.resize(static_cast<size_t>(count));
  for (Surface& surface : pool->surfaces_) {
    surface.picture = av_frame_alloc();
    if (!surface.picture) return nullptr;
    surface.picture->format = format;
    surface.picture->width = width;
    surface.picture->height = height;
    if (av_frame_get_buffer(surface.picture, 64) < 0) return nullptr;
  }
  return pool;
}

SurfacePool::~SurfacePool() {
  for (Surface& surface : surfaces_) av_frame_free(&surface.picture);
}

int SurfacePool::InUse() {
  std::lock_guard<std::mutex> guard(mutex_);
  int count = 0;
  for (const Surface& surface : surfaces_) count += surface.inUse;
  return count;
}

int SurfacePool::GetBuffer(AVFrame* frame) {
  if (frame->format != format_ || frame->width > width_ || frame->height > height_) return -1;
  std::lock_guard<std::mutex> guard(mutex_);
  Surface* chosen = nullptr;
  size_t index = 0;
  for (size_t i = 0; i < surfaces_.size(); ++i) {
    // The lowest age wins, and on a tie the first one: free surfaces of ages 5, 3 and 3 give the
    // second.
    if (!surfaces_[i].inUse && (!chosen || surfaces_[i].age < chosen->age)) {
      chosen = &surfaces_[i];
      index = i;
    }
  }
  if (!chosen) {
    VEX_WARNING("No free DXVA2 surface!");
    return AVERROR(ENOMEM);
  }
  auto* hold = new Hold{shared_from_this(), index};
  // The buffer's size of 1 is nominal: it exists so that Release is called, while the pixels stay
  // owned by the surface's picture. If it cannot be made, Release does not run, so the hold is
  // deleted here and the surface is still free.
  frame->buf[0] = av_buffer_create(chosen->picture->data[0], 1, &SurfacePool::Release, hold, 0);
  if (!frame->buf[0]) {
    delete hold;
    return AVERROR(ENOMEM);
  }
  for (int plane = 0; plane < AV_NUM_DATA_POINTERS; ++plane) {
    frame->data[plane] = chosen->picture->data[plane];
    frame->linesize[plane] = chosen->picture->linesize[plane];
  }
  chosen->inUse = true;
  chosen->age = ageCounter_++;
  return 0;
}

void SurfacePool::Release(void* opaque, uint8_t*) {
  auto* hold = static_cast<Hold*>(opaque);
  {
    // The lock has to end before the hold is deleted: the hold may own the last reference to the
    // pool, and the mutex would be destroyed while locked.
    std::lock_guard<std::mutex> guard(hold->pool->mutex_);
    hold->pool->surfaces_[hold->index].inUse = false;
  }
  delete hold;
}

}  // namespace VEX_Common_Player
