#include "hublet/cthread.h"

#include <system_error>

#include <vexor/win32/win_system.h>

CThread::~CThread() {
  m_stop = true;
  JoinThread();
  m_threadId = 0;
}

bool CThread::Start() {
  std::lock_guard lock(m_handleLock);
  if (m_runState == 1) return false;
  // A thread that already finished is collected before a new one starts.
  if (m_thread.joinable()) m_thread.join();
  m_threadId = 0;
  // Running from here on, so a second Start before the thread's first turn
  // is refused too.
  m_runState = 1;
  try {
    m_thread = std::thread(&CThread::ThreadProc, this);
  } catch (const std::system_error&) {
    m_runState = 0;
    return false;
  }
  return true;
}

void CThread::Stop(bool wait) {
  m_stop = true;
  if (wait) JoinThread();
  m_threadId = 0;
}

void CThread::JoinThread() {
  std::lock_guard lock(m_handleLock);
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void CThread::ThreadProc(CThread* self) {
  if (!self) return;
  self->m_threadId = GetCurrentThreadId();
  self->m_runState = 1;
  if (!self->m_stop) {
    while (self->Run() && !self->m_stop) {
    }
  }
  self->m_runState = -1;
}
