#pragma once
// The face and heat-map records the data cache keeps are the face family's
// own; the arrival lists are kept as FaceListPage.
#include <cstdint>
#include <vector>

#include <apigate/face_list_api.h>

#include "hublet/face_list_page.h"
