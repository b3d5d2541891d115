/*
 * Fills and maintains the three download lists (downloading, finished, dustbin) from two sources:
 * record tasks and URL tasks. In each list the URL rows stand first, counted by urlRows, and the
 * record rows follow; a row carries its task's key as user data, and a row tag of 1 marks a URL
 * task. InitPage finds the lists, loads both kinds of task and shows the first view. Adding or
 * removing a row ends in RefreshTab, which brings the count, the selection and the buttons into
 * line. Each list remembers its own selected key, and the buttons follow the shown view's.
 */
#include "playback/downloads/download_page.h"

#include <hublet/hublet.h>
#include <hublet/hublet_avstream.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/directui/progress.h>

#include <cwchar>
#include <filesystem>
#include <system_error>
#include <vector>

#include "playback/downloads/download_record_init.h"
#include "playback/downloads/download_texts.h"
#include "base/wm_ui_ids.h"
#include "base/helpers/formats.h"
#include "ui/empty_list_notice.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

// The page's controls are those of L"Download/DownLoad_Page.xml", which the
// main window's "DownLoadPage" container includes.
constexpr const wchar_t* kDownloadingRowLayout = L"Download/DLING_ITEM.xml";
constexpr const wchar_t* kFinishedRowLayout = L"Download/DL_FIN_ITEM.xml";
constexpr int kGb28181DeviceType = 28181;
constexpr int kWatermarkState = 6;

// The Downloading list's tasks other than those in their watermark pass:
// paused, downloading, failed, or failed to compose.
bool ListedAsDownloading(int state) { return (state >= 1 && state <= 3) || state == 7; }

// The one page that Current() hands out: InitPage registers it and the destructor takes it back,
// so it is null before the first InitPage.
CDownLoadPage*& CurrentDownloadPage() {
  static CDownLoadPage* page = nullptr;
  return page;
}

const wchar_t* StateImage(int state) {
  switch (state) {
    case 1: return L"file='Download/DOWN_PAUSE_BK.png' dest='18,10,42,34'";
    case 2: return L"file='Download/DOWNING_BK.png' dest='18,10,42,34'";
    case 3:
    case 7: return L"file='Download/DOWN_FAIL_BK.png' dest='18,10,42,34'";
    case 6: return L"file='Download/COMPOSE_FAIL_BK.png' dest='18,10,42,34'";
    default: return nullptr;
  }
}

// The parts of one row, found by name.
struct DownloadRowParts {
  DirectUICore::CControlUI* row;
  // A null row, or one that is not a container, fails the cast and finds nothing; Text and Head
  // then skip the part, so a layout may leave parts out.
  DirectUICore::CControlUI* Find(const wchar_t* name) const {
    auto* container = dynamic_cast<DirectUICore::CContainerUI*>(row);
    return container ? container->FindSubControl(name) : nullptr;
  }
  void Text(const wchar_t* name, const std::wstring& text) const {
    if (DirectUICore::CControlUI* part = Find(name)) part->SetText(text);
  }
  // The file name (text and tool tip), the span and the size of every row.
  void Head(const std::wstring& name, int64_t start, int64_t end, uint64_t size) const {
    Text(L"LbFileName", name);
    if (DirectUICore::CControlUI* label = Find(L"LbFileName")) label->SetToolTip(name);
    Text(L"LbStartTime", DownloadTimeText(start, false));
    Text(L"LbEndTime", DownloadTimeText(end, false));
    Text(L"LbFileSize", FormatFileSize(size));
  }
};

// The bytes (or media time) received, in percent.
float DownloadPercent(const RecordTaskView& record) {
  const bool mediaTime = record.deviceType == kGb28181DeviceType || record.sourceType == 3 ||
                         record.sourceType == 5;
  if (mediaTime) {
    // The span is in seconds and the received media time in milliseconds, hence the factor 1000. A
    // span of 100 s with 25000 received gives 2500000 / 100000 = 25 percent. An empty span gives 0
    // instead of a division by zero.
    const int64_t divisor = (record.end - record.start) * 1000;
    if (divisor == 0) return 0.0f;
    const float scaled = static_cast<float>(record.downloaded * 100);
    return scaled / static_cast<float>(divisor);
  }
  if (record.fileSize == 0) return 0.0f;
  return static_cast<float>(record.downloaded * 100) / static_cast<float>(record.fileSize);
}

// A task whose video passes the watermark goes on after its download: its
// percentage runs over the whole task, the download filling the first
// share and the watermark pass (its progress in tenths of a percent while
// the record composes) the rest, so that it never falls back when the pass
// begins.
constexpr float kWatermarkedDownloadShare = 40.0f;
constexpr float kLastPercent = 99.0f;
constexpr uint32_t kPassDone = 1000;

