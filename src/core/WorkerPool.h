#pragma once
// A few threads that share the work of one batch with the calling thread.
// Run() returns only when every task of the batch has finished, so callers
// can hand out pointers into data that lives for the call.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CWorkerPool {
public:
    // `helpers` threads besides the caller; 0 runs everything on the caller.
    // Throws std::system_error, with no thread left running, when one fails to start.
    explicit CWorkerPool(int helpers);
    ~CWorkerPool();
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    // Calls task(i) once for every i in [0, count), on any of the threads;
    // they are handed out in order of i. Not re-entrant. `thenOnCaller` (may
    // be empty) runs on the calling thread once no task is left to hand out,
    // while the helpers finish theirs.
    void Run(size_t count, const std::function<void(size_t)>& task, const std::function<void()>& thenOnCaller = {});
    // Like Run, but the caller runs `callerWork` meanwhile instead of taking
    // tasks (without helpers it runs every task first). `callerWork` must not
    // wait for a task that no helper can take: with helpers, every task is
    // taken eventually.
    void RunBeside(size_t count, const std::function<void(size_t)>& task, const std::function<void()>& callerWork);
    int Helpers() const { return static_cast<int>(threads_.size()); }

    // Helpers for a pass that also keeps a reader thread and the caller busy.
    static int DefaultHelpers();
    // Helpers for a pass whose threads read their own records (no reader
    // thread) while the caller waits beside them, so that a stalled read
    // cannot hold up the window: four reach the plain read of a file in the
    // page cache; each one more only adds processor time, for its waking and
    // for the memory bandwidth the copies share.
    static int ReadingHelpers() { return std::min(DefaultHelpers() + 2, 4); }

private:
    void HelperLoop();
    void StopHelpers();
    void Drain();
    void Start(size_t count, const std::function<void(size_t)>& task);
    void WaitForHelpers();

    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable finished_;
    const std::function<void(size_t)>* task_ = nullptr;
    size_t count_ = 0;
    std::atomic<size_t> next_{0};
    unsigned generation_ = 0;
    int finishedHelpers_ = 0;
    bool quit_ = false;
    std::vector<std::thread> threads_;
};
