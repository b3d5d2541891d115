/*
 * Turns one channel record into a device item: texts are widened from UTF-8 and nonzero flags
 * become booleans. The play states and viewer count keep their in-class defaults, whatever status
 * the record carries.
 */
#include "base/stores/device_item.h"

#include <vexor/base/text.h>

CDeviceItem::CDeviceItem(const SdkChannelInfo& record)
    : name(vexbase::Utf8ToWide(vexbase::FieldText(record.achAlias))),
      serial(vexbase::Utf8ToWide(vexbase::FieldText(record.achSerial))),
      deviceText(vexbase::Utf8ToWide(vexbase::FieldText(record.achDeviceId))),
      storeId(record.nStoreId),
      deviceId(record.nDeviceAutoId),
      channelId(record.nChannelId),
      propertyId(record.nPropertyId),
      uploadRate(record.nUploadRate),
      deviceType(record.nDeviceTypeId),
      online(record.nChannelStatus != 0),
      shared(record.nShareDeviceFlag != 0),
      index(record.nIndex),
      order(record.nListPos) {}