float TaskPercent(const RecordTaskView& record, bool watermarked) {
  if (record.state == kWatermarkState) {
    // While the record composes, its speed field holds the progress of the pass, capped at 1000. A
    // value of 500 gives 40 + 59 * 0.5 = 69.5 percent.
    const uint32_t pass = record.speed < kPassDone ? record.speed : kPassDone;
    return kWatermarkedDownloadShare +
           (kLastPercent - kWatermarkedDownloadShare) * static_cast<float>(pass) / static_cast<float>(kPassDone);
  }
  const float download = DownloadPercent(record);
  // With a watermark to follow, a download at 50 percent counts as 20 percent of the whole task,
  // and a complete one as 40, just where the pass starts.
  return watermarked ? download * kWatermarkedDownloadShare / 100.0f : download;
}

float UrlTaskPercent(const SdkDownloadUrlRecord& record) {
  if (record.llFileSize <= 0) return 0.0f;
  const float p = static_cast<float>(record.llDownloaded * 100) / static_cast<float>(record.llFileSize);
  // Capped so that a row still in the downloading list does not read as complete.
  return p > 99.0f ? 99.0f : p;
}

std::wstring PercentText(float p, bool hundredRule) {
  std::wstring text = DownloadFormat(L"%.f%%", static_cast<double>(p));
  // The format rounds to whole percents, so 99.6 would read 100%. With the rule on, such a text
  // becomes 99%; callers that have already capped the value at 99 pass false.
  if (hundredRule && text.find(L"100") != std::wstring::npos) text = L"99%";
  return text;
}

std::wstring SpeedText(uint32_t speed) {
  if (speed == 0) return L"0B/s";
  return DownloadFormat(L"%ls/s", FormatFileSize(speed).c_str());
}

// A finished task lists the size of the file it wrote (the record server's
// size is the record's, which a watermark pass encodes again); the task's
// own figure while the file is not there.
uint64_t FinishedFileSize(const RecordTaskView& record) {
  std::error_code failed;
  // The overload with an error code does not throw, so a file that was moved or deleted simply
  // falls back to the record's own size.
  const std::uintmax_t bytes = std::filesystem::file_size(record.folder + record.showName, failed);
  return failed ? record.fileSize : static_cast<uint64_t>(bytes);
}

void SetProgress(const DownloadRowParts& parts, float p) {
  // The bar takes whole percents and the cast cuts the fraction off, while the text rounds: at
  // 69.5 the bar stands at 69 and the text reads 70%.
  if (auto* bar = dynamic_cast<DirectUICore::CProgressUI*>(parts.Find(L"Progress"))) bar->SetValue(static_cast<int>(p));
}

std::wstring UrlKeyOf(const SdkDownloadUrlRecord& record) {
  return vexbase::Utf8ToWide(vexbase::FieldText(record.achKey));
}

std::wstring UrlFileName(const SdkDownloadUrlRecord& record) {
  std::wstring name = Utf8ToCString(vexbase::FieldText(record.achFileName).c_str());
  if (name.size() > 256) name.resize(256);
  return name;
}

}  // namespace

// Each click entry is keyed by a button's name in the layout, so a button must be renamed in both
// places together.
UI_BEGIN_EVENT_TABLE(CDownLoadPage, CBasePage)
UI_ON_NOTIFY(L"click", L"BtnDownLoading", OnBtnDownLoading)
UI_ON_NOTIFY(L"click", L"BtnDownLoadFin", OnBtnDownLoadFin)
UI_ON_NOTIFY(L"click", L"BtnDustbin", OnBtnDustbin)
UI_ON_NOTIFY(L"click", L"BtnDLStart", OnBtnDLStart)
UI_ON_NOTIFY(L"click", L"BtnDLPause", OnBtnDLPause)
UI_ON_NOTIFY(L"click", L"BtnDLReduction", OnBtnDLReduction)
UI_ON_NOTIFY(L"click", L"BtnDLClear", OnBtnDLClear)
UI_ON_NOTIFY(L"click", L"BtnDLDel", OnBtnDLDel)
UI_ON_NOTIFY(L"click", L"BtnDLLookFile", OnBtnDLLookFile)
UI_ON_NOTIFY(L"click", L"BtnDLLookVideo", OnBtnDLLookVideo)
UI_ON_MESSAGE(WM_UI_DOWNLOAD_ADDED, OnDownloadAdded)
UI_ON_MESSAGE(WM_UI_DOWNLOAD_TRASHED, OnDownloadTrashed)
UI_ON_MESSAGE(WM_UI_DOWNLOAD_RESTORED, OnDownloadRestored)
UI_ON_MESSAGE(WM_UI_DOWNLOAD_REMOVED, OnDownloadRemoved)
UI_ON_MESSAGE(WM_UI_DOWNLOAD_PROGRESS, OnDownloadProgress)
UI_ON_MESSAGE(WM_UI_DOWNLOAD_PAUSED, OnDownloadPaused)
UI_ON_MESSAGE(WM_UI_DOWNLOAD_FINISHED, OnDownloadFinished)
UI_ON_MESSAGE(WM_UI_DOWNLOAD_COMPOSED, OnDownloadComposed)
UI_ON_MESSAGE(WM_UI_PAGE_REFRESH, OnPageRefresh)
UI_ON_MESSAGE(WM_UI_DOWNLOAD_CREATED, OnDownloadCreated)
UI_ON_MESSAGE(WM_UI_DOWNLOAD_STATE_CHANGED, OnDownloadStateChanged)
UI_ON_MESSAGE(WM_UI_DOWNLOAD_LIST_REFRESH, OnDownloadListRefresh)
UI_END_EVENT_TABLE()

