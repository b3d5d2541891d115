#pragma once
// During a tour a window switches from one device to the next, and the
// previous stream runs on until the next one is ready. Two lists per window
// keep track of them: the poll play list (the streams that a tour start
// opened in the window; the record's nPaused marks the one started last and
// not yet confirmed) and the recent play list (every stream a tour step
// showed, with the tick it was last shown). Two records are the same stream
// when their device serials and their device ids are equal.
//
// The lists have their own lock. Stopping a stream and telling the client
// happen through the host after the lock is released, in the order the
// walk met them, so the host may call back into the player module.
#include <cstdint>
#include <map>
#include <vector>

#include <corekit/mutex.h>

#include "hublet/play_wnd_info.h"

// What the lists need of the player module.
class ITourPlayHost {
 public:
  virtual ~ITourPlayHost() = default;
  // Stops the native player of the record (reason 0).
  virtual void StopTourPlayer(const PlayWndInfo& record) = 0;
  // Sends the notification with a copy of the record as wParam, 0 as lParam.
  virtual void NotifyTourRecord(uint32_t message, const PlayWndInfo& record) = 0;
  // The window's current record; zeroed when the window plays nothing.
  virtual PlayWndInfo CurrentTourRecord(uint32_t window) = 0;
};

struct RecentPlay {
  PlayWndInfo record;
  uint32_t tick;  // the millisecond tick it was last shown at
};

class CTourPlayLists {
 public:
  // A recent stream left behind this long is stopped.
  static constexpr uint32_t kRecentPlayExpiryMs = 5000;
  static constexpr size_t kMaxStreamsPerWindow = 64;

  explicit CTourPlayLists(ITourPlayHost& host) : host_(host) {}
  CTourPlayLists(const CTourPlayLists&) = delete;
  CTourPlayLists& operator=(const CTourPlayLists&) = delete;

  // -1 for a record without device serial; 2 when the stream is listed
  // (nothing added); else the window's new number of streams. Streams of
  // the window that were started last are stopped and dropped; the others
  // are reported stopped and stay.
  int AddPollPlay(PlayWndInfo record);
  // Confirms the record's stream and stops every other stream of the
  // window; whether one was stopped.
  bool StopOtherPollPlays(const PlayWndInfo& record);
  // Stops every stream of the record's poll play list that is neither the
  // record's nor still unconfirmed; whether one was stopped.
  bool StopConfirmedOtherPollPlays(const PlayWndInfo& record);
  // Drops both lists of a window that stops, without stopping anything.
  void ForgetWindow(uint32_t window);
  // Drops the record's stream from its window's poll play list without
  // stopping it (its player was stopped already).
  void ForgetPollPlay(const PlayWndInfo& record);
  // Stops each stream of both lists of the window, once, unless it is the
  // stream of `current` (stopped by its owner), and drops both lists.
  void StopWindowStreams(uint32_t window, const PlayWndInfo& current);
  // Whether the record's stream is listed in its window's poll play list.
  bool HasPollPlay(const PlayWndInfo& record);
  // Whether the record's stream is listed and confirmed.
  bool IsPollPlayIdle(const PlayWndInfo& record);
  // Stamps the record's stream with the current tick, or lists it.
  void TouchRecentPlay(uint32_t window, const PlayWndInfo& record);
  // Stops the window's recent streams, other than the one it shows, that
  // were last shown kRecentPlayExpiryMs or longer ago. Always false.
  bool ExpireRecentPlays(uint32_t window);
  bool StopOtherRecentPlays(const PlayWndInfo& record);
  // The windows with a recent play list, for the periodic expiry.
  std::vector<uint32_t> RecentPlayWindows() const;
  // The windows with a poll play list, for the tour-player cleanup.
  std::vector<uint32_t> PollPlayWindows() const;

  std::vector<PlayWndInfo> PollPlays(uint32_t window) const;
  std::vector<RecentPlay> RecentPlays(uint32_t window) const;

 private:
  // A host call recorded under the lock and made after it.
  struct Effect {
    bool stop;  // else a notification
    PlayWndInfo record;
    uint32_t message;
  };
  using Effects = std::vector<Effect>;

  void Run(const Effects& effects);
  // A stream stopped through one list leaves the other list too, so no
  // player is stopped twice.
  void DropStoppedLocked(const Effects& effects);
  static void NoteNotify(Effects& effects, uint32_t message, const PlayWndInfo& record);
  static void NoteStop(Effects& effects, const PlayWndInfo& record);
  // Makes room for one more stream: a full list stops and drops its oldest,
  // so no player runs on unlisted.
  template <class Entry>
  static void MakeRoom(std::vector<Entry>& streams, Effects& effects);
  // Keeps (and confirms) the record's stream in its window's list and
  // stops every other; whether one was stopped.
  template <class Entry>
  bool StopOthers(std::map<uint32_t, std::vector<Entry>>& lists, const PlayWndInfo& record);

  ITourPlayHost& host_;
  mutable lMutex lock_;
  std::map<uint32_t, std::vector<PlayWndInfo>> pollPlayLists_;
  std::map<uint32_t, std::vector<RecentPlay>> recentPlayLists_;
};
