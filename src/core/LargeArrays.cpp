#include "core/LargeArrays.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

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

namespace {
// The kept arrays are objects of static lifetime in the passes' files; the
// list is made at its first use, before any of them.
struct TKeptArrays {
    std::mutex mutex;
    std::vector<CKeptArrayBase*> arrays;
};
TKeptArrays& KeptArrays() {
    static TKeptArrays* const kept = new TKeptArrays;  // outlives every kept array
    return *kept;
}
}  // namespace

CKeptArrayBase::CKeptArrayBase() {
    TKeptArrays& kept = KeptArrays();
    std::lock_guard<std::mutex> lock(kept.mutex);
    kept.arrays.push_back(this);
}

CKeptArrayBase::~CKeptArrayBase() {
    TKeptArrays& kept = KeptArrays();
    std::lock_guard<std::mutex> lock(kept.mutex);
    kept.arrays.erase(std::remove(kept.arrays.begin(), kept.arrays.end(), this), kept.arrays.end());
}

void ReleaseKeptArrays() {
    TKeptArrays& kept = KeptArrays();
    std::lock_guard<std::mutex> lock(kept.mutex);
    for (CKeptArrayBase* array : kept.arrays) array->Release();
}

size_t KeptArrayBytes() {
    TKeptArrays& kept = KeptArrays();
    std::lock_guard<std::mutex> lock(kept.mutex);
    size_t bytes = 0;
    for (const CKeptArrayBase* array : kept.arrays) bytes += array->Bytes();
    return bytes;
}