CDownLoadPage::CDownLoadPage()
    : downloadingBuilder_(std::make_unique<DirectUICore::CDialogBuilder>()),
      finishedBuilder_(std::make_unique<DirectUICore::CDialogBuilder>()) {}

CDownLoadPage::~CDownLoadPage() {
  // Cleared only if it still points to this page: when a newer page has registered itself,
  // destroying the older one must leave that entry alone.
  if (CurrentDownloadPage() == this) CurrentDownloadPage() = nullptr;
}

CDownLoadPage* CDownLoadPage::Current() { return CurrentDownloadPage(); }

DirectUICore::CControlUI* CDownLoadPage::Control(const wchar_t* name) const {
  // Gives null while the page has no root or paint manager, and callers test the result for null
  // before they use the control.
  if (!m_pPaintManager || !m_pRoot) return nullptr;
  return m_pPaintManager->FindSubControlByName(m_pRoot, name);
}

std::wstring CDownLoadPage::RecordKey(const RecordTaskView& record, KeyUse use) {
  const std::string id = record.recordId;
  const std::string group = record.groupKey;
  // Records of kind 1 can share one row under their group key; other kinds go by their record id.
  // An update uses the group key only when the record names no part (partStart and partEnd both
  // 0), and kRecordId always takes the id. A row is found again only if the key built for the
  // search equals the one stored when it was added.
  bool byGroup = false;
  if (use == KeyUse::kAddOrFinish) byGroup = record.kind == 1;
  if (use == KeyUse::kUpdate) byGroup = record.kind == 1 && record.partStart == 0 && record.partEnd == 0;
  return vexbase::Utf8ToWide(byGroup ? group : id);
}

void CDownLoadPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                             DirectUICore::CPaintManagerUI* paintManager) {
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  // The root and paint manager must be set before this point, because Control() searches through
  // them for the lists below.
  CurrentDownloadPage() = this;
  StateOf(View::kDownloading).list = dynamic_cast<DirectUICore::CListUI*>(Control(L"DownLoadingList"));
  StateOf(View::kFinished).list = dynamic_cast<DirectUICore::CListUI*>(Control(L"DownLoadFinList"));
  StateOf(View::kDustbin).list = dynamic_cast<DirectUICore::CListUI*>(Control(L"DustbinList"));
  // The URL tasks come first because LoadUrlTasks empties the lists completely; in the other order
  // it would wipe the record rows. The view is shown last, when the rows exist and the buttons can
  // be set from the selection.
  LoadUrlTasks();
  LoadRecordTasks();
  OnBtnDownLoading();
}

DirectUICore::CControlUI* CDownLoadPage::BuildRow(bool downloading) {
  DirectUICore::CDialogBuilder& builder = downloading ? *downloadingBuilder_ : *finishedBuilder_;
  bool& built = downloading ? downloadingBuilt_ : finishedBuilt_;
  // Only the first row of a kind names its layout; later rows are created again from what the
  // builder already holds. The flag is set only by a successful build, so after a failure the next
  // call names the layout again.
  DirectUICore::CControlUI* row = built ? builder.Create(this, m_pPaintManager)
                                        : builder.Create(downloading ? kDownloadingRowLayout : kFinishedRowLayout,
                                                         this, m_pPaintManager);
  built = built || row;
  return row;
}

void CDownLoadPage::SetStateImage(DirectUICore::CControlUI* cell, int state) {
  if (!cell) return;
  // A state without a picture, such as 4 or 5, leaves the current one in place.
  if (const wchar_t* image = StateImage(state)) cell->SetBkImage(image);
}

// Record rows go to the end, behind the URL rows, so urlRows stays correct without a change.
// Without a list nobody would own the row, so it is deleted here.
void CDownLoadPage::AppendRecordRow(View view, DirectUICore::CControlUI* row) {
  if (DirectUICore::CListUI* list = StateOf(view).list) {
    list->Add(row);
  } else {
    delete row;
  }
}

void CDownLoadPage::InsertUrlRow(View view, DirectUICore::CControlUI* row) {
  ListState& state = StateOf(view);
  if (!state.list) {
    delete row;
    return;
  }
  // A new URL row goes in right behind the last URL row, which keeps the two kinds in separate
  // blocks. FindRow and RemoveRow tell the kinds apart by position alone, so the count must grow
  // with every insertion.
  state.list->AddAt(row, state.urlRows);
  ++state.urlRows;
}

