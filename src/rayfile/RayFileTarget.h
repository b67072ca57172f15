#pragma once
// Writing a whole ray file from the rays of another one: the header of the
// new file translated from the source's, the records in the new file's
// form, and no partial file left behind when anything fails. Conversions,
// subset exports and transformed exports all write through here.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/FileCommit.h"
#include "rayfile/RayFormat.h"
#include "rayfile/RayStream.h"
#include "rayfile/SaveFile.h"

// Refusals of the writing side; the path follows the text.
extern const char* const CanNotCreateFileText;  // "Can not create file "
extern const char* const CanNotWriteFileText;   // "Can not write file " (a short write, a full disk)
extern const char* const WriteOntoSourceText;   // the target is the file being read

// The header of `source`'s own format, saying that the file holds `count`
// records and, when `flux` is given, that flux (lumen). Every other field
// stays as the source has it: a Zemax or TracePro `sourceFlux` keeps the
// flux of the source the records came from. A Speos header read in its
// short 24-byte form comes back in the full form.
RayFileLayout PatchedHeader(const RayFileLayout& source, int64_t count, std::optional<double> flux);

// The header a file of `target` format gets when it is written from a file
// whose header is `source` (its count and flux as PatchedHeader left them):
// the format builders where a format knows the other's fields, the
// source's flux and unit otherwise. Files that carry no unit (LucidShape,
// Speos, LightTools) hold millimetres. The count is exact where the target
// can hold it and saturates where it cannot. For `target` equal to the
// source's format the source header is returned.
RayFileLayout TranslateHeader(const RayFileLayout& source, RayFileType target);

// True when both paths name one existing file (through links too).
bool IsSameFile(const std::string& a, const std::string& b);

// A ray file being written. Open starts it under a temporary name beside
// the target; the records go in the target's form (Speos records get 555 nm
// unless they bring their own wavelength; text becomes data lines); Commit
// writes the final header, closes and renames it over the target. A target
// not committed is dropped with the object: a failure never leaves a file
// that looks whole, and an existing file of the name stays as it was.
class CRayFileTarget {
public:
    CRayFileTarget(RayFileType type, std::string path);
    ~CRayFileTarget();
    CRayFileTarget(const CRayFileTarget&) = delete;
    CRayFileTarget& operator=(const CRayFileTarget&) = delete;

    // The texts shown when the file cannot be created or written (the path
    // follows them, the system's reason stands on the next line) and their
    // caption; by default "Can not create file ", "Can not write file " and
    // "Error".
    void SetFailureTexts(const char* createText, const char* writeText, const char* caption);
    // The DATANAME of a LightTools target (by default its own path).
    void SetDataName(std::string name) { dataName_ = std::move(name); }

    // False, with the create text shown, when the file cannot be created.
    bool Open();
    // False, with the write text shown once, when a write failed.
    bool Write(const Ray* rays, size_t count);
    bool Write(const SpeosRay* records, size_t count);
    // Appends `records` 28-byte records of the source at byte `offset` of
    // `sourcePath` in this target's form (as they are, or widened with
    // 555 nm for a Speos target), block by block on helper threads. The
    // target gets its whole size first: no room for it fails the copy
    // before any record is written. Progress gets the fraction copied and a
    // yield every few milliseconds. A source that holds fewer than
    // `records` records, or is cut during the copy, fails it as a failed
    // read ("Error rays from").
    enum class CopyResult { Copied, Failed, Cancelled };
    CopyResult CopyRecords(const std::string& sourcePath, int64_t offset, int64_t records, IProgress* progress);
    // `header` is a header of this target's format (TranslateHeader,
    // PatchedHeader). False, the file removed and the failure shown, when
    // any write failed.
    bool Commit(const RayFileLayout& header);
    // Commit without the rename, for a file that comes into being together
    // with others: the whole file waits under its temporary name for
    // CommitTogether over CommitStep() and those of the others.
    bool Finish(const RayFileLayout& header);
    CFileCommit& CommitStep() { return commit_; }

    RayFileType Type() const { return type_; }
    const std::string& Path() const { return path_; }
    int64_t RecordsWritten() const { return written_; }

private:
    // Shows the write text with `reason` once; always false.
    bool Failed(const std::string& reason);
    // Why the writer failed (the system's words).
    std::string WriterReason() const;

    RayFileType type_;
    std::string path_;
    std::string dataName_;
    CFileCommit commit_;
    const char* createText_;
    const char* writeText_;
    const char* caption_ = "Error";
    std::unique_ptr<CSaveFile> writer_;
    RayChunk block_;  // raw Speos records on their way out
    int64_t written_ = 0;
    bool committed_ = false;
    bool reported_ = false;
};

// The records of a file in its own form, in file order from ray `firstRay`:
// Ray for every format (Speos records narrowed), or SpeosRay with their
// wavelengths for a Speos file. The same pass as StreamRayFile otherwise.
template <class Record>
using RecordConsumer = std::function<bool(const Record* records, size_t count, int64_t firstIndex)>;
template <class Record>
StreamResult StreamSourceRecords(const RayFileLayout& layout, const std::string& path, IProgress* progress,
                                 const RecordConsumer<Record>& onRecords, int64_t firstRay = 0);
template <>
StreamResult StreamSourceRecords<Ray>(const RayFileLayout&, const std::string&, IProgress*, const RecordConsumer<Ray>&,
                                      int64_t);
template <>
StreamResult StreamSourceRecords<SpeosRay>(const RayFileLayout&, const std::string&, IProgress*,
                                           const RecordConsumer<SpeosRay>&, int64_t);

// Forwards the yields of a pass but not its byte fraction: the caller
// reports progress in its own measure.
class CYieldOnlyProgress final : public IProgress {
public:
    explicit CYieldOnlyProgress(IProgress* inner) : inner_(inner) {}
    void SetProgress(double) override {}
    void Yield() override {
        if (inner_) inner_->Yield();
    }

private:
    IProgress* inner_;
};
