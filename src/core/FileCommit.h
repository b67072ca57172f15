#pragma once
// The one way an output file comes into being: it is written under a fresh
// temporary name in its own directory and renamed over the real name only
// when whole. A failure at any point leaves an existing file of that name
// exactly as it was and no partial file behind.
#include <string>
#include <string_view>
#include <vector>

#include "core/OutputFailure.h"
#include "core/PathParts.h"

class COutputFile;

// Creates a new file with a name no other file has, in `directory`, made of
// `stem`, a random part and `suffix`, exclusively (an existing file is never
// opened). `path` gets its name. False when no such file can be made;
// `error` (may be null) then gets the errno that said why.
bool CreateUniqueFile(const std::string& directory, const std::string& stem, const std::string& suffix,
                      std::string& path, int* error = nullptr);

// Makes the folder `path` for outputs (its parent must exist). True when
// it was made or a folder of that name is there; false, `error` (may be
// null) saying why, when a file holds the name or the directory takes no
// new entry.
bool MakeOutputFolder(const std::string& path, int* error = nullptr);

class CFileCommit {
public:
    explicit CFileCommit(std::string path);
    // Removes the temporary file unless it was committed.
    ~CFileCommit();
    CFileCommit(const CFileCommit&) = delete;
    CFileCommit& operator=(const CFileCommit&) = delete;

    // Makes the temporary file beside the target. False when the directory
    // does not take a new file (missing, read-only, a full table).
    bool Create();
    // The name the writer writes to until Commit.
    const std::string& TempPath() const { return temp_; }
    const std::string& Path() const { return path_; }
    // Puts the whole file in place under its real name. False, the
    // temporary removed, when the rename fails (the target is a directory,
    // the directory went away).
    bool Commit();
    // Drops the temporary file now.
    void Discard();
    bool Committed() const { return committed_; }
    // Why the last Create, Commit or CommitTogether of this file failed, in
    // the system's words (ReasonOf).
    std::string Reason() const;

private:
    friend bool CommitTogether(const std::vector<CFileCommit*>& commits, std::string* failedPath, std::string* reason);

    std::string path_;
    std::string temp_;
    bool committed_ = false;
    int error_ = 0;
};

// Puts the files of one output in place together, in order: either every
// one is there under its real name, or none is. When a rename fails the
// files already renamed are taken back, each file they had replaced
// restored (on a file system without hard links such a one keeps the new
// file), and the temporaries of all are dropped; `failedPath` then names
// the file that could not be put in place and `reason` why. Commits that
// were never created fail the group.
bool CommitTogether(const std::vector<CFileCommit*>& commits, std::string* failedPath = nullptr,
                    std::string* reason = nullptr);

// Creates the commit's temporary file and opens it into `file` for
// writing. False, the temporary dropped and `reason` (may be null) saying
// why, when either fails.
bool CreateAndOpen(CFileCommit& commit, COutputFile& file, std::string* reason = nullptr);
// Closes `file`, the commit's temporary, and puts it in place. False, the
// temporary dropped and `reason` (may be null) saying why, when a write
// failed, the close reported a lost write or the rename failed.
bool CloseAndCommit(CFileCommit& commit, COutputFile& file, std::string* reason = nullptr);

// Creates the commit's temporary file and writes `bytes` as its whole
// content; the file waits there for Commit or CommitTogether. False, the
// temporary dropped and `reason` (may be null) saying why, when it could
// not be written whole.
bool WriteWholeFile(CFileCommit& commit, std::string_view bytes, std::string* reason = nullptr);

// Replaces `path` by a file of `bytes` through the commit step: a failure
// leaves a file of that name as it was. `reason` (may be null) says why.
bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string* reason = nullptr);
