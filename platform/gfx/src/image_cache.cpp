/*
 * Keeps decoded pictures in memory so that the same file or resource, with the same mask colour,
 * is decoded once and shared. Find looks in images_, and on a miss has Load fetch the bytes,
 * decode them and apply the mask, then stores the result. One mutex guards the folder, the raw
 * resources and the images, and it is not held while decoding. Callers get shared pointers, so a
 * picture stays valid for them after Remove or Clear.
 */
#include "vexor/gfx/image_cache.h"
#include "vexor/gfx/image_codec.h"
#include <cstdio>

namespace vexgfx {
namespace {

std::string NameOf(const ImageDescriptor& d) {
  return d.FromResource() ? d.res + "\t" + d.restype : d.file;
}

// The key is the name, a newline and the mask as eight hex digits, or nothing after the newline
// without a mask. Other descriptor fields, such as source or fade, are left out because they do
// not change the decoded pixels. Remove relies on these separators.
std::string KeyOf(const ImageDescriptor& d) {
  char mask[16] = "";
  if (d.mask) std::snprintf(mask, sizeof mask, "%08X", unsigned(*d.mask));
  return NameOf(d) + "\n" + mask;
}

void ApplyMask(Surface& surface, Argb mask) {
  for (int32_t y = 0; y < surface.Height(); ++y) {
    uint32_t* row = surface.Row(y);
    for (int32_t x = 0; x < surface.Width(); ++x) {
      // Compares colours without alpha, after undoing the premultiplication, and makes a match
      // fully transparent.
      if ((Unpremultiply(row[x]) & 0x00FFFFFFu) == (mask & 0x00FFFFFFu)) row[x] = 0;
    }
  }
}

}  // namespace

ImageCache::ImageCache(std::string resourceFolder) : folder_(std::move(resourceFolder)) {}

void ImageCache::SetResourceFolder(std::string folder) {
  std::lock_guard lock(mutex_);
  folder_ = std::move(folder);
}

std::string ImageCache::ResourceFolder() const {
  std::lock_guard lock(mutex_);
  return folder_;
}

// Turns backslashes into slashes first, so the test for an absolute path sees one form. With the
// folder "/data", "skin\a.png" becomes "/data/skin/a.png".
std::string ImageCache::ResolvePath(const std::string& file) const {
  std::string path = file;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.starts_with('/')) return path;
  // Takes the mutex itself, so ResolvePath must be called without holding it, as Load does.
  std::string folder = ResourceFolder();
  if (folder.empty()) return path;
  return folder.ends_with('/') ? folder + path : folder + "/" + path;
}

void ImageCache::AddResource(const std::string& name, const std::string& type,
                             std::vector<uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  // Replaces earlier bytes of the same name and type. An image already decoded from them stays in
  // images_ until Remove or Clear.
  resources_[name + "\t" + type] = std::move(bytes);
}

std::shared_ptr<const Surface> ImageCache::Load(const ImageDescriptor& d) const {
  std::optional<Surface> surface;
  if (d.FromResource()) {
    std::vector<uint8_t> bytes;
    {
      std::lock_guard lock(mutex_);
      auto it = resources_.find(NameOf(d));
      if (it == resources_.end()) return nullptr;
      // Copied under the lock, so that AddResource can replace the stored bytes while this copy is
      // being decoded.
      bytes = it->second;
    }
    surface = DecodeImage(bytes.data(), bytes.size());
  } else {
    surface = LoadImageFile(ResolvePath(d.file));
  }
  if (!surface) return nullptr;
  if (d.mask) ApplyMask(*surface, *d.mask);
  return std::make_shared<const Surface>(std::move(*surface));
}

std::shared_ptr<const Surface> ImageCache::Find(const ImageDescriptor& d) {
  std::string key = KeyOf(d);
  {
    std::lock_guard lock(mutex_);
    auto it = images_.find(key);
    if (it != images_.end()) return it->second;
  }
  auto image = Load(d);
  // Failures are not stored, so the next Find tries the file or resource again.
  if (!image) return nullptr;
  std::lock_guard lock(mutex_);
  // Two threads may have decoded the same picture at once. emplace keeps the first one stored, and
  // both callers receive that one.
  return images_.emplace(key, image).first->second;
}

std::shared_ptr<const Surface> ImageCache::Find(const std::string& file) {
  ImageDescriptor d;
  d.file = file;
  return Find(d);
}

// One name can have several entries, with different masks or resource types, and they go together.
// The key is cut at the newline and then at the tab, so "logo" matches the key made of "logo", a
// tab, "PNG" and a newline.
bool ImageCache::Remove(const std::string& name) {
  std::lock_guard lock(mutex_);
  bool removed = false;
  for (auto it = images_.begin(); it != images_.end();) {
    std::string_view cachedName = std::string_view(it->first).substr(0, it->first.find('\n'));
    std::string_view resourceName = cachedName.substr(0, cachedName.find('\t'));
    if (cachedName == name || resourceName == name) {
      it = images_.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  return removed;
}

void ImageCache::Clear() {
  std::lock_guard lock(mutex_);
  images_.clear();
}

size_t ImageCache::Count() const {
  std::lock_guard lock(mutex_);
  return images_.size();
}

bool ImageCache::ImageSize(const std::string& file, int32_t* width, int32_t* height) {
  auto image = Find(file);
  // The outputs are written just on success, so a caller's values survive a failure.
  if (!image || !width || !height) return false;
  *width = image->Width();
  *height = image->Height();
  return true;
}

}  // namespace vexgfx
