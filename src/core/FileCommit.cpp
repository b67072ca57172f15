/*
 * Gives each output file a CFileCommit that owns a hidden temporary file beside its target, made
 * by CreateUniqueFile. The caller calls Create, writes the file at TempPath, then calls Commit,
 * which renames the file over the target; Discard and the destructor remove a temporary that is
 * still there. CommitTogether uses friend access to rename a group in order, using hard-linked
 * second names from KeepPrevious to restore replaced files if a later rename fails. CreateAndOpen,
 * CloseAndCommit, WriteWholeFile and WriteFileReplacing chain these steps and turn a failure into
 * reason text.
 */
#include "core/FileCommit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/OutputFailure.h"
#include "core/OutputFile.h"

namespace {
std::atomic<uint64_t> uniqueCounter{0};

// A name part that differs between calls and processes.
std::string RandomPart() {
    // Mixes the clock, the process id and a counter that differs on every call, so two calls in
    // the same clock tick or two processes still differ; the shifts and multiplies then spread the
    // bits before digits are taken.
    uint64_t x = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    x ^= uint64_t(::getpid()) << 32;
    x += 0x9E3779B97F4A7C15ull * (uniqueCounter.fetch_add(1, std::memory_order_relaxed) + 1);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string part;
    // Takes eight base-36 digits from the low end of x.
    for (int i = 0; i < 8; ++i) {
        part += digits[x % 36];
        x /= 36;
    }
    return part;
}

void RemoveQuietly(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}
}  // namespace

bool CreateUniqueFile(const std::string& directory, const std::string& stem, const std::string& suffix,
                      std::string& path, int* error) {
    const std::string prefix = (directory.empty() ? std::string(".") : directory) + "/" + stem;
    // When the directory refuses new entries, that errno is returned without trying any name.
    if (const int refused = NewFileRefusal(directory.empty() ? std::string(".") : directory)) {
        if (error) *error = refused;
        return false;
    }
    // Tries up to 64 names. O_EXCL makes open fail with EEXIST on a taken name instead of opening
    // it, so the next name is tried; EINTR retries the same name; any other errno stops at once.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::string candidate = prefix + RandomPart() + suffix;
        int fd;
        do {
            fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            ::close(fd);
            path = candidate;
            return true;
        }
        if (errno != EEXIST) {
            if (error) *error = errno;
            return false;
        }
    }
    // All 64 names being taken reports EEXIST.
    if (error) *error = EEXIST;
    return false;
}

bool MakeOutputFolder(const std::string& path, int* error) {
    struct stat st {};
    // A folder already there counts as success without checking its parent.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    const std::string parent = DirectoryOf(path);
    int failure = NewFileRefusal(parent.empty() ? std::string(".") : parent);
    if (failure == 0 && ::mkdir(path.c_str(), 0777) != 0) failure = errno;
    // Another process may have made it since we looked.
    if (failure == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) failure = 0;
    if (error) *error = failure;
    return failure == 0;
}

CFileCommit::CFileCommit(std::string path) : path_(std::move(path)) {}

CFileCommit::~CFileCommit() { Discard(); }

bool CFileCommit::Create() {
    // Dropping an earlier temporary first keeps a repeated Create from leaving the previous one
    // behind.
    Discard();
    committed_ = false;
    error_ = 0;
    const std::string name = FileNameOf(path_);
    // Hidden, so that a file manager or a directory scan does not offer it.
    return CreateUniqueFile(DirectoryOf(path_), "." + name + ".", ".part", temp_, &error_);
}

std::string CFileCommit::Reason() const { return ReasonOf(error_); }

bool CFileCommit::Commit() {
    // Without a temporary, or once committed, the call returns false and leaves error_ unchanged.
    if (temp_.empty() || committed_) return false;
    // On POSIX, rename replaces an existing target in one step, so readers see either the old file
    // or the whole new one.
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
        error_ = errno;
        Discard();
        return false;
    }
    temp_.clear();
    committed_ = true;
    return true;
}

void CFileCommit::Discard() {
    RemoveQuietly(temp_);
    temp_.clear();
}

