#pragma once
// What the loader resolved of the three media libraries, and the network
// instance made from it. Every element holds a pointer to the one table.
#include "IQZMediaSource.h"
#include "NetworkAbi.h"
#include "QZMediaPlayer.h"
#include "vexor/win32/win_types.h"

namespace qznative {

using CreatePlayerFn = bool (*)(MediaPlayerConfig*, IQZMediaPlayer**);
using DestroyPlayerFn = void (*)(IQZMediaPlayer**);
using DestroyPlayerResourceFn = void (*)();
using OpenSourceFn = bool (*)(const MediaSourceOpenParam*, IQZMediaSource**);
using CloseSourceFn = void (*)(IQZMediaSource*);
using CreateNetworkFn = bool (*)(const qzabi::NetworkInitParam*, qzabi::IQZNetwork**);
using DestroyNetworkFn = void (*)(qzabi::IQZNetwork*);

struct LibraryTable {
  HMODULE playerLibrary = nullptr;
  CreatePlayerFn createMediaPlayerInstance = nullptr;
  DestroyPlayerFn destroyMediaPlayerInstance = nullptr;
  DestroyPlayerResourceFn destroyMediaPlayerResource = nullptr;
  HMODULE sourceLibrary = nullptr;
  OpenSourceFn openMediaSource = nullptr;
  CloseSourceFn closeMediaSource = nullptr;
  HMODULE networkLibrary = nullptr;
  CreateNetworkFn createQZNetworkInstance = nullptr;
  DestroyNetworkFn destroyQZNetworkInstance = nullptr;
  qzabi::IQZNetwork* network = nullptr;
  IQZMediaPlayerCallback* playerCallback = nullptr;
  IQZMediaSourceCallback* sourceCallback = nullptr;
  char playerName[256] = {};
};

// Loads QZMediaPlayer, QZHLSSource and QZNetwork in that order and resolves
// their factory exports; the first failure is logged and ends the chain,
// leaving the rest of the table empty. True when everything resolved.
bool LoadMediaLibraries(LibraryTable* table);
// Frees what LoadMediaLibraries loaded: the player library's resources
// first, then the network instance, then the libraries.
void FreeMediaLibraries(LibraryTable* table);

}  // namespace qznative
