// The service's JSON answers as the request handlers read them: the shared
// envelope reader (both forms of its error line), the widget envelope, and
// the answer parsers of the point-of-sale, alarm-message and
// inspection-save requests. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "requests/answer_reader.h"
#include "requests/inspection/webinterface_inspection.h"
#include "requests/reports/alarm_plan_option.h"
#include "requests/reports/pos_option.h"
#include "requests/widgets/widget_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string answer(reinterpret_cast<const char*>(data) + 1, size - 1);
  SdkResult result{};
  Json::Value root;
  switch (data[0] % 8) {
    case 0:
      ReadAnswer("[Fuzz]", answer, result, root);
      break;
    case 1:
      ReadAnswer("[Fuzz]", answer, result, root, ServiceErrorLine::Comma);
      break;
    case 2:
      ParseWidgetAnswer("[Fuzz]", answer, root);
      break;
    case 3: {
      PosOption pos;
      pos.ParsePosMachineResponse(answer);
      pos.ParsePosCameraBindResponse(answer);
      PosOption::ParseResultCode(answer);
      break;
    }
    case 4: {
      AlarmPlanOption alarms;
      alarms.ParseQueryAlarmResponse(answer);
      break;
    }
    case 5: {
      std::string message;
      AlarmPlanOption::ParseModifyAlarmResponse(answer, &message);
      break;
    }
    default: {
      int newId = 0;
      ParseAddStoreExamResponse(answer, &newId);
      break;
    }
  }
  return 0;
}