DirectUICore::CControlUI* CDownLoadPage::FindRow(View view, const std::wstring& key, bool url) const {
  const ListState& state = StateOf(view);
  if (!state.list) return nullptr;
  // Only the block of the wanted kind is searched, so a URL task and a record task with equal keys
  // are not mixed up. With 2 URL rows in a list of 5, URL keys are looked up in rows 0 and 1,
  // record keys in rows 2 to 4.
  const int from = url ? 0 : state.urlRows;
  const int to = url ? state.urlRows : state.list->GetCount();
  for (int i = from; i < to; ++i) {
    DirectUICore::CControlUI* row = state.list->GetItemAt(i);
    if (row && row->GetUserData() == key && row->GetInterface(L"ListContainerElement")) return row;
  }
  return nullptr;
}

DirectUICore::CControlUI* CDownLoadPage::AddDownloadingRow(const RecordTaskView& record) {
  DirectUICore::CControlUI* row = BuildRow(true);
  if (!row) return nullptr;
  const DownloadRowParts parts{row};
  row->SetUserData(RecordKey(record, KeyUse::kAddOrFinish));
  if (DirectUICore::CControlUI* cell = parts.Find(L"State")) {
    SetStateImage(cell, record.state);
    // The tag of the State cell remembers the record's state. UpdateDownloadingRow and
    // SetDownloadingRowImage read it later to see whether the row is composing. It is separate
    // from the row's own tag, which marks URL tasks.
    cell->SetTag(static_cast<uint64_t>(static_cast<int64_t>(record.state)));
  }
  // A record of kind 1 is one part of a longer download, so its row shows the part's span; other
  // kinds show the whole record's.
  const bool part = record.kind == 1;
  parts.Head(vexbase::Utf8ToWide(record.showName), part ? record.partStart : record.start, part ? record.partEnd : record.end, record.fileSize);
  const bool watermarking = record.state == kWatermarkState;
  const float p = TaskPercent(record, watermarked_);
  parts.Text(L"LbPer", PercentText(p, true));
  SetProgress(parts, p);
  parts.Text(L"LbSpeed", watermarking ? LangKey("STRING_DOWNLOAD_STAT_COMPOSE") : SpeedText(record.speed));
  AppendRecordRow(View::kDownloading, row);
  RefreshDownloadingTab();
  return row;
}

// Finds the row by the update key and rewrites its percentage, bar and speed text. `watermark`
// says that the report comes from the watermark pass. The State cell is returned with its picture
// and tag untouched, or null if there is no such row or cell.
DirectUICore::CControlUI* CDownLoadPage::UpdateDownloadingRow(const RecordTaskView& record, bool watermark) {
  DirectUICore::CControlUI* row = FindRow(View::kDownloading, RecordKey(record, KeyUse::kUpdate), false);
  if (!row) return nullptr;
  const DownloadRowParts parts{row};
  DirectUICore::CControlUI* cell = parts.Find(L"State");
  int state = record.state;
  // A progress report of the download while the row composes carries no
  // figure of the pass: the percentage stays.
  const bool rowComposes = cell && static_cast<int64_t>(cell->GetTag()) == kWatermarkState;
  const bool keepPercent = !watermark && (rowComposes || record.state == kWatermarkState);
  // Treating the state as composing makes the speed text below keep its composing label, where a
  // late download report would otherwise put a speed back.
  if (keepPercent) state = kWatermarkState;
  if (!keepPercent) {
    // A report from the pass itself uses the whole-task scale even if the page's own watermark
    // flag is off.
    float p = TaskPercent(record, watermarked_ || watermark);
    if (p > kLastPercent) p = kLastPercent;
    parts.Text(L"LbPer", PercentText(p, false));
    SetProgress(parts, p);
  }
  if (state == kWatermarkState) {
    parts.Text(L"LbSpeed", LangKey("STRING_DOWNLOAD_STAT_COMPOSE"));
  } else if (state == 7) {
    parts.Text(L"LbSpeed", LangKey("STRING_COMPOSE_FAILD_TITLE"));
  } else {
    parts.Text(L"LbSpeed", SpeedText(record.speed));
  }
  return cell;
}

void CDownLoadPage::SetDownloadingRowImage(const RecordTaskView& record) {
  DirectUICore::CControlUI* row = FindRow(View::kDownloading, RecordKey(record, KeyUse::kRecordId), false);
  if (!row) return;
  DirectUICore::CControlUI* cell = DownloadRowParts{row}.Find(L"State");
  if (!cell) return;
  // A row tagged as composing keeps the composing picture even if the record passed in still
  // reports an ordinary download state.
  const int state = static_cast<int64_t>(cell->GetTag()) == kWatermarkState ? kWatermarkState : record.state;
  SetStateImage(cell, state);
}

void CDownLoadPage::RemoveDownloadingRow(const std::wstring& key) { RemoveRow(View::kDownloading, key, false); }

void CDownLoadPage::AddFinishedRow(const RecordTaskView& record) {
  DirectUICore::CControlUI* row = BuildRow(false);
  if (!row) return;
  const DownloadRowParts parts{row};
  row->SetUserData(RecordKey(record, KeyUse::kAddOrFinish));
  // Unlike a downloading row, a finished one shows the span of the whole record, also for kind 1,
  // and its size comes from the written file where that can be read.
  parts.Head(vexbase::Utf8ToWide(record.showName), record.start, record.end, FinishedFileSize(record));
  parts.Text(L"LbFinTime", DownloadTimeText(record.finish, false));
  AppendRecordRow(View::kFinished, row);
  RefreshFinishedTab();
}

