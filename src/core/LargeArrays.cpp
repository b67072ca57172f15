#include "core/LargeArrays.h"

#include <sys/mman.h>
#include <unistd.h>

void AdviseHugePages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
    // A block smaller than a huge page has nothing to gain.
    if (!data || bytes < (size_t(2) << 20)) return;
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = reinterpret_cast<uintptr_t>(data) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes + page - 1) & ~(page - 1);
    // The pages at either end may hold neighbouring blocks of the heap; the
    // hint changes nothing for their contents.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}
