/*
 * Keeps elements in a locked map and counts the references handed out for each. Lookups raise the
 * count while the registry lock is held; a removal first takes the entry out of the map, then
 * waits for the count to reach zero and deletes the element.
 */
#include "ElementRegistry.h"

#include <vector>

namespace qznative {

using VEX_Common_Player::vex_AutoMutex;

ElementRegistry::Ref::Ref(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {
  std::lock_guard<std::mutex> guard(entry_->mutex);
  ++entry_->uses;
}

ElementRegistry::Ref::~Ref() { Release(); }

ElementRegistry::Ref& ElementRegistry::Ref::operator=(Ref&& other) noexcept {
  if (this != &other) {
    Release();
    entry_ = std::move(other.entry_);
  }
  return *this;
}

// An empty or moved-from reference does nothing here. The entry is let go last, because its mutex
// and condition variable are still needed for the wake-up.
void ElementRegistry::Ref::Release() {
  if (!entry_) return;
  {
    std::lock_guard<std::mutex> guard(entry_->mutex);
    --entry_->uses;
  }
  entry_->idle.notify_all();
  entry_.reset();
}

ElementRegistry::~ElementRegistry() { Clear(); }

ElementRegistry::Ref ElementRegistry::Find(const DeviceChannel& key) {
  vex_AutoMutex guard(&lock_);
  const auto found = elements_.find(key);
  return found == elements_.end() ? Ref() : Ref(found->second);
}

ElementRegistry::Ref ElementRegistry::First() {
  vex_AutoMutex guard(&lock_);
  return elements_.empty() ? Ref() : Ref(elements_.begin()->second);
}

void ElementRegistry::Insert(std::unique_ptr<CNativeElement> element) {
  auto entry = std::make_shared<Entry>();
  const DeviceChannel key = element->Key();
  entry->element = std::move(element);
  vex_AutoMutex guard(&lock_);
  elements_[key] = std::move(entry);
}

void ElementRegistry::DeleteWhenIdle(const std::shared_ptr<Entry>& entry) {
  std::unique_lock<std::mutex> guard(entry->mutex);
  entry->idle.wait(guard, [&] { return entry->uses == 0; });
  // No new reference can appear now: the entry has left the map, so the element can be deleted
  // without the mutex.
  guard.unlock();
  entry->element.reset();
}

bool ElementRegistry::Remove(const DeviceChannel& key) {
  std::shared_ptr<Entry> entry;
  {
    vex_AutoMutex guard(&lock_);
    const auto found = elements_.find(key);
    if (found == elements_.end()) return false;
    entry = std::move(found->second);
    elements_.erase(found);
  }
  // Waits outside the registry lock, so other lookups can go on meanwhile.
  DeleteWhenIdle(entry);
  return true;
}

void ElementRegistry::Clear() {
  std::vector<std::shared_ptr<Entry>> entries;
  {
    vex_AutoMutex guard(&lock_);
    for (auto& [key, entry] : elements_) entries.push_back(std::move(entry));
    elements_.clear();
  }
  for (const auto& entry : entries) DeleteWhenIdle(entry);
}

}  // namespace qznative
