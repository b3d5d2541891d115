#pragma once
// Whether video still plays anywhere in the client: some window of the
// player module's list plays in a live cell or is a playback cell. The
// idle monitor and the idle box ask it. GUI thread only: it reads the
// live cells and the playback list.

bool AnyPlayWindowPlaying();
