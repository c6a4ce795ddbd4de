// How the process's heap is arranged, set once when the platform library loads (before
// main, before any of our threads exists).
//
// One malloc arena for every thread. glibc otherwise gives threads arenas of their own, and
// hands the free memory at the top of those back to the system only past a threshold that
// grows with the largest block freed (tens of megabytes once photo-sized buffers have come
// and gone). The GL thread allocates and frees photo-sized textures and pixel buffers, so
// every editor that was opened and closed left several megabytes resident in that arena
// for good. In the main arena, freed memory is returned (malloc_trim, or the top's own
// threshold). Small blocks still come from each thread's own cache without a lock; the
// large ones that now share one lock are few per frame.
//
// The C library names itself (__GLIBC__) only in its own headers, so one comes first: without
// it the policy depends on which file happens to precede this one in a jumbo batch.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>

namespace platform::foundation {
namespace {

[[maybe_unused]] const bool kOneMallocArena = [] { return mallopt(M_ARENA_MAX, 1) == 1; }();

} // namespace
} // namespace platform::foundation
#endif
