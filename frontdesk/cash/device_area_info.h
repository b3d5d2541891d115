#pragma once
// The channel record shared with the customer-flow cache.
#include "devconfig/device_area_info.h"
