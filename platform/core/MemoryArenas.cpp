#include "platform/core/MemoryArenas.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace platform {

void UseFewMemoryArenas() {
#if defined(M_ARENA_MAX)
    mallopt(M_ARENA_MAX, 2); // the main thread's arena and one for all the others
#endif
}

} // namespace platform
