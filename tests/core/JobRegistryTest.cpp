/*
 * Exercises JobRegistry, a shared table of jobs keyed by integer id, from registration through
 * progress reports to removal or finishing. It also covers RunJobThread, which registers a job and
 * starts its thread. A finished job's output path and its saved mark are handed to an IJobListener
 * by OpenFinishedFiles. Every test first calls JobRegistry::Clear, because the registry's state
 * outlives a single test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "core/JobRegistry.h"

namespace {
// Records, in call order, each path OpenFinishedFiles hands over and each id it reports as saved.
class RecordingJobListener : public IJobListener {
public:
    void OpenFinishedFile(const std::string& path) override { opened.push_back(path); }
    void ExportSaved(int32_t jobId) override { saved.push_back(jobId); }
    std::vector<std::string> opened;
    std::vector<int32_t> saved;
};

std::vector<int32_t> ProgressList() {
    // Seeded with -1 so that the tests also see GetProgressList empty the list before filling it.
    std::vector<int32_t> list{-1};  // cleared by the call
    JobRegistry::GetProgressList(list);
    return list;
}

// A job that runs `body` on its thread.
class CFunctionJob final : public CJobThread {
public:
    // Wraps a callable as a job thread whose id and text come from the constructor, so a test
    // decides what runs and when it ends.
    CFunctionJob(int32_t id, std::function<void()> body) : id_(id), body_(std::move(body)) {}
    int Entry() override {
        body_();
        return 0;
    }
    int32_t JobId() const override { return id_; }
    std::string JobText() const override { return "job " + std::to_string(id_); }

private:
    int32_t id_;
    std::function<void()> body_;
};
}  // namespace

TEST(JobRegistry, JobsFromRegistrationToTheirEnd) {
    JobRegistry::Clear();
    EXPECT_TRUE(JobRegistry::IsIdle(4));
    EXPECT_FALSE(JobRegistry::AnyJobRunning());
    EXPECT_EQ(JobRegistry::AddJob(4, "/out/a.dat"), 4);
    JobRegistry::AddJob(2, "/out/b.dat");
    EXPECT_FALSE(JobRegistry::IsIdle(4));
    EXPECT_TRUE(JobRegistry::AnyJobRunning());
    // TryAddJob refuses an id that is already registered, while a second AddJob takes the id over.
    EXPECT_FALSE(JobRegistry::TryAddJob(4, "/out/c.dat"));
    EXPECT_EQ(JobRegistry::JobText(4), "/out/a.dat");

    JobRegistry::SetProgress(4, 0.999f);
    JobRegistry::SetProgress(2, 1.0f);
    // Entries come in ascending id order, 2 before 4, as whole percents that are truncated: 1.0
    // gives 100 and 0.999 gives 99, not 100.
    EXPECT_EQ(ProgressList(), (std::vector<int32_t>{100, 99})) << "ascending ids, truncated";
    // A second registration of a running id renames it and starts it over.
    JobRegistry::AddJob(4, "/out/d.dat");
    EXPECT_EQ(JobRegistry::JobText(4), "/out/d.dat");
    EXPECT_EQ(ProgressList(), (std::vector<int32_t>{100, 0}));

    // Without reload a job leaves nothing behind.
    JobRegistry::RemoveJob(2);
    EXPECT_TRUE(JobRegistry::IsIdle(2));
    RecordingJobListener listener;
    JobRegistry::OpenFinishedFiles(listener);
    EXPECT_TRUE(listener.opened.empty());

    // With reload its output opens at the next idle step, once.
    JobRegistry::FinishJob(4);
    EXPECT_TRUE(JobRegistry::IsIdle(4));
    // Finishing removes the job's progress entry at once, though its path waits for the next
    // OpenFinishedFiles.
    EXPECT_TRUE(ProgressList().empty());
    JobRegistry::OpenFinishedFiles(listener);
    EXPECT_EQ(listener.opened, std::vector<std::string>{"/out/d.dat"});
    JobRegistry::OpenFinishedFiles(listener);
    EXPECT_EQ(listener.opened.size(), 1u);
}

TEST(JobRegistry, FinishedFilesOpenInIdOrderWithoutTheLockHeld) {
    JobRegistry::Clear();
    JobRegistry::AddJob(9, "/out/nine.dat");
    JobRegistry::AddJob(3, "/out/three.dat");
    JobRegistry::FinishJob(9);
    JobRegistry::FinishJob(3);
    JobRegistry::FinishJob(6);  // never added: an empty path, nothing to open
    JobRegistry::MarkSaved(3);

    // Loading a file redraws (the progress list) and lets the event loop run
    // (another idle step), while exporters may finish: none of this may wait
    // for the lock of the finished files.
    struct Reentrant final : RecordingJobListener {
        // Each nested action runs while the outer OpenFinishedFiles is still working through its
        // list. The exporter thread is joined inside the callback, so a lock held across the
        // callback would deadlock here.
        void OpenFinishedFile(const std::string& path) override {
            RecordingJobListener::OpenFinishedFile(path);
            ProgressList();
            JobRegistry::OpenFinishedFiles(*this);  // nested idle step: returns at once
            std::thread exporter([] {
                JobRegistry::AddJob(20, "/out/late.dat");
                JobRegistry::FinishJob(20);
            });
            exporter.join();
        }
    } listener;
    JobRegistry::OpenFinishedFiles(listener);
    // Paths come in ascending id order, three before nine, whatever the finishing order. Job 6
    // yields nothing, and job 20, finished during the callback, waits for the next call.
    EXPECT_EQ(listener.opened, (std::vector<std::string>{"/out/three.dat", "/out/nine.dat"}));
    EXPECT_EQ(listener.saved, std::vector<int32_t>{3});
    RecordingJobListener next;
    JobRegistry::OpenFinishedFiles(next);
    EXPECT_EQ(next.opened, std::vector<std::string>{"/out/late.dat"});
}

TEST(JobRegistry, ThreadsAreCountedAndWaitedFor) {
    JobRegistry::Clear();
    std::atomic<bool> release{false};
    std::atomic<int> ran{0};
    // Each job spins until release is set and then removes itself. Keeping both threads alive
    // until then lets the test see the duplicate id refused and exactly two live threads.
    auto job = [&](int32_t id) {
        return std::make_unique<CFunctionJob>(id, [&, id] {
            while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++ran;
            JobRegistry::RemoveJob(id);
        });
    };
    ASSERT_TRUE(RunJobThread(job(1), kExportThreadPriority));
    ASSERT_TRUE(RunJobThread(job(2), kFilterAndReloadPriority));
    EXPECT_FALSE(RunJobThread(job(1), kExportThreadPriority)) << "one job per id";
    EXPECT_EQ(JobRegistry::JobText(1), "job 1") << "registered before its thread runs";
    EXPECT_EQ(LiveJobThreads(), 2);
    release = true;
    WaitForAllJobs();
    EXPECT_EQ(LiveJobThreads(), 0);
    EXPECT_EQ(ran.load(), 2);
    EXPECT_FALSE(JobRegistry::AnyJobRunning());

    // A job that reports no work is not started: RunJobThread returns false, and its id never
    // becomes busy.
    struct Idle final : CJobThread {
        int Entry() override { return 0; }
        bool HasWork() const override { return false; }
        int32_t JobId() const override { return 5; }
        std::string JobText() const override { return "idle"; }
    };
    EXPECT_FALSE(RunJobThread(std::make_unique<Idle>(), kExportThreadPriority));
    EXPECT_TRUE(JobRegistry::IsIdle(5));
}

// Several exporters and the GUI thread at once, for the thread sanitizer:
// no race, no deadlock, and every job ends idle.
TEST(JobRegistry, StressOfExportersAndTheGuiThread) {
    JobRegistry::Clear();
    // With 64 jobs, the odd ids finish, so 32 paths open, and the even ids are removed. All 64 are
    // marked saved, and the listener expects 64 saves.
    constexpr int kJobs = 64;
    std::atomic<int> finishedJobs{0};
    std::atomic<bool> exportersDone{false};
    for (int32_t id = 0; id < kJobs; ++id) {
        auto body = [id, &finishedJobs] {
            std::mt19937 rng{uint32_t(id)};
            JobRegistry::AddJob(id, "/out/" + std::to_string(id) + ".dat");
            for (int step = 0; step <= 200; ++step) {
                JobRegistry::SetProgress(id, float(step) / 200.0f);
                if (rng() % 16 == 0) std::this_thread::yield();
            }
            if (id % 2) JobRegistry::FinishJob(id);
            else JobRegistry::RemoveJob(id);
            JobRegistry::MarkSaved(id);
            ++finishedJobs;
        };
        // Started from the GUI thread while others already run.
        while (!RunJobThread(std::make_unique<CFunctionJob>(id, body), id % 3 ? 25 : 50)) std::this_thread::yield();
    }
    RecordingJobListener listener;
    std::vector<int32_t> progress;
    std::thread watcher([&] {
        while (!exportersDone.load()) {
            for (int32_t id = 0; id < kJobs; ++id) JobRegistry::IsIdle(id);
            JobRegistry::AnyJobRunning();
        }
    });
    // The GUI loop reads progress, which must stay within 0..100, and opens finished files while
    // jobs run. The call after the join collects the paths finished after the loop's last pass.
    while (finishedJobs.load() < kJobs) {
        JobRegistry::GetProgressList(progress);
        for (int32_t p : progress) ASSERT_TRUE(p >= 0 && p <= 100) << p;
        JobRegistry::OpenFinishedFiles(listener);
    }
    WaitForAllJobs();
    exportersDone = true;
    watcher.join();
    JobRegistry::OpenFinishedFiles(listener);
    EXPECT_EQ(listener.opened.size(), size_t(kJobs / 2));
    EXPECT_EQ(listener.saved.size(), size_t(kJobs));
    EXPECT_FALSE(JobRegistry::AnyJobRunning());
    EXPECT_EQ(LiveJobThreads(), 0);
}