void CDownLoadPage::RemoveFinishedRow(const RecordTaskView& record) {
  // Uses the same key rule as AddFinishedRow; another rule would miss rows stored under a group
  // key.
  RemoveRow(View::kFinished, RecordKey(record, KeyUse::kAddOrFinish), false);
}

void CDownLoadPage::AddDustbinRow(const RecordTaskView& record) {
  DirectUICore::CControlUI* row = BuildRow(false);
  if (!row) return;
  const DownloadRowParts parts{row};
  // The dustbin goes by record id even for kind 1, so parts of one group stay separate rows here.
  // RemoveDustbinRow builds its key the same way.
  row->SetUserData(RecordKey(record, KeyUse::kRecordId));
  if (DirectUICore::CControlUI* image = parts.Find(L"ItemState")) image->SetVisible(false);
  parts.Head(vexbase::Utf8ToWide(record.showName), record.start, record.end, record.fileSize);
  // A task can reach the dustbin before it finished; its finish time is then 0 and the column
  // stays empty instead of showing the epoch.
  parts.Text(L"LbFinTime", record.finish != 0 ? DownloadTimeText(record.finish, false) : std::wstring());
  AppendRecordRow(View::kDustbin, row);
  RefreshDustbinTab();
}

void CDownLoadPage::RemoveDustbinRow(const RecordTaskView& record) {
  RemoveRow(View::kDustbin, RecordKey(record, KeyUse::kRecordId), false);
}

void CDownLoadPage::AddUrlDownloadingRow(SdkDownloadUrlRecord record) {
  DirectUICore::CControlUI* row = BuildRow(true);
  if (!row) return;
  const DownloadRowParts parts{row};
  row->SetUserData(UrlKeyOf(record));
  // Marks the row as a URL task. Notify and RefreshTab read this tag to decide whether a selected
  // key belongs in urlKey or recordKey.
  row->SetTag(1);
  SetStateImage(parts.Find(L"State"), record.nState);
  parts.Head(UrlFileName(record), record.nBeginTime, record.nEndTime, record.llFileSize);
  const float p = UrlTaskPercent(record);
  parts.Text(L"LbPer", PercentText(p, true));
  SetProgress(parts, p);
  parts.Text(L"LbSpeed", SpeedText(static_cast<uint32_t>(record.nSpeed)));
  InsertUrlRow(View::kDownloading, row);
  RefreshDownloadingTab();
}

bool CDownLoadPage::UpdateUrlDownloadingRow(SdkDownloadUrlRecord record) {
  DirectUICore::CControlUI* row = FindRow(View::kDownloading, UrlKeyOf(record), true);
  const DownloadRowParts parts{row};
  DirectUICore::CControlUI* cell = row ? parts.Find(L"State") : nullptr;
  if (!cell) return false;
  const float p = UrlTaskPercent(record);
  parts.Text(L"LbPer", PercentText(p, false));
  SetProgress(parts, p);
  DirectUICore::CControlUI* speed = parts.Find(L"LbSpeed");
  // The speed falls back to zero first and is replaced only for a task in state 2 with a positive
  // speed, so a paused or failed task does not keep its last figure.
  if (speed) speed->SetText(L"0B/s");
  if (record.nState == 2) {
    SetStateImage(cell, 2);
    if (speed && record.nSpeed > 0) speed->SetText(SpeedText(static_cast<uint32_t>(record.nSpeed)));
  } else if (record.nState == 1 || record.nState == 3) {
    SetStateImage(cell, record.nState);
  }
  // True only if the row, its State cell and its speed label were all found.
  return speed != nullptr;
}

void CDownLoadPage::RemoveUrlDownloadingRow(SdkDownloadUrlRecord record) {
  RemoveRow(View::kDownloading, UrlKeyOf(record), true);
}

void CDownLoadPage::AddUrlFinishedRow(SdkDownloadUrlRecord record) {
  DirectUICore::CControlUI* row = BuildRow(false);
  if (!row) return;
  const DownloadRowParts parts{row};
  row->SetUserData(UrlKeyOf(record));
  row->SetTag(1);
  parts.Head(UrlFileName(record), record.nBeginTime, record.nEndTime, record.llFileSize);
  parts.Text(L"LbFinTime", DownloadTimeText(record.nFinishTime, false));
  InsertUrlRow(View::kFinished, row);
  RefreshFinishedTab();
}

void CDownLoadPage::RemoveUrlFinishedRow(SdkDownloadUrlRecord record) {
  RemoveRow(View::kFinished, UrlKeyOf(record), true);
  // RefreshTab sets the buttons only for the downloading list. This extra call lets the video
  // button follow the row that the removal selected while the finished view is shown.
  UpdateButtons(false);
}

