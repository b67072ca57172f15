/*
 * Keeps all job state in one function-local static Jobs object: the name, progress and
 * finished-output maps, each under its own mutex, and the list of job threads with a count of live
 * ones. AddJob and TryAddJob register an id in names and progress, SetProgress updates it, and
 * FinishJob moves the name into the finished queue that OpenFinishedFiles drains on the GUI
 * thread. RunJobThread registers a job, starts its thread and records it; the thread deletes its
 * body, marks its slot ended and lowers the count, and a later start or WaitForAll joins it.
 * Several locks are taken in the order names, progress, finished.
 */
#include "core/JobRegistry.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <thread>

namespace {
struct JobThread {
    std::thread thread;
    // Set by the thread itself under threadLock as its last step, so ReapEnded knows its join will
    // not block.
    bool ended = false;
};

// Everything lives in one object so that the threads are waited for before
// the maps and locks they use go away, whatever the program forgot.
struct Jobs {
    std::mutex nameLock;
    std::map<int32_t, std::string> names;
    std::mutex progressLock;
    std::map<int32_t, float> progress;
    std::mutex finishedLock;
    std::map<int32_t, std::string> finished;
    std::vector<int32_t> saved;
    std::atomic<bool> openingFinished{false};

    std::mutex threadLock;
    std::condition_variable threadEnded;
    // A list, so the slot reference each thread lambda holds stays valid while other slots are
    // added and erased.
    std::list<JobThread> threads;
    int live = 0;

    ~Jobs() { WaitForAll(); }

    void WaitForAll() {
        for (;;) {
            std::list<JobThread> taken;
            {
                std::unique_lock<std::mutex> lock(threadLock);
                // After live reaches zero the list is taken; the loop repeats because threads
                // started while the taken ones are joined land in the emptied list.
                threadEnded.wait(lock, [&] { return live == 0; });
                taken.swap(threads);
            }
            if (taken.empty()) return;
            // Joining outside threadLock matters: an ending thread takes threadLock as its last
            // step, so a join under it could deadlock.
            for (JobThread& t : taken)
                if (t.thread.joinable()) t.thread.join();
        }
    }

    // Joins the threads that have ended; caller holds threadLock. Their join
    // returns at once: all that is left of them is the return.
    void ReapEnded() {
        for (auto it = threads.begin(); it != threads.end();) {
            if (it->ended) {
                it->thread.join();
                it = threads.erase(it);
            } else {
                ++it;
            }
        }
    }
};

Jobs& TheJobs() {
    // Built on first use and destroyed at exit, where its destructor waits for every thread.
    static Jobs jobs;
    return jobs;
}

// 50 is the normal priority; lower values ask for a larger nice value.
// Raising a thread above normal needs privileges we do not assume.
void SetCurrentThreadPriority(int priority) {
    // Example: priority 25 gives (50-25)/5 = 5; priority 0 gives 10; 50 or more gives 0 and
    // changes nothing; values below -45 are clamped to 19.
    const int nice = std::clamp((50 - priority) / 5, 0, 19);
    if (nice == 0) return;
    const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
    // With the id from gettid, setpriority on Linux changes this thread's nice value only; a
    // failure is ignored.
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice);
}
}  // namespace

int32_t JobRegistry::AddJob(int32_t id, const std::string& text) {
    Jobs& j = TheJobs();
    std::lock_guard<std::mutex> names(j.nameLock);
    std::lock_guard<std::mutex> progress(j.progressLock);
    j.names[id] = text;
    j.progress[id] = 0.0f;
    return id;
}

bool JobRegistry::TryAddJob(int32_t id, const std::string& text) {
    Jobs& j = TheJobs();
    std::lock_guard<std::mutex> names(j.nameLock);
    std::lock_guard<std::mutex> progress(j.progressLock);
    // emplace does not overwrite, so an id already running leaves both maps untouched.
    if (!j.names.emplace(id, text).second) return false;
    j.progress[id] = 0.0f;
    return true;
}

void JobRegistry::SetProgress(int32_t id, float fraction) {
    Jobs& j = TheJobs();
    std::lock_guard<std::mutex> progress(j.progressLock);
    // operator[] creates an entry for an unregistered id, which then shows up in GetProgressList.
    j.progress[id] = fraction;
}

void JobRegistry::RemoveJob(int32_t id) {
    Jobs& j = TheJobs();
    std::lock_guard<std::mutex> names(j.nameLock);
    std::lock_guard<std::mutex> progress(j.progressLock);
    j.names.erase(id);
    j.progress.erase(id);
}

