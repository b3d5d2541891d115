#pragma once
// The allocator's hold on memory the live cells no longer use. Every cell
// decodes on threads of its own, and glibc gives each new thread that
// meets a busy arena another arena of its own: after twenty cells closed,
// their arenas kept about a gigabyte resident although a few tens of
// megabytes were still in use, and every round of cells grew it further.

// Caps the arenas at two (the process's start calls it before any thread
// runs): the freed pictures are then reused by the next cells instead of
// lying in arenas no thread uses any more. Pictures and other large blocks
// get mappings of their own, which go back to the system when freed.
void LimitAllocatorArenas();
// Gives the system back the free memory the arenas hold; run in the
// seconds after cells were closed, while their players let their pictures
// go.
void ReturnFreedMemory();