namespace {
// A second name for the file at `path`, so that it survives being
// replaced; empty when there is no such file (`existed` false) or the
// file system keeps no second name.
std::string KeepPrevious(const std::string& path, bool& existed) {
    struct stat st {};
    // lstat does not follow a symbolic link; only a regular file gets a second name, while a link
    // or a directory gives an empty name with existed true.
    existed = ::lstat(path.c_str(), &st) == 0;
    if (!existed || !S_ISREG(st.st_mode)) return {};
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::string kept = DirectoryOf(path).empty() ? "." : DirectoryOf(path);
        const std::string candidate = kept + "/." + FileNameOf(path) + "." + RandomPart() + ".old";
        // The link is a second name for the same file, so its content survives once the rename
        // replaces path; an error other than EEXIST, such as a file system without hard links,
        // gives no second name.
        if (::link(path.c_str(), candidate.c_str()) == 0) return candidate;
        if (errno != EEXIST) return {};
    }
    return {};
}
}  // namespace

bool CommitTogether(const std::vector<CFileCommit*>& commits, std::string* failedPath, std::string* reason) {
    struct Done {
        CFileCommit* commit;
        std::string previous;
        bool existed;
    };
    std::vector<Done> done;
    CFileCommit* failed = nullptr;
    for (CFileCommit* commit : commits) {
        // A commit never created or already committed stops the group there, and the renames
        // already done are taken back below.
        if (commit->temp_.empty() || commit->committed_) {
            failed = commit;
            break;
        }
        bool existed = false;
        std::string previous = KeepPrevious(commit->path_, existed);
        if (std::rename(commit->temp_.c_str(), commit->path_.c_str()) != 0) {
            commit->error_ = errno;
            // This rename did not happen, so the target is unchanged and its second name is not
            // needed.
            RemoveQuietly(previous);
            failed = commit;
            break;
        }
        commit->temp_.clear();
        commit->committed_ = true;
        done.push_back({commit, std::move(previous), existed});
    }
    if (!failed) {
        // On success the second names go, and with them the replaced files.
        for (const Done& d : done) RemoveQuietly(d.previous);
        return true;
    }
    if (failedPath) *failedPath = failed->path_;
    if (reason) *reason = failed->Reason();
    // Back to how the directory was: what the group replaced comes back,
    // what it added goes. A replaced file that kept no second name cannot
    // come back; the whole new one then stays rather than nothing.
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        // Works backwards through the done list. A second name is renamed back over the new file;
        // if that fails, the second name is removed and the new file stays. A target that did not
        // exist before is removed.
        if (!it->previous.empty()) {
            if (std::rename(it->previous.c_str(), it->commit->path_.c_str()) != 0) RemoveQuietly(it->previous);
        } else if (!it->existed) {
            RemoveQuietly(it->commit->path_);
        }
        it->commit->committed_ = false;
    }
    // Temporaries of the failed commit and of those after it are still there; the ones already
    // renamed were cleared and are skipped.
    for (CFileCommit* commit : commits) commit->Discard();
    return false;
}

bool CreateAndOpen(CFileCommit& commit, COutputFile& file, std::string* reason) {
    if (!commit.Create()) {
        if (reason) *reason = commit.Reason();
        return false;
    }
    if (file.Open(commit.TempPath(), true)) return true;
    if (reason) *reason = file.Reason();
    // The temporary exists but could not be opened, so it is removed here.
    commit.Discard();
    return false;
}

bool CloseAndCommit(CFileCommit& commit, COutputFile& file, std::string* reason) {
    if (!file.Close()) {
        if (reason) *reason = file.Reason();
        commit.Discard();
        return false;
    }
    // A failed Commit has already removed the temporary.
    if (commit.Commit()) return true;
    if (reason) *reason = commit.Reason();
    return false;
}

bool WriteWholeFile(CFileCommit& commit, std::string_view bytes, std::string* reason) {
    COutputFile file;
    if (!CreateAndOpen(commit, file, reason)) return false;
    // Any write error is read from file below, before the second Close.
    if (file.Write(bytes.data(), int64_t(bytes.size())) && file.Close()) return true;
    if (reason) *reason = file.Reason();
    file.Close();
    commit.Discard();
    return false;
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string* reason) {
    CFileCommit commit(path);
    if (!WriteWholeFile(commit, bytes, reason)) return false;
    // WriteWholeFile leaves the finished temporary waiting; a failed Commit has already removed
    // it, so the existing file stays as it was.
    if (commit.Commit()) return true;
    if (reason) *reason = commit.Reason();
    return false;
}
