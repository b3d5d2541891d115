#pragma once
// How late video arrives over the network: a window of (arrival tick, media
// timestamp) pairs spanning up to 10 s of media time, from which estimate()
// derives the worst late step and the drift of arrival against media time.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "CMemPool.h"
#include "mediakit/vex_mutex.h"

namespace VEX_Common_HLS {

class CNetworkCondition {
 public:
  static constexpr uint32_t kWindowMs = 10000;
  // The window is fed by the network; a stream whose media time stands
  // still would otherwise grow it without end.
  static constexpr size_t kMaxPairs = 4096;

  CNetworkCondition();
  virtual ~CNetworkCondition();
  CNetworkCondition(const CNetworkCondition&) = delete;
  CNetworkCondition& operator=(const CNetworkCondition&) = delete;

  // Adds one arrival; a media clock that ran back to its start empties the
  // window first, media time moving on trims it.
  virtual void addSample(uint32_t tick, uint32_t timestamp);
  virtual void flush();
  // False, `lag` untouched, while fewer than two pairs are held; else the
  // estimated lag in ms.
  virtual bool estimate(uint32_t* lag);

  size_t pairCount();

 private:
  struct Pair {
    uint32_t tick;
    uint32_t timestamp;
  };
  void DropOldest();

  VEX_Common_Player::vex_CMutex mutex_;
  CMemPool pool_{sizeof(Pair)};
  std::deque<Pair*> window_;
};

}  // namespace VEX_Common_HLS
