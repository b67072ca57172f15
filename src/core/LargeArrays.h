#pragma once
// Arrays of many records: rays kept or shown, vertex arrays, chunk buffers.
// Fresh memory is faulted in page by page at its first touch, and for arrays
// of megabytes that costs more than filling them. Large arrays therefore ask
// for huge pages, which the system grants on request where it offers them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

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

// Kept arrays: a pass over a file in the page cache spends less on a large
// buffer than the system spends clearing fresh pages for it, so a pass hands
// its buffers on to the next pass of its kind. Each kind keeps one array,
// the largest; closing a document gives every kept array back, so that the
// memory of closed documents does not stay with the program.
class CKeptArrayBase {
public:
    CKeptArrayBase();
    virtual ~CKeptArrayBase();
    CKeptArrayBase(const CKeptArrayBase&) = delete;
    CKeptArrayBase& operator=(const CKeptArrayBase&) = delete;
    virtual void Release() = 0;
    virtual size_t Bytes() const = 0;
};

template <typename T>
class CKeptArray final : public CKeptArrayBase {
public:
    // The kept array when it holds at least `count` elements (its size goes
    // to `capacity`); else null, and the kept one stays.
    std::unique_ptr<T[]> Take(size_t count, size_t& capacity) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!array_ || capacity_ < count) return nullptr;
        capacity = std::exchange(capacity_, 0);
        return std::move(array_);
    }
    // Keeps `array` of `capacity` elements when it is larger than the kept one.
    void Keep(std::unique_ptr<T[]> array, size_t capacity) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (array && capacity > capacity_) array_ = std::move(array), capacity_ = capacity;
    }
    void Release() override {
        std::unique_ptr<T[]> released;
        std::lock_guard<std::mutex> lock(mutex_);
        released = std::move(array_);
        capacity_ = 0;
    }
    size_t Bytes() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return capacity_ * sizeof(T);
    }

private:
    mutable std::mutex mutex_;
    std::unique_ptr<T[]> array_;
    size_t capacity_ = 0;
};

// Gives back every kept array.
void ReleaseKeptArrays();
// The bytes all kept arrays hold.
size_t KeptArrayBytes();
