#pragma once
// The receipt laid over a loss-prevention download: when a download with
// the receipt starts, the business layer asks the trade's receipt keyed by
// the task's record id; its answer is painted as the task's overlay
// picture (beside the file, named from the record id) and the picture's
// size handed to the record client before the clip is composed. A task
// already composed (or in the dustbin) gets no picture: nothing would read
// it, and it would stay beside the video.
#include <apigate/cash_records.h>

// True when `answer` is the receipt of a download task (a keyed answer
// naming an existing task), whether or not its picture could be painted;
// false for any other receipt.
bool LayReceiptOverDownload(const TradeInfo& answer);
