/*
 * Reads an answer's untyped data as an SdkResult; null counts as not OK, yet logs nothing, since
 * it has no code or text to report.
 */
#include "modules/qzsdk/qzsdk_answer_result.h"

#include <apigate/sdk_result.h>
#include <vexor/base/text.h>

#include "modules/qzsdk/qzsdk_log.h"

bool IsAnswerOk(const void* data) {
  const auto* result = static_cast<const SdkResult*>(data);
  return result && result->nCode == 0;
}

void LogAnswerFailure(const char* tag, const void* data) {
  const auto* result = static_cast<const SdkResult*>(data);
  if (result && result->nCode != 0)
    QZSDK_LOG(Error, "%s failed; code=%d, msg=%s", tag, result->nCode, vexbase::FieldText(result->achReserved).c_str());
}