void CDownLoadPage::AddUrlDustbinRow(SdkDownloadUrlRecord record) {
  DirectUICore::CControlUI* row = BuildRow(false);
  if (!row) return;
  const DownloadRowParts parts{row};
  row->SetUserData(UrlKeyOf(record));
  row->SetTag(1);
  if (DirectUICore::CControlUI* image = parts.Find(L"ItemState")) image->SetVisible(false);
  parts.Head(UrlFileName(record), record.nBeginTime, record.nEndTime, record.llFileSize);
  parts.Text(L"LbFinTime", record.nFinishTime != 0 ? DownloadTimeText(record.nFinishTime, false) : std::wstring());
  InsertUrlRow(View::kDustbin, row);
  RefreshDustbinTab();
}

void CDownLoadPage::RemoveUrlDustbinRow(SdkDownloadUrlRecord record) {
  RemoveRow(View::kDustbin, UrlKeyOf(record), true);
}

void CDownLoadPage::RemoveRow(View view, const std::wstring& key, bool url) {
  ListState& state = StateOf(view);
  DirectUICore::CControlUI* row = FindRow(view, key, url);
  if (!state.list || !row) return;
  // This clears the selection of the shown view, which need not be the list the row is leaving.
  if (GetSelectedKey() == key) SetSelection(std::wstring(), false);
  // The index has to be read before the removal, while the row is still in the list; it then names
  // the row that moves up into the gap.
  int index = state.list->GetItemIndex(row);
  state.list->Remove(row);
  if (url) --state.urlRows;
  // Removing the last row selects the one before it: row 4 of 5 leaves 4 rows, so index 4 becomes
  // 3. Removing a lone row gives -1, and both keys are cleared.
  if (index == state.list->GetCount()) --index;
  if (index < 0) {
    state.recordKey.clear();
    state.urlKey.clear();
  } else {
    state.list->SelectItem(index, false, false);
    const std::wstring selected = state.list->GetItemAt(index)->GetUserData();
    // Compares with urlRows after it was lowered above. With the old count, the first record row
    // would pass for a URL row and its key would land in urlKey.
    if (index < state.urlRows) {
      state.urlKey = selected;
      state.recordKey.clear();
    } else {
      state.recordKey = selected;
      state.urlKey.clear();
    }
  }
  RefreshTab(view);
}

namespace {

struct DownloadViewNames {
  const wchar_t* button;
  const char* text;
};

// Looked up through Index(view), so the entries must keep the order of the views.
constexpr DownloadViewNames kDownloadViews[] = {
    {L"BtnDownLoading", "STRING_DOWNLOADING"},
    {L"BtnDownLoadFin", "STRING_DOWNLOAD_FIN"},
    {L"BtnDustbin", "STRING_DUSTBIN"},
};

}  // namespace

// The view button's text with the row count, in the language shown.
void CDownLoadPage::ShowViewButtonText(View view) {
  const ListState& state = StateOf(view);
  // A missing list counts as empty, and an empty list shows the view's plain name without a
  // number.
  const int rows = state.list ? state.list->GetCount() : 0;
  const std::wstring text = LangText(kDownloadViews[Index(view)].text);
  if (DirectUICore::CControlUI* button = Control(kDownloadViews[Index(view)].button))
    button->SetText(rows > 0 ? DownloadFormat(LangText("STRING_DOWNLOAD_VIEW_COUNT").c_str(), text.c_str(), rows) : text);
}

// The view buttons write their counts into a language text, which the
// toolkit cannot show again by itself after a language switch; the rows'
// state texts are keyed and follow the language on their own. Nothing
// else changes: selection and buttons stay as they are.
void CDownLoadPage::ShowInNewLanguage() {
  for (View view : {View::kDownloading, View::kFinished, View::kDustbin}) ShowViewButtonText(view);
}

// The view button's text with the row count; a lone row is selected.
void CDownLoadPage::RefreshTab(View view) {
  ListState& state = StateOf(view);
  const int rows = state.list ? state.list->GetCount() : 0;
  ShowViewButtonText(view);
  if (rows == 0) {
    state.recordKey.clear();
    state.urlKey.clear();
  }
  if (rows == 1) {
    state.list->SelectItem(0, false, false);
    DirectUICore::CControlUI* row = state.list->GetItemAt(0);
    // The lone row's tag decides which key is filled, and the other is cleared, so that a list
    // never has a record and a URL task selected at once.
    const bool url = row->GetTag() == 1;
    (url ? state.urlKey : state.recordKey) = row->GetUserData();
    (url ? state.recordKey : state.urlKey).clear();
  }
  // The three views share one empty notice, so a change in a list that is not shown must not touch
  // it.
  if (view == view_) ShowListOrItsEmptyNotice(state.list, Control(L"LbDownloadNothing"));
  if (view == View::kDownloading) UpdateButtons(false);
}

void CDownLoadPage::RefreshDownloadingTab() { RefreshTab(View::kDownloading); }
void CDownLoadPage::RefreshFinishedTab() { RefreshTab(View::kFinished); }
void CDownLoadPage::RefreshDustbinTab() { RefreshTab(View::kDustbin); }

