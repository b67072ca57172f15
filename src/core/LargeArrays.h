#pragma once
// Arrays of many records: rays kept or shown, vertex arrays, chunk buffers.
// Fresh memory is faulted in page by page at its first touch, and for arrays
// of megabytes that costs more than filling them. Large arrays therefore ask
// for huge pages, which the system grants on request where it offers them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

// A hint for the memory of `bytes` at `data`, still untouched for it to
// help; ignored for small blocks and where the system has no huge pages.
void AdviseHugePages(void* data, size_t bytes);

// An array as it comes, or null when memory is short. (Records with
// default member values, such as Ray, are still set to them.)
template <typename T>
std::unique_ptr<T[]> TryAllocate(int64_t count) {
    const size_t n = size_t(std::max<int64_t>(count, 0));
    std::unique_ptr<T[]> array(new (std::nothrow) T[n]);
    if (array) AdviseHugePages(array.get(), n * sizeof(T));
    return array;
}

// A zeroed array, or null when memory is short.
template <typename T>
std::unique_ptr<T[]> TryAllocateZeroed(int64_t count) {
    const size_t n = size_t(std::max<int64_t>(count, 0));
    if constexpr (std::is_trivially_default_constructible_v<T>) {
        std::unique_ptr<T[]> array = TryAllocate<T>(count);
        if (array) std::fill_n(array.get(), n, T());
        return array;
    } else {
        return std::unique_ptr<T[]>(new (std::nothrow) T[n]());
    }
}
