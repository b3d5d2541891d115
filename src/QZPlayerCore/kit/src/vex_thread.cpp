/*
 * Runs work on std::thread in two forms: a base class whose derived workers supply the body, and
 * bare functions that pass a handle to the caller. In both, a thread that could not be created is
 * reported by the return value, not by an exception.
 */
#include "mediakit/vex_thread.h"

#include <pthread.h>

#include <cstring>
#include <future>
#include <string>
#include <system_error>

#include "mediakit/vex_time.h"

namespace VEX_Common_Player {

namespace {
// The system keeps at most 15 characters of a thread's name.
constexpr size_t kSystemNameChars = 15;

void LabelCurrentThread(const std::string& name) {
  if (name.empty()) return;
  // A longer name would be refused outright, not shortened, hence the cut.
  pthread_setname_np(pthread_self(), name.substr(0, kSystemNameChars).c_str());
}
}  // namespace

vex_thread::vex_thread() : running_(std::make_shared<std::atomic<uint8_t>>(0)) {
  std::memset(name_, 0, sizeof(name_));
}

vex_thread::~vex_thread() { vex_thread::stop(); }

int vex_thread::start(int /*reserved*/, const char* name) {
  // Assigning to a std::thread that is still joinable would terminate the program.
  stop();
  KeepName(name);
  try {
    // The flag and the name are captured as copies, so neither is read through the object; the
    // body itself still needs `this`.
    thread_ = std::thread([this, running = running_, label = std::string(name_)] {
      LabelCurrentThread(label);
      // Set on the new thread, so isRunning() may still be false just after start returns.
      running->store(1);
      ut_thread_function();
      running->store(0);
    });
  } catch (const std::system_error&) {
    return 0;
  }
  return 1;
}

void vex_thread::stop() {
  if (!thread_.joinable()) return;
  // A worker that ends up destroying itself cannot wait for itself.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
    return;
  }
  thread_.join();
}

void vex_thread::detach() {
  if (thread_.joinable()) thread_.detach();
}

void vex_thread::KeepName(const char* name) {
  std::memset(name_, 0, sizeof(name_));
  // The last byte stays zero from the memset, which terminates a name that was cut.
  if (name) std::strncpy(name_, name, kNameBytes - 1);
}

struct vex_thread_handle_t {
  std::thread thread;
};

int vex_create_thread(vex_thread_handle* handle, uint32_t* threadId, vex_thread_entry entry, void* argument,
                      int /*reservedA*/, int /*reservedB*/) {
  if (!handle || !threadId) return 1;
  *handle = nullptr;
  *threadId = 0;
  auto* created = new vex_thread_handle_t;
  std::promise<uint32_t> startedId;
  std::future<uint32_t> idOfThread = startedId.get_future();
  try {
    // The promise is lent by reference; the creator waits for the id below, which keeps it in
    // scope until then.
    created->thread = std::thread([entry, argument, &startedId] {
      startedId.set_value(vex_thread_id());
      entry(argument);
    });
  } catch (const std::system_error&) {
    delete created;
    return -1;
  }
  *threadId = idOfThread.get();
  *handle = created;
  return 0;
}

void vex_join_thread(vex_thread_handle handle) {
  if (!handle) return;
  if (handle->thread.joinable()) handle->thread.join();
  // The handle is gone after this, so join it only once.
  delete handle;
}

}  // namespace VEX_Common_Player
