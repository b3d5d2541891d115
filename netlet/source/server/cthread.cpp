/*
 * Repeats Run on its own thread until it returns false or a stop is requested.
 */
#include "cthread.h"

#include <pthread.h>

namespace netlet {

CThread::~CThread() { Stop(true); }

bool CThread::Start() {
  if (runState_ == 1) return false;
  // A thread that has ended stays joinable, and assigning over it would terminate the process.
  if (thread_.joinable()) thread_.join();
  stop_ = false;
  runState_ = 1;
  thread_ = std::thread([this] { Body(); });
  return true;
}

void CThread::Body() {
  pthread_setname_np(pthread_self(), name_);
  if (!stop_) {
    while (Run() && !stop_) {
    }
  }
  runState_ = -1;
}

void CThread::Stop(bool wait) {
  stop_ = true;
  WakeToStop();
  // A thread cannot join itself.
  if (wait && thread_.joinable() && !OnThread()) thread_.join();
}

}  // namespace netlet