void JobRegistry::FinishJob(int32_t id) {
    Jobs& j = TheJobs();
    std::lock_guard<std::mutex> names(j.nameLock);
    std::lock_guard<std::mutex> progress(j.progressLock);
    std::lock_guard<std::mutex> finished(j.finishedLock);
    const auto name = j.names.find(id);
    // A second finish of one id before the queue is drained replaces the queued path.
    j.finished[id] = name != j.names.end() ? name->second : std::string();
    if (name != j.names.end()) j.names.erase(name);
    j.progress.erase(id);
}

void JobRegistry::MarkSaved(int32_t id) {
    Jobs& j = TheJobs();
    std::lock_guard<std::mutex> finished(j.finishedLock);
    j.saved.push_back(id);
}

void JobRegistry::GetProgressList(std::vector<int32_t>& list) {
    Jobs& j = TheJobs();
    std::lock_guard<std::mutex> progress(j.progressLock);
    list.clear();
    // Example: a fraction of 0.257 becomes 25, truncated rather than rounded.
    for (const auto& entry : j.progress) list.push_back(static_cast<int32_t>(double(entry.second) * 100.0));
}

bool JobRegistry::IsIdle(int32_t id) {
    Jobs& j = TheJobs();
    std::lock_guard<std::mutex> names(j.nameLock);
    return j.names.find(id) == j.names.end();
}

bool JobRegistry::AnyJobRunning() {
    Jobs& j = TheJobs();
    std::lock_guard<std::mutex> names(j.nameLock);
    return !j.names.empty();
}

std::string JobRegistry::JobText(int32_t id) {
    Jobs& j = TheJobs();
    std::lock_guard<std::mutex> names(j.nameLock);
    const auto it = j.names.find(id);
    return it == j.names.end() ? std::string() : it->second;
}

void JobRegistry::OpenFinishedFiles(IJobListener& listener) {
    Jobs& j = TheJobs();
    // exchange returns true when a call is already handing over, as from inside the listener, so
    // that nested call returns at once.
    if (j.openingFinished.exchange(true)) return;
    std::map<int32_t, std::string> finished;
    std::vector<int32_t> saved;
    {
        // Loading a file redraws the view, the redraw reads the progress,
        // and an exporter finishing then holds the progress lock while it
        // waits for this one: the lock must not outlive this block.
        std::lock_guard<std::mutex> lock(j.finishedLock);
        finished.swap(j.finished);
        saved.swap(j.saved);
    }
    for (int32_t id : saved) listener.ExportSaved(id);
    for (const auto& entry : finished)
        if (!entry.second.empty()) listener.OpenFinishedFile(entry.second);
    // Cleared only after the hand-over, so the next idle call runs.
    j.openingFinished.store(false);
}

void JobRegistry::Clear() {
    Jobs& j = TheJobs();
    std::lock_guard<std::mutex> names(j.nameLock);
    std::lock_guard<std::mutex> progress(j.progressLock);
    std::lock_guard<std::mutex> finished(j.finishedLock);
    j.names.clear();
    j.progress.clear();
    j.finished.clear();
    j.saved.clear();
}

bool RunJobThread(std::unique_ptr<CJobThread> job, int priority) {
    if (!job || !job->HasWork()) return false;
    const int32_t id = job->JobId();
    if (!JobRegistry::TryAddJob(id, job->JobText())) return false;
    Jobs& j = TheJobs();
    std::lock_guard<std::mutex> lock(j.threadLock);
    // Reaping here keeps the list from growing by one slot for every job ever started.
    j.ReapEnded();
    JobThread& slot = j.threads.emplace_back();
    // Raised under threadLock before the thread exists; the thread's decrement needs the same
    // lock, so it cannot come first.
    ++j.live;
    CJobThread* body = job.release();
    try {
        // slot.thread is assigned while threadLock is still held, and the thread sets ended only
        // under that lock, so ReapEnded never joins a slot whose thread object is not yet stored.
        slot.thread = std::thread([&j, &slot, body, priority] {
            SetCurrentThreadPriority(priority);
            body->Entry();
            // The body is destroyed before live drops, so WaitForAll returns only after every job
            // object is gone.
            delete body;
            std::lock_guard<std::mutex> ended(j.threadLock);
            slot.ended = true;
            --j.live;
            j.threadEnded.notify_all();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the job never ran, so it must not stay
        // registered.
        delete body;
        // The lock has been held since emplace_back, so the last slot is still the one added for
        // this job.
        j.threads.pop_back();
        --j.live;
        JobRegistry::RemoveJob(id);
        return false;
    }
    return true;
}

int LiveJobThreads() {
    Jobs& j = TheJobs();
    std::lock_guard<std::mutex> lock(j.threadLock);
    // A snapshot: threads may start or end as soon as the lock is released.
    return j.live;
}

void WaitForAllJobs() { TheJobs().WaitForAll(); }
