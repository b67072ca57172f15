#pragma once
// Background jobs: the process-wide registry of running exports (their
// output names and progress) and of finished ones whose output the view
// opens when it is idle, and the counted threads that run them.
//
// A job id is the id of the data set whose document runs the export; at most
// one job per id is registered. Locks, when several are held, are taken in
// the order names, progress, finished; none is held while a file is opened.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the GUI does with the results of jobs, on its own thread.
class IJobListener {
public:
    virtual ~IJobListener() = default;
    // A job that asked for it ended: its output opens as a new data set.
    virtual void OpenFinishedFile(const std::string& path) = 0;
    // An export of the document with this id wrote all its files: the
    // document has no unsaved changes.
    virtual void ExportSaved(int32_t jobId) = 0;
};

class JobRegistry {
public:
    // Registers `id` with the text of the job (the path being written); a
    // registered id gets the new text and its progress goes back to 0.
    static int32_t AddJob(int32_t id, const std::string& text);
    // Registers `id` only when no job with this id runs; false otherwise.
    // Starting a job through this check and the registration in one step
    // keeps two exports from ever writing into one file.
    static bool TryAddJob(int32_t id, const std::string& text);
    // Fraction done, 0 to 1; an id not registered gets a progress entry.
    static void SetProgress(int32_t id, float fraction);
    static void RemoveJob(int32_t id);
    // Ends the job and queues its output for opening (an empty text when the
    // id was not registered; empty paths are never opened).
    static void FinishJob(int32_t id);
    // Queues the note that the export of `id` wrote all its files.
    static void MarkSaved(int32_t id);

    // Whole percentages (truncated) of every running job, by ascending id.
    static void GetProgressList(std::vector<int32_t>& list);
    static bool IsIdle(int32_t id);
    static bool AnyJobRunning();
    // The text of a running job, or "" when the id has none.
    static std::string JobText(int32_t id);

    // GUI thread, idle handler: hands the saved notes and then the finished
    // outputs (by ascending id) to the listener. The queues are taken out
    // under their lock and handed over after it is released; a call from
    // inside the listener (the loader yields to the event loop) returns at once.
    static void OpenFinishedFiles(IJobListener& listener);

    // Forgets every job, finished output and note (tests).
    static void Clear();
};

// ---- threads ------------------------------------------------------------------

// Thread priorities on the scale 0 to 100 (50 normal). Only a hint on Linux.
constexpr int kExportThreadPriority = 25;
constexpr int kFilterAndReloadPriority = 50;

// The body of one background job.
class CJobThread {
public:
    virtual ~CJobThread() = default;
    // Runs on the job's thread.
    virtual int Entry() = 0;
    // False when there is nothing to do: no thread is started.
    virtual bool HasWork() const { return true; }
    virtual int32_t JobId() const = 0;
    // What the job is registered with until it names its output.
    virtual std::string JobText() const = 0;
};

// GUI thread: registers the job (TryAddJob) and runs its Entry on a thread
// of its own, which deletes the object when Entry returns. False, with
// nothing started, when the job has no work or its id has a job already.
bool RunJobThread(std::unique_ptr<CJobThread> job, int priority);
// Threads started by RunJobThread that have not ended yet.
int LiveJobThreads();
// Waits until every job thread has ended. The program calls it before it
// frees its documents at exit; never from a job thread.
void WaitForAllJobs();
