// A custom download: one file of the records that cover a chosen range,
// fetched piece by piece and composed into one file by the record client.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "hublet/netlet_link.h"
#include "modules/avstream/avstream_module.h"
#include "modules/avstream/avstream_records.h"

namespace {

// Walks the current segment list once to find the segment that holds the range's start, those
// wholly inside it and the one that holds its end, adding up the bytes the range takes. The start
// piece is kept apart until FinishCustomPieces has given it the range and a name; then it joins
// the others in m_customPieces, which are sorted by time, numbered and handed to the record
// client. The result is 0 when the pieces were handed over, 1 when no segment gave a start piece
// and 2 when the name is already in the download list. m_customPieces is empty again on return.
constexpr int32_t kNearEndSeconds = 120;

// The share of a record's size that a part of its span holds.
int32_t AddShare(int32_t total, uint32_t size, int64_t part, int64_t span) {
  // A segment without length adds nothing, which also keeps the division below from a zero span.
  // Otherwise 900 s of a 3600 s record of size 600 add 150.
  if (span <= 0) return total;
  return static_cast<int32_t>(total + static_cast<double>(size) * static_cast<double>(part) / static_cast<double>(span));
}

DownloadRecord PieceOf(const RecordSegment& segment, const std::string& saveDir) {
  DownloadRecord piece = FreshDownloadRecord();
  // Kind 1 marks a piece of a custom download; the finish chain tests it to follow fileIndex and
  // to compare groups.
  piece.nRecordKind = 1;
  piece.key = segment.key;
  piece.key.emType = avstream::kKindDownload;
  std::memcpy(piece.achShowName, avstream::ShowNameOf(segment), sizeof(piece.achShowName));
  piece.achShowName[sizeof(piece.achShowName) - 1] = '\0';
  std::memcpy(piece.achFileName, segment.achLabel, sizeof(piece.achFileName));
  std::memcpy(piece.achRecordName, segment.achRecordName, sizeof(piece.achRecordName));
  avstream::CopyText(saveDir, piece.achSavePath, sizeof(piece.achSavePath));
  avstream::CopyText(avstream::SegmentRecordId(segment), piece.achRecordID, sizeof(piece.achRecordID));
  piece.s_tm = segment.tStart;
  piece.e_tm = segment.tEnd;
  piece.dwFileSize = segment.dwFileSize;
  piece.dwDownSize = 0;
  piece.lastAudioEntry.frameIndex = 0;
  piece.lastVideoEntry.frameIndex = 0;
  piece.emRecordState = kRecordWaiting;
  return piece;
}

std::string CustomName(const DownloadRecord& first, int32_t from, int32_t to) {
  std::string head = avstream::TextOf(first.achShowName);
  // A name without a dash is kept whole, since find then gives npos.
  head = head.substr(0, head.find('-'));
  std::tm start{};
  std::tm end{};
  avstream::LocalTimeOf(from, &start);
  avstream::LocalTimeOf(to, &end);
  char endText[16];
  // Only the time of day of the end is added: a range that ends at 14:05:09 gets "-140509".
  std::snprintf(endText, sizeof endText, "-%02d%02d%02d", end.tm_hour, end.tm_min, end.tm_sec);
  return avstream::SafeFileName(head + avstream::TimeDigits(start) + endText);
}

}  // namespace

