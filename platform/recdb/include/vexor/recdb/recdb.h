#pragma once
// Local tables of remembered users, saved play windows and flipped channels,
// kept in one SQLite database file per path.
#include "vexor/recdb/db_player_record.h"
#include "vexor/recdb/db_user_info.h"
#include "vexor/recdb/db_video_flip.h"
#include "vexor/recdb/recdb_error.h"
#include "vexor/recdb/records.h"
