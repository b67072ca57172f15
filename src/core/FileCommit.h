#pragma once
// The one way an output file comes into being: it is written under a fresh
// temporary name in its own directory and renamed over the real name only
// when whole. A failure at any point leaves an existing file of that name
// exactly as it was and no partial file behind.
#include <string>
#include <string_view>
#include <vector>

#include "core/PathParts.h"

// Creates a new file with a name no other file has, in `directory`, made of
// `stem`, a random part and `suffix`, exclusively (an existing file is never
// opened). `path` gets its name. False when no such file can be made.
bool CreateUniqueFile(const std::string& directory, const std::string& stem, const std::string& suffix,
                      std::string& path);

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

private:
    friend bool CommitTogether(const std::vector<CFileCommit*>& commits, std::string* failedPath);

    std::string path_;
    std::string temp_;
    bool committed_ = false;
};

// Puts the files of one output in place together, in order: either every
// one is there under its real name, or none is. When a rename fails the
// files already renamed are taken back, each file they had replaced
// restored (on a file system without hard links such a one keeps the new
// file), and the temporaries of all are dropped; `failedPath` then names
// the file that could not be put in place. Commits that were never created
// fail the group.
bool CommitTogether(const std::vector<CFileCommit*>& commits, std::string* failedPath = nullptr);

// Creates the commit's temporary file and writes `bytes` as its whole
// content; the file waits there for Commit or CommitTogether. False, the
// temporary dropped and `reason` (may be null) saying why, when it could
// not be written whole.
bool WriteWholeFile(CFileCommit& commit, std::string_view bytes, std::string* reason = nullptr);

// Replaces `path` by a file of `bytes` through the commit step: a failure
// leaves a file of that name as it was. `reason` (may be null) says why.
bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string* reason = nullptr);
