#include "core/WorkerPool.h"

#include <sched.h>

#include <algorithm>

CWorkerPool::CWorkerPool(int helpers) {
    try {
        for (int i = 0; i < helpers; ++i) threads_.emplace_back([this] { HelperLoop(); });
    } catch (...) {
        // Joinable threads left in the vector would terminate the process:
        // stop the ones that started, then let the caller see the failure.
        StopHelpers();
        throw;
    }
}

CWorkerPool::~CWorkerPool() { StopHelpers(); }

void CWorkerPool::StopHelpers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    start_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

int CWorkerPool::DefaultHelpers() {
    // The cores this process may run on (taskset, a container's share), not
    // every core of the machine: helpers beyond them only take turns.
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        cores = std::min(cores > 0 ? cores : CPU_COUNT(&allowed), CPU_COUNT(&allowed));
    // One core for the reader thread, one for the caller; a handful of
    // helpers already keeps up with a file in the page cache.
    return std::clamp(cores - 2, 0, 6);
}

void CWorkerPool::Drain() {
    for (;;) {
        const size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= count_) return;
        (*task_)(i);
    }
}

void CWorkerPool::HelperLoop() {
    unsigned seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            start_.wait(lock, [&] { return quit_ || generation_ != seen; });
            if (quit_) return;
            seen = generation_;
        }
        Drain();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++finishedHelpers_;
        }
        finished_.notify_all();
    }
}

void CWorkerPool::Start(size_t count, const std::function<void(size_t)>& task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = &task;
        count_ = count;
        next_.store(0, std::memory_order_relaxed);
        finishedHelpers_ = 0;
        ++generation_;
    }
    start_.notify_all();
}

void CWorkerPool::WaitForHelpers() {
    // Every helper takes part in every batch, even if only to find no task
    // left: then none can wake late and touch the next batch's state early.
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return finishedHelpers_ == static_cast<int>(threads_.size()); });
    task_ = nullptr;
}

void CWorkerPool::Run(size_t count, const std::function<void(size_t)>& task,
                      const std::function<void()>& thenOnCaller) {
    if (threads_.empty() || count <= 1) {
        for (size_t i = 0; i < count; ++i) task(i);
        if (thenOnCaller) thenOnCaller();
        return;
    }
    Start(count, task);
    Drain();
    if (thenOnCaller) thenOnCaller();
    WaitForHelpers();
}

void CWorkerPool::RunBeside(size_t count, const std::function<void(size_t)>& task,
                            const std::function<void()>& callerWork) {
    if (threads_.empty()) {
        for (size_t i = 0; i < count; ++i) task(i);
        callerWork();
        return;
    }
    Start(count, task);
    callerWork();
    WaitForHelpers();
}
