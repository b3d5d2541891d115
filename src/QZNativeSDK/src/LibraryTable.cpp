/*
 * Loads three libraries, resolves their factory functions into one table and later undoes this.
 * Each step runs only if the one before it succeeded, and what was loaded up to a failure stays in
 * the table, so the release function has to cope with a partly filled one. The network instance is
 * not made here; the table only carries it until release.
 */
#include "LibraryTable.h"

#include "mediakit/vex_log.h"
#include "vexor/win32/windows.h"

namespace qznative {

namespace {

// The failure line stays as it is; the loader's own reason follows on a
// line of its own.
void LogLoaderReason() { VEX_INFO("loader: %s", VexLastLoadError()); }

// Stores the export's address in a slot of the matching function type. A missing export leaves the
// slot null, which the release code relies on.
template <typename Fn>
bool Resolve(HMODULE module, const char* name, Fn* slot, const char* failure) {
  *slot = reinterpret_cast<Fn>(GetProcAddress(module, name));
  if (*slot) return true;
  VEX_ERROR("%s", failure);
  LogLoaderReason();
  return false;
}

// Only the player library's line carries the system's error code.
bool Load(const wchar_t* file, HMODULE* slot, const char* failure, bool withCode = false) {
  *slot = LoadLibraryW(file);
  if (*slot) return true;
  if (withCode) {
    // The error code is read before LogLoaderReason runs, so that later call cannot change it.
    VEX_ERROR("%s error = 0x%x", failure, static_cast<unsigned>(GetLastError()));
  } else {
    VEX_ERROR("%s", failure);
  }
  LogLoaderReason();
  return false;
}

bool LoadPlayer(LibraryTable* t) {
  // The chain stops at the first false, so exports are looked up only in a library that did load.
  return Load(L"QZMediaPlayer.dll", &t->playerLibrary, "failed to load media player dll!", true) &&
         Resolve(t->playerLibrary, "createMediaPlayerInstance", &t->createMediaPlayerInstance,
                 "failed to get m_fCreateMediaPlayerInstance api!") &&
         Resolve(t->playerLibrary, "destroyMediaPlayerInstance", &t->destroyMediaPlayerInstance,
                 "failed to get m_fDestroyMediaPlayerInstance api!") &&
         Resolve(t->playerLibrary, "destroyMediaPlayerResource", &t->destroyMediaPlayerResource,
                 "failed to get m_fDestroyMediaPlayerResource api!");
}

bool LoadSource(LibraryTable* t) {
  return Load(L"QZHLSSource.dll", &t->sourceLibrary, "failed to load media source dll!") &&
         Resolve(t->sourceLibrary, "openMediaSource", &t->openMediaSource, "failed to get funcOpenMediaSource api!") &&
         Resolve(t->sourceLibrary, "closeMediaSource", &t->closeMediaSource,
                 "failed to get funcCloseMediaSource api!");
}

bool LoadNetwork(LibraryTable* t) {
  return Load(L"QZNetwork.dll", &t->networkLibrary, "failed to load network dll!") &&
         Resolve(t->networkLibrary, "createQZNetworkInstance", &t->createQZNetworkInstance,
                 "failed to get funcCreateQZNetworkInstance api!") &&
         Resolve(t->networkLibrary, "destroyQZNetworkInstance", &t->destroyQZNetworkInstance,
                 "failed to get funcDestroyQZNetworkInstance api!");
}

}  // namespace

bool LoadMediaLibraries(LibraryTable* table) { return LoadPlayer(table) && LoadSource(table) && LoadNetwork(table); }

void FreeMediaLibraries(LibraryTable* table) {
  if (table->playerLibrary) {
    // Has to run while the library is still loaded, since the function's code lives in it. It may
    // be null when resolving stopped early.
    if (table->destroyMediaPlayerResource) table->destroyMediaPlayerResource();
    FreeLibrary(table->playerLibrary);
  }
  // The instance must go before its library is freed. The table is reset at the end, so a second
  // call finds nothing to free; callbacks and player name are cleared too.
  if (table->network && table->destroyQZNetworkInstance) table->destroyQZNetworkInstance(table->network);
  if (table->networkLibrary) FreeLibrary(table->networkLibrary);
  if (table->sourceLibrary) FreeLibrary(table->sourceLibrary);
  *table = LibraryTable{};
}

}  // namespace qznative
