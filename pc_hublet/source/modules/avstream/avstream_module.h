#pragma once
// The record-stream module: the records a device holds (the segment list of
// the timeline, from the record server or the GB28181 service) and their
// downloads through the record client, whose notifications it relays to the
// client. Every operation and handler runs on the GUI thread, so its lists
// need no lock.
#include <apigate/gb28181_session.h>
#include <apigate/sdk_records.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <netlet/netlet.h>

#include "hublet/hublet_avstream.h"

class CAVStream final : public HubletAVStream {
 public:
  CAVStream();
  ~CAVStream() override;

  int QueryRecordList(RecordQueryParam* query) override;
  int GetDownloadRecord(const char* id, DownloadRecord* out) override;
  std::vector<RecordSegment>* GetRecordSegmentList() override;
  int GetDownloadFileList(std::vector<DownloadRecord>* out) override;
  int GetRecordDownloadState(const char* recordId) override;
  int StartDownloadRecord(const char* recordId, bool compose) override;
  int InitCustomDownloadRecord(int unused, const std::string& saveDir, int32_t from, int32_t to) override;
  int AddDownloadRecord(std::vector<DownloadRecord>* tasks, int resumeMode) override;
  int PauseDownloadRecord(const char* recordId) override;
  int RemoveDownloadRecord(const char* recordId) override;
  int DustbinDownloadRecord(const char* recordId) override;
  int ReductionDownloadRecord(const char* recordId) override;
  int SetDownloadRecord(DownloadRecord* record) override;

  // Handlers (registered in the constructor, in this order).
  int OnDownloadListLoadedNtf(void* data, void* extra);
  int OnLoginDownloadRsp(void* data, void* extra);
  int OnLoginKeepAliveFailed(void* data, void* extra);
  int OnSdkQueryRecordRsp(void* data, void* extra);
  int OnSdkDownloadRecordRsp(void* data, void* extra);
  int OnReDownloadRecordNtf(void* data, void* extra);
  int OnQueryRecordRsp(void* data, void* extra);
  int OnQueryRecordNtf(void* data, void* extra);
  int OnQueryRecordFin(void* data, void* extra);
  int OnGB28181QueryRecordRsp(void* data, void* extra);
  int OnGB28181QueryRecordNtf(void* data, void* extra);
  int OnGB28181DownloadRecordRsp(void* data, void* extra);
  int OnGetPosCloudDownloadRsp(void* data, void* extra);
  int OnGetSignedUrlRsp(void* data, void* extra);
  int OnAddDownRecordNtf(void* data, void* extra);
  int OnUpdateDowningRecordNtf(void* data, void* extra);
  int OnUrlDownloadStateNtf(void* data, void* extra);
  int OnDownloadRecordFinNtf(void* data, void* extra);
  int OnDownloadRecordComposeNtf(void* data, void* extra);
  int OnDustbinDownloadRecordNtf(void* data, void* extra);
  int OnReductionDownRecordNtf(void* data, void* extra);
  int OnRemoveDownRecordNtf(void* data, void* extra);
  int OnDownFileAddedNtf(void* data, void* extra);
  int OnDownFileChangedNtf(void* data, void* extra);
  int OnDownFileRemovedNtf(void* data, void* extra);
  int OnStartDownRecordRsp(void* data, void* extra);

 private:
  // Lists: what answers belong to the account signed in now.
  void FollowAccount();
  bool QueryOutstanding() const { return m_listQueries > 0; }
  void SortSegments();
  void EndDeviceList(const SdkResult* result);
  bool ContinueDay();
  void AddDeviceSegment(const RecordSegment& segment);
  void AddGbPieces(const RecordQueryParam& query, const RecordSegment& item);

  // Downloads.
  void StartDeviceClip(const RecordSegment& segment);
  void StartCloudFallback(const RecordQueryParam& query);
  // A task of a channel ended: `finished` when its file is made, else it
  // failed or was recycled while it ran.
  void StartNextOfChannel(const DownloadRecord& ended, bool finished);
  int FinishCustomPieces(DownloadRecord first, int32_t from, int32_t to, int32_t total);
  bool IsCurrentTask(const DownloadRecord& task);
  // A transfer of the record is asked for, under way or paused.
  bool TransferHeld(const std::string& recordId);
  void AskNode(const DownloadRecord& task, bool resume);
  void AskGbUrl(const DownloadRecord& task, bool resume);
  void FailRefusedStart(const DownloadRecord& task);
  // A listed task a restart may start: waiting or failed (interrupted).
  bool StillToStart(const DownloadRecord& task);
  int Relay(int msg, void* data, void* extra);

  std::vector<RecordSegment> m_segments;
  RecordQueryParam m_lastContinuation{};
  std::vector<DownloadRecord> m_customPieces;
  // Device list queries sent and not yet ended, in this account's session.
  int m_listQueries = 0;
  // Clip queries (purposes 2 and 4) sent in this account's session.
  int m_clipQueries = 0;
  uint32_t m_userId = 0;
  // Record ids whose download node or URL is asked for and not yet answered.
  std::set<std::string> m_nodeAsked;
  // Record ids the record client last reported as downloading.
  std::set<std::string> m_downloading;
  // Cloud clip addresses asked for in this account's session.
  int m_cloudAsks = 0;
};