int CAVStream::InitCustomDownloadRecord(int, const std::string& saveDir, int32_t tFrom, int32_t tTo) {
  FollowAccount();
  int32_t from = tFrom;
  int32_t to = tTo;
  int32_t total = 0;
  bool haveFirst = false;
  DownloadRecord first{};
  m_customPieces.clear();
  const int64_t now = avstream::NowSeconds();
  for (const RecordSegment& segment : m_segments) {
    const int64_t ts = segment.tStart;
    const int64_t te = segment.tEnd;
    const uint32_t size = segment.dwFileSize;
    DownloadRecord piece = PieceOf(segment, saveDir);
    // One segment covers the whole range, so no other is needed. s_tm stays the segment's own
    // start; the later start goes into start_i_timestamp.
    if (ts <= from && te >= to) {
      total = AddShare(total, size, to - from, te - ts);
      if (from != ts) piece.start_i_timestamp = static_cast<uint32_t>(from);
      piece.e_tm = to;
      piece.tListTime = now;
      first = piece;
      haveFirst = true;
      break;
    }
    // A segment that only touches an edge of the range holds none of it. This must come before the
    // next test, which would move the range for a segment that ends exactly at its start.
    if (ts == to || te == from) continue;
    // A segment with at most 120 s left after the start is skipped and the range moves instead.
    // With from 1000, to 1200 and te 1060, from becomes 1120; the 80 s left are under 120, so to
    // becomes 1320. Later segments, the name and the ids use the moved values.
    if (te - from >= 0 && te - from <= kNearEndSeconds) {
      from += kNearEndSeconds;
      if (to - from < kNearEndSeconds) to += kNearEndSeconds;
      continue;
    }
    // Here te is before to, as the full cover was handled above, so the piece runs to the
    // segment's end.
    if (ts <= from && from <= te) {
      total = AddShare(total, size, te - from, te - ts);
      if (from != ts) piece.start_i_timestamp = static_cast<uint32_t>(from);
      piece.tListTime = now;
      first = piece;
      haveFirst = true;
    } else if (from <= ts && te <= to) {
      total = static_cast<int32_t>(total + static_cast<double>(size));
      m_customPieces.push_back(piece);
    } else if (ts <= to && to <= te) {
      total = AddShare(total, size, to - ts, te - ts);
      piece.e_tm = to;
      m_customPieces.push_back(piece);
    }
  }
  const int result = haveFirst ? FinishCustomPieces(first, from, to, total) : 1;
  m_customPieces.clear();
  return result;
}

int CAVStream::FinishCustomPieces(DownloadRecord first, int32_t from, int32_t to, int32_t total) {
  first.dwGroupStart = from;
  first.dwReserved = static_cast<uint32_t>(to);
  const std::string name = CustomName(first, from, to);
  const std::string showName = name + ".mp4";
  std::vector<DownloadRecord> held;
  NetletLink().Net_GetDownloadFileList(&held);
  // Checked before any piece is handed over, so a taken name leaves the download list as it was.
  for (const DownloadRecord& task : held) {
    if (task.nRecordKind == 1 && avstream::TextOf(task.achShowName) == showName) return 2;
  }
  avstream::CopyText(showName, first.achShowName, sizeof(first.achShowName));
  avstream::CopyText(name, first.achFileName, sizeof(first.achFileName));
  m_customPieces.push_back(first);
  std::stable_sort(m_customPieces.begin(), m_customPieces.end(),
                   [](const DownloadRecord& a, const DownloadRecord& b) { return a.s_tm < b.s_tm; });
  // The download list keys its tasks by record id: each piece is its
  // record's id with the range, so that a second range of the same records
  // is a download of its own (under the record's id alone it was taken for
  // the first one's piece, and dropped).
  const std::string range = "~" + std::to_string(from) + "-" + std::to_string(to);
  for (DownloadRecord& piece : m_customPieces) {
    avstream::CopyText(avstream::TextOf(piece.achRecordID) + range, piece.achRecordID, sizeof(piece.achRecordID));
  }
  // Read after the range was added to the ids, so the group differs between two ranges of the same
  // records.
  const std::string group = avstream::TextOf(m_customPieces.front().achRecordID);
  const uint32_t count = static_cast<uint32_t>(m_customPieces.size());
  uint32_t index = 0;
  for (DownloadRecord& piece : m_customPieces) {
    avstream::CopyText(showName, piece.achShowName, sizeof(piece.achShowName));
    avstream::CopyText(name, piece.achFileName, sizeof(piece.achFileName));
    avstream::CopyText(group, piece.achGroupName, sizeof(piece.achGroupName));
    piece.fileIndex = ++index;
    piece.fileCount = count;
    // Each piece carries the total of the whole download, not its own share.
    avstream::SetSignedSize(piece, total);
    NetletLink().Init_Custom_Download_Record(&piece);
  }
  return 0;
}
