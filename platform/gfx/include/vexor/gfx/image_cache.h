#pragma once
// Decoded pictures by name, loaded on first use and kept until dropped.
// Names are descriptor file names: relative ones are looked up in the
// resource folder ('\' taken as '/'), absolute ones as they are. Pictures
// the program carries itself are registered as resources (name and type)
// and named by a descriptor's res/restype. A descriptor's mask colour gives
// its own cached variant with those pixels made transparent. Thread-safe.
#include "vexor/gfx/export.h"
#include "vexor/gfx/image_descriptor.h"
#include "vexor/gfx/surface.h"
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vexgfx {

class VEXGFX_API ImageCache {
 public:
  explicit ImageCache(std::string resourceFolder = {});

  void SetResourceFolder(std::string folder);
  std::string ResourceFolder() const;
  std::string ResolvePath(const std::string& file) const;

  void AddResource(const std::string& name, const std::string& type, std::vector<uint8_t> bytes);

  // Null when the picture cannot be read or decoded (nothing is cached then,
  // so a file written later is found).
  std::shared_ptr<const Surface> Find(const ImageDescriptor& descriptor);
  std::shared_ptr<const Surface> Find(const std::string& file);

  // Drops every cached variant of the file (or resource) name; true when
  // something was dropped. The next Find reads it again.
  bool Remove(const std::string& name);
  void Clear();
  size_t Count() const;

  // Size of the named picture (loading it when needed).
  bool ImageSize(const std::string& file, int32_t* width, int32_t* height);

 private:
  std::shared_ptr<const Surface> Load(const ImageDescriptor& descriptor) const;

  mutable std::mutex mutex_;
  std::string folder_;
  std::map<std::string, std::vector<uint8_t>> resources_;
  // Key: name, then '\n' and the mask variant.
  std::map<std::string, std::shared_ptr<const Surface>> images_;
};

}  // namespace vexgfx
