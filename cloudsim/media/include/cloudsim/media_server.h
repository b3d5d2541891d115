#pragma once
// A loopback HTTP media server for tests of the media sources: it serves the
// files of one folder (with byte ranges and persistent connections) and HLS
// playlists assembled from segment files of that folder, and can be switched
// into the faults a stream peer shows in the field.
//
// All member functions are safe to call from any thread while it runs; each
// connection is served on a thread of its own, and Stop closes and joins
// them all.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cloudsim {

struct PlaylistEntry {
  std::string segment;    // file name inside the served folder
  double durationSeconds;
};

class MediaServer {
 public:
  enum class Fault {
    None,            // serve normally
    NotFound,        // answer every request with 404
    Silent,          // accept connections, read nothing, never answer
    CloseMidStream,  // send the header and part of the body, then close
    StallMidStream,  // send the header and part of the body, then hold the connection silent
  };

  explicit MediaServer(std::string folder);
  ~MediaServer();
  MediaServer(const MediaServer&) = delete;
  MediaServer& operator=(const MediaServer&) = delete;

  // Listens on 127.0.0.1; port 0 picks an ephemeral one. False when the
  // port cannot be bound or the server already runs.
  bool Start(uint16_t port = 0);
  // Closes the listener and every open connection, as a dying server does,
  // and joins the connection threads. Start may follow (same port or new).
  void Stop();
  bool Running() const;

  uint16_t Port() const;
  // "http://127.0.0.1:<port>/<path>"
  std::string Url(const std::string& path) const;

  void SetFault(Fault fault);
  // Body bytes sent under CloseMidStream (StallMidStream) before the
  // connection is cut (falls silent until the server stops).
  void SetCloseAfterBytes(size_t bytes);

  // Serves a VOD playlist (with #EXT-X-ENDLIST) at `name` listing the
  // entries in order. A playlist whose second segment restarts timestamps is
  // one whose segment files were made that way.
  void AddPlaylist(const std::string& name, const std::vector<PlaylistEntry>& entries);

  // At most maxConnections open at once (0: no bound), a connection over it
  // closed at once; a send that a client holds up longer than
  // sendTimeoutMs (0: no bound) cuts its connection off. Connections that
  // ended are let go as new ones come.
  void SetBounds(size_t maxConnections, int sendTimeoutMs);
  // Every path that starts with `prefix` is answered with `file` of the
  // folder (checked before the folder's own files): one segment standing
  // for a whole family of names, e.g. every recorded segment of a device;
  // where prefixes overlap, the longest one that matches wins.
  void AddAlias(const std::string& prefix, const std::string& file);
  // "GET /path" for every request received, in order.
  std::vector<std::string> Requests() const;
  // Connections accepted since construction.
  int Accepted() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace cloudsim
