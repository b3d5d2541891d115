#pragma once
// The facade's native elements, one per key, in key order. A lookup hands
// out a reference that keeps its element alive and in one piece while the
// caller uses it; removing an element waits for every reference still out
// and then deletes it on the removing thread, so the element's player
// threads have ended when the removal returns.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "CNativeElement.h"
#include "mediakit/vex_mutex.h"

namespace qznative {

class ElementRegistry {
  struct Entry {
    std::unique_ptr<CNativeElement> element;
    std::mutex mutex;
    std::condition_variable idle;
    int uses = 0;
  };

 public:
  class Ref {
   public:
    Ref() = default;
    explicit Ref(std::shared_ptr<Entry> entry);
    ~Ref();
    Ref(Ref&& other) noexcept = default;
    Ref& operator=(Ref&& other) noexcept;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    explicit operator bool() const { return entry_ != nullptr; }
    CNativeElement* operator->() const { return entry_->element.get(); }
    CNativeElement& operator*() const { return *entry_->element; }

   private:
    void Release();
    std::shared_ptr<Entry> entry_;
  };

  ElementRegistry() = default;
  ~ElementRegistry();
  ElementRegistry(const ElementRegistry&) = delete;
  ElementRegistry& operator=(const ElementRegistry&) = delete;

  // The element lock: held by every registry operation, and by a caller
  // that makes or completes an element.
  VEX_Common_Player::vex_CMutex& Lock() { return lock_; }

  Ref Find(const DeviceChannel& key);
  // The first element in key order.
  Ref First();
  void Insert(std::unique_ptr<CNativeElement> element);
  // False when the key is not registered. Must not be called while the
  // calling thread holds a reference to the same element.
  bool Remove(const DeviceChannel& key);
  void Clear();

 private:
  static void DeleteWhenIdle(const std::shared_ptr<Entry>& entry);

  VEX_Common_Player::vex_CMutex lock_;
  std::map<DeviceChannel, std::shared_ptr<Entry>> elements_;
};

}  // namespace qznative
