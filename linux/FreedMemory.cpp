#include "linux/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    // Also releases the whole free pages inside the heap, not only its top.
    malloc_trim(0);
#endif
}