CDownLoadPage::View CDownLoadPage::ShownView() const { return view_; }

bool CDownLoadPage::DustbinShown() const {
  return currentView_ && currentView_->GetName() == L"BtnDustbin";
}

void CDownLoadPage::SetSelection(const std::wstring& key, bool record) {
  ListState& state = StateOf(ShownView());
  // Both keys are cleared before one is set, so at most one is ever filled. An empty key leaves
  // nothing selected, whatever `record` says.
  state.recordKey.clear();
  state.urlKey.clear();
  if (!key.empty()) (record ? state.recordKey : state.urlKey) = key;
}

std::wstring CDownLoadPage::GetSelectedKey() const {
  const ListState& state = StateOf(ShownView());
  // The record key comes first; since SetSelection fills only one of the two, the order does not
  // matter for a selection made there.
  return !state.recordKey.empty() ? state.recordKey : state.urlKey;
}

int CDownLoadPage::GetSelectedKind() const {
  const ListState& state = StateOf(ShownView());
  // 1 stands for a record task, 2 for a URL task and 0 for no selection.
  if (!state.recordKey.empty()) return 1;
  if (!state.urlKey.empty()) return 2;
  return 0;
}

// The video button is hidden only while a URL task is selected; with a record task or no selection
// it shows.
void CDownLoadPage::ApplyFinishedRule() {
  const ListState& state = StateOf(View::kFinished);
  if (DirectUICore::CControlUI* look = Control(L"BtnDLLookVideo"))
    look->SetVisible(!(!state.urlKey.empty() && state.recordKey.empty()));
}

// Sets start, pause and delete from the state of the task selected in the downloading list, which
// it asks for afresh. With another view shown it stops early unless `force` is set; the finished
// view then gets only its own rule.
void CDownLoadPage::UpdateButtons(bool force) {
  if (DirectUICore::CControlUI* del = Control(L"BtnDLDel")) del->SetEnabled(true);
  if (ShownView() != View::kDownloading && !force) {
    if (ShownView() == View::kFinished) ApplyFinishedRule();
    return;
  }
  const ListState& state = StateOf(View::kDownloading);
  DirectUICore::CControlUI* start = Control(L"BtnDLStart");
  DirectUICore::CControlUI* pause = Control(L"BtnDLPause");
  int taskState = 0;
  if (!state.recordKey.empty()) {
    HubletAVStream* stream = GetStreamPtr();
    taskState = stream ? stream->GetRecordDownloadState(DownloadKeyUtf8(state.recordKey).c_str()) : 0;
  } else if (!state.urlKey.empty()) {
    SdkDownloadUrlRecord task = UrlTaskWithKey(state.urlKey);
    HubletMain* main = GetMainPtr();
    // If the task list does not know the URL task, start and pause stay as they were.
    if (!main || main->HaveDownFile(&task) == 0) return;
    taskState = task.nState;
  } else {
    if (start) start->SetEnabled(false);
    if (pause) pause->SetEnabled(false);
    return;
  }
  const bool downloading = taskState == 2;
  const bool watermarking = taskState == kWatermarkState;
  // A paused or failed task can be started, and one in state 2 can be paused. During the watermark
  // pass neither is offered, and delete is switched off below as well.
  if (start) start->SetEnabled(!downloading && !watermarking);
  if (pause) pause->SetEnabled(downloading);
  if (watermarking) {
    if (DirectUICore::CControlUI* del = Control(L"BtnDLDel")) del->SetEnabled(false);
  }
}

void CDownLoadPage::ShowView(View view) {
  // The shown view's button is disabled as a sign of the choice, so the previous one must be
  // enabled again before currentView_ moves on.
  if (currentView_) currentView_->SetEnabled(true);
  currentView_ = dynamic_cast<DirectUICore::CButtonUI*>(Control(kDownloadViews[Index(view)].button));
  if (currentView_) currentView_->SetEnabled(false);
  view_ = view;
  const bool downloading = view == View::kDownloading;
  const bool finished = view == View::kFinished;
  const bool dustbin = view == View::kDustbin;
  const struct {
    const wchar_t* name;
    bool shown;
  } shown[] = {
      {L"BtnDLStart", downloading},      {L"BtnDLPause", downloading},       {L"BtnDLReduction", dustbin},
      {L"BtnDLClear", dustbin},          {L"BtnDLLookVideo", finished},      {L"TitleState", !dustbin},
      {L"LbDownLoadPer", downloading},   {L"LbDownLoadSpeed", downloading},  {L"LbDownLoadFinTime", !downloading},
  };
  for (const auto& entry : shown) {
    if (DirectUICore::CControlUI* control = Control(entry.name)) control->SetVisible(entry.shown);
  }
  if (downloading) {
    // Both stay off until UpdateButtons has looked at the selected task, so a caller that shows
    // this view has to call it afterwards.
    for (const wchar_t* name : {L"BtnDLStart", L"BtnDLPause"}) {
      if (DirectUICore::CControlUI* control = Control(name)) control->SetEnabled(false);
    }
  }
  for (View each : {View::kDownloading, View::kFinished, View::kDustbin}) {
    if (DirectUICore::CListUI* list = StateOf(each).list) list->SetVisible(each == view);
  }
  ShowListOrItsEmptyNotice(StateOf(view).list, Control(L"LbDownloadNothing"));
}

