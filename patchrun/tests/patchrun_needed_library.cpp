// The library of the update installer's needy client (patchrun_needy_client),
// built in two versions under one name: the second has a function the first
// lacks, as a library of a later release has.
#define PATCHRUN_NEEDED_EXPORT extern "C" __attribute__((visibility("default")))

PATCHRUN_NEEDED_EXPORT int patchrun_needed_first() { return 1; }

#ifdef PATCHRUN_NEEDED_SECOND
PATCHRUN_NEEDED_EXPORT int patchrun_needed_second() { return 2; }
#endif