void CDownLoadPage::OnBtnDownLoading() {
  ShowView(View::kDownloading);
  // Must follow ShowView, which has just disabled start and pause.
  UpdateButtons(true);
}

void CDownLoadPage::OnBtnDownLoadFin() {
  ShowView(View::kFinished);
  if (DirectUICore::CControlUI* del = Control(L"BtnDLDel")) del->SetEnabled(true);
  // Must follow ShowView, which makes the video button visible for every finished task.
  ApplyFinishedRule();
}

void CDownLoadPage::OnBtnDustbin() { ShowView(View::kDustbin); }

void CDownLoadPage::OnBtnDownLoading(DirectUICore::TNotifyUI&) { OnBtnDownLoading(); }
void CDownLoadPage::OnBtnDownLoadFin(DirectUICore::TNotifyUI&) { OnBtnDownLoadFin(); }
void CDownLoadPage::OnBtnDustbin(DirectUICore::TNotifyUI&) { OnBtnDustbin(); }

bool CDownLoadPage::Notify(DirectUICore::TNotifyUI& msg) {
  // A hidden page takes no notifications except timers, so clicks meant for another page do not
  // change its selection.
  if (m_pRoot && !m_pRoot->IsVisible() && msg.type != L"timer") return false;
  if (wcscasecmp(msg.type.c_str(), L"itemclick") == 0 && msg.sender &&
      wcscasecmp(msg.sender->GetClass(), L"ListContainerElementUI") == 0) {
    const std::wstring key = msg.sender->GetUserData();
    if (!key.empty()) {
      // A click on a row records its key as the shown view's selection and updates the buttons.
      // Rows without a key change nothing, yet the click still counts as handled and does not
      // reach the base page.
      SetSelection(key, msg.sender->GetTag() != 1);
      UpdateButtons(false);
    }
    return true;
  }
  return CBasePage::Notify(msg);
}

void CDownLoadPage::LoadUrlTasks() {
  for (ListState& state : lists_) {
    // Removes the record rows too, so LoadRecordTasks has to run after this. urlRows goes back to
    // 0 together with the rows, as it is the position where the next URL row is inserted.
    if (state.list) state.list->RemoveAll();
    state.urlKey.clear();
    state.urlRows = 0;
  }
  std::vector<SdkDownloadUrlRecord> tasks;
  if (HubletMain* main = GetMainPtr()) main->GetDownFileList(&tasks);
  for (const SdkDownloadUrlRecord& task : tasks) {
    // States 1 to 3 are unfinished tasks, 4 finished ones and 5 those in the dustbin; a task in
    // any other state gets no row.
    if (task.nState >= 1 && task.nState <= 3) AddUrlDownloadingRow(task);
    if (task.nState == 4) AddUrlFinishedRow(task);
    if (task.nState == 5) AddUrlDustbinRow(task);
  }
}

// The account's settings come after the page listed the tasks kept from
// the last run: their rows take the share of the whole task then, so that
// a task downloaded but not yet watermarked does not stand at 99% and fall
// back to 40% once it is started.
void CDownLoadPage::SetWatermarked(bool watermarked) {
  if (watermarked == watermarked_) return;
  watermarked_ = watermarked;
  for (const RecordTaskView& task : ListRecordTasks()) {
    // Tasks in their watermark pass are left out, since TaskPercent works out their figure without
    // looking at the flag.
    if (ListedAsDownloading(task.state)) UpdateDownloadingRow(task, false);
  }
}

void CDownLoadPage::LoadRecordTasks() {
  // Only the selected record keys are reset here. The rows are appended to whatever the lists
  // hold, so a second call without LoadUrlTasks before it would list the tasks twice.
  for (ListState& state : lists_) state.recordKey.clear();
  HubletAVStream* stream = GetStreamPtr();
  HubletLogin* login = GetLoginPtr();
  for (const RecordTaskView& task : ListRecordTasks()) {
    const int state = task.state;
    if (ListedAsDownloading(state)) AddDownloadingRow(task);
    if (state == 4) AddFinishedRow(task);
    if (state == 5) AddDustbinRow(task);
    // A task left in its watermark pass is listed among the downloads and started again under its
    // row's key, provided the login grants right 16 and a stream exists.
    if (state == kWatermarkState) {
      DirectUICore::CControlUI* row = AddDownloadingRow(task);
      if (row && login && login->HasRight(16) && stream)
        stream->StartDownloadRecord(DownloadKeyUtf8(row->GetUserData()).c_str(), true);
    }
  }
  // Forced, so that the buttons match the downloading list's selection whichever view is shown.
  UpdateButtons(true);
}
