#include "rayfile/RayFileTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "rayfile/ChunkReader.h"
#include "core/InputFile.h"
#include "core/OrderedBlocks.h"
#include "core/OutputFailure.h"
#include "core/OutputFile.h"
#include "core/UserInterface.h"
#include "core/WorkerPool.h"

const char* const CanNotCreateFileText = "Can not create file ";
const char* const CanNotWriteFileText = "Can not write file ";
const char* const WriteOntoSourceText = "The output file is the file being read: ";

namespace {
namespace fs = std::filesystem;

// Exceptions to a header made from the facts of the source's: pairs of
// formats that tell each other more, or less, than the facts carry.

// A Zemax or TracePro header made from text holds what text knows, its
// flux, and nothing else: no wavelength, angle range or scale.
void FromTextOnlyTheFlux(const RayFileLayout&, RayFileLayout& header) {
    DatHeader bare;
    bare.magic = header.dat.magic;
    bare.rayCount = header.dat.rayCount;
    bare.sourceFlux = header.dat.sourceFlux;
    bare.flux = header.dat.flux;
    bare.unitCode = header.dat.unitCode;
    header.dat = bare;
}

// A TracePro file made from a Zemax file keeps the flux of the source its
// records came from.
void TraceProKeepsTheZemaxSourceFlux(const RayFileLayout& source, RayFileLayout& header) {
    header.dat.sourceFlux = source.dat.sourceFlux;
}

struct PairException {
    RayFileType source;
    RayFileType target;
    void (*apply)(const RayFileLayout& source, RayFileLayout& header);
};
const PairException kPairExceptions[] = {
    {RayFileLightTools, RayFileZemax, FromTextOnlyTheFlux},
    {RayFileLightTools, RayFileTracePro, FromTextOnlyTheFlux},
    {RayFileZemax, RayFileTracePro, TraceProKeepsTheZemaxSourceFlux},
};
}  // namespace

RayFileLayout PatchedHeader(const RayFileLayout& source, int64_t count, std::optional<double> flux) {
    RayFileLayout header = source;
    if (flux) header.headerFlux = *flux;
    if (const RayFormatTraits* traits = FindRayFormat(source.type)) traits->patchHeader(header, count, flux);
    header.rayCount = count;
    return header;
}

RayFileLayout TranslateHeader(const RayFileLayout& source, RayFileType target) {
    if (target == source.type) return source;
    const RayFormatTraits* from = FindRayFormat(source.type);
    const RayHeaderFacts facts = from ? from->readFacts(source) : FluxOnlyFacts(source);
    RayFileLayout header;
    header.type = target;
    header.headerFlux = source.headerFlux;
    header.hasHeaderFlux = true;
    header.rayCount = source.rayCount;
    if (const RayFormatTraits* to = FindRayFormat(target)) {
        header.dataOffset = to->headerBytes;
        header.recordBytes = to->recordBytes;
        header.chunkBytes = to->chunkBytes;
        to->writeHeader(facts, header);
    }
    for (const PairException& exception : kPairExceptions)
        if (exception.source == source.type && exception.target == target) exception.apply(source, header);
    return header;
}

bool IsSameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

// ---- the target file ---------------------------------------------------------

CRayFileTarget::CRayFileTarget(RayFileType type, std::string path)
    : type_(type),
      path_(std::move(path)),
      dataName_(path_),
      commit_(path_),
      createText_(CanNotCreateFileText),
      writeText_(CanNotWriteFileText) {}

void CRayFileTarget::SetFailureTexts(const char* createText, const char* writeText, const char* caption) {
    createText_ = createText;
    writeText_ = writeText;
    caption_ = caption;
}

// The writer closes before the commit step drops its temporary file.
CRayFileTarget::~CRayFileTarget() { writer_.reset(); }

bool CRayFileTarget::Open() {
    writer_.reset();
    const RayFormatTraits* traits = FindRayFormat(type_);
    const bool created = traits && commit_.Create();
    if (created) writer_ = traits->makeWriter(commit_.TempPath(), true);
    if (!writer_ || !writer_->IsOpen()) {
        const std::string reason = !traits ? std::string() : !created ? commit_.Reason() : WriterReason();
        writer_.reset();
        commit_.Discard();
        ShowError(WithReason(createText_ + path_, reason), caption_);
        return false;
    }
    if (auto* text = dynamic_cast<CTxtSaveFile*>(writer_.get())) text->targetPath = dataName_;
    // A header now holds the place of the final one, which Commit writes.
    return writer_->WriteHeader() > 0 || Failed(WriterReason());
}

bool CRayFileTarget::Failed(const std::string& reason) {
    if (!reported_) ShowError(WithReason(writeText_ + path_, reason), caption_);
    reported_ = true;
    return false;
}

std::string CRayFileTarget::WriterReason() const { return writer_ ? writer_->Reason() : ReasonOf(0); }

bool CRayFileTarget::Write(const Ray* rays, size_t count) {
    if (!writer_ || reported_) return false;
    if (!writer_->WriteRays(rays, count)) return Failed(WriterReason());
    written_ += int64_t(count);
    return true;
}

bool CRayFileTarget::Write(const SpeosRay* records, size_t count) {
    if (!writer_ || reported_) return false;
    if (!HasWavelengthRecords(type_)) {
        std::vector<Ray> rays(count);
        for (size_t i = 0; i < count; ++i) SpeosRayToRay(records[i], rays[i]);
        return Write(rays.data(), count);
    }
    if (!block_.data) block_.data.reset(new char[size_t(SpeosChunkBytes)]);
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(count - done, size_t(RecordsPerChunk));
        std::memcpy(block_.data.get(), records + done, n * sizeof(SpeosRay));
        block_.bytes = int32_t(n * sizeof(SpeosRay));
        if (!WriteRayChunk(block_, *writer_)) return Failed(WriterReason());
        done += n;
        written_ += int64_t(n);
    }
    return true;
}

namespace {
// Writes all of `size` bytes at `offset`; `error` gets why not (0: the
// system wrote less and gave no reason).
bool WriteAt(int fd, const char* bytes, int64_t size, int64_t offset, int& error) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, bytes, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            return false;
        }
        bytes += n;
        size -= n;
        offset += n;
    }
    return true;
}

// Gives the file `bytes` bytes of disk now. 0, or the error when the disk,
// a quota or the file-size limit has no room for them: a file system that
// cannot reserve ahead gets its blocks as they are written.
int Reserve(int fd, int64_t bytes) {
    int error;
    while ((error = ::fallocate(fd, 0, 0, off_t(bytes)) == 0 ? 0 : errno) == EINTR) {
    }
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? error : 0;
}

// Buffers lent to helper threads for one block at a time and kept for the
// next: fresh pages for every block would cost the kernel more than the
// widening of their records.
class CBufferShelf {
public:
    explicit CBufferShelf(size_t bytes) : bytes_(bytes) {}
    // Enough buffers for `count` blocks at once, made on the calling thread.
    void Stock(size_t count) {
        while (free_.size() < count) free_.emplace_back(new char[bytes_]);
    }
    class Loan {
    public:
        explicit Loan(CBufferShelf& shelf) : shelf_(shelf), buffer_(shelf.Take()) {}
        ~Loan() { shelf_.Give(std::move(buffer_)); }
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;
        char* Bytes() const { return buffer_.get(); }

    private:
        CBufferShelf& shelf_;
        std::unique_ptr<char[]> buffer_;
    };

private:
    std::unique_ptr<char[]> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (free_.empty()) return std::unique_ptr<char[]>(new char[bytes_]);
        std::unique_ptr<char[]> buffer = std::move(free_.back());
        free_.pop_back();
        return buffer;
    }
    void Give(std::unique_ptr<char[]> buffer) {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(buffer));
    }

    size_t bytes_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<char[]>> free_;
};

// One copy of records from a source into a target, both opened by the
// caller: as they are, or widened into Speos records.
//
// Helper threads take blocks of records, each reading its block into the
// end of a buffer, making the target's records in place (a widened record
// is never written over one not yet read) and writing the block at its own
// place in the target: the page cache takes several writers at once faster
// than one stream of the same bytes, and the calling thread only keeps the
// progress going and takes a cancel, however long one block takes to read
// or write. The target gets its whole size first, so a full disk (a quota,
// a file-size limit) is told before any record is written, not part-way.
struct CCopyRun {
    using Result = CRayFileTarget::CopyResult;
    int source = -1;
    int target = -1;
    int64_t sourceOffset = 0;                    // of the first record
    int64_t targetOffset = 0;                    // where the first record goes (after the header)
    int64_t records = 0;                         // to copy: no more than the source held at the start
    int64_t recordBytes = int64_t(sizeof(Ray));  // of a target record
    // Makes `count` target records at `out` from the source records at `in`,
    // which lie at the end of the same block; null: they stay as they are.
    void (*translate)(const char* in, char* out, int64_t count) = nullptr;
    IProgress* progress = nullptr;
    int64_t progressRecords = 0;  // what progress counts up to
    // What came of it:
    int64_t written = 0;       // bytes of records in the target
    int64_t reserved = 0;      // bytes the target was given ahead, 0: none
    bool sourceEnded = false;  // the source ended during the copy
    int error = 0;             // of the first failure, 0: none or no reason given

    // The whole records the source holds now: the copy never goes past the
    // source's length, looked at before and after.
    int64_t SourceRecords() const {
        struct stat status {};
        if (::fstat(source, &status) != 0) return 0;
        return std::max<int64_t>(0, int64_t(status.st_size) - sourceOffset) / int64_t(sizeof(Ray));
    }

    // Progress at `done` records and a yield; true when cancelled.
    bool Report(int64_t done) {
        if (!progress) return false;
        progress->SetProgress(double(done) / double(std::max<int64_t>(progressRecords, 1)));
        progress->Yield();
        return progress->Cancelled();
    }

    Result Run() {
        constexpr int64_t kInBytes = int64_t(sizeof(Ray));
        const int64_t blockRecords = int64_t(COutputFile::BufferBytes) / recordBytes;
        reserved = targetOffset + records * recordBytes;
        if ((error = Reserve(target, reserved)) != 0) return Result::Failed;
        const size_t blocks = size_t((records + blockRecords - 1) / blockRecords);
        // The threads read their own records, so more of them than cores
        // still keep the disk cache busy on a small machine; beyond a few
        // the others only wait for the file, and their waiting costs
        // processor time that a busy machine lacks.
        std::unique_ptr<CWorkerPool> pool;
        if (blocks > 1) try {
                pool = std::make_unique<CWorkerPool>(CWorkerPool::ReadingHelpers());
            } catch (const std::system_error&) {
                // No threads to be had: this thread does all the work.
            }
        if (pool && pool->Helpers() == 0) pool.reset();
        CBufferShelf buffers(size_t(blockRecords * recordBytes));
        buffers.Stock(pool ? size_t(pool->Helpers()) : 1);
        // The first record not read whole: the source ended there.
        std::atomic<int64_t> firstMissing{records};
        std::atomic<int64_t> recordsDone{0};
        std::atomic<bool> stop{false}, failed{false};
        std::atomic<int> firstError{0};
        std::mutex mutex;
        std::condition_variable allDone;
        size_t blocksDone = 0;
        auto copyBlock = [&](size_t block) {
            const int64_t start = int64_t(block) * blockRecords;
            if (!stop && start < firstMissing) {
                const int64_t n = std::min(blockRecords, records - start);
                const CBufferShelf::Loan out(buffers);
                char* const in = out.Bytes() + n * (recordBytes - kInBytes);
                const int64_t got = ReadFullyAt(source, sourceOffset + start * kInBytes, in, n * kInBytes);
                const int readError = got < 0 ? errno : 0;
                const int64_t whole = std::max<int64_t>(got, 0) / kInBytes;
                if (translate) translate(in, out.Bytes(), whole);
                if (whole < n) {
                    int64_t seen = firstMissing.load();
                    while (start + whole < seen && !firstMissing.compare_exchange_weak(seen, start + whole)) {
                    }
                }
                int blockError = readError;
                if (got < 0 || !WriteAt(target, out.Bytes(), whole * recordBytes, targetOffset + start * recordBytes,
                                        blockError)) {
                    if (!failed.exchange(true)) firstError = blockError;
                    stop = true;
                }
                recordsDone += whole;
            }
            if (pool) {
                std::lock_guard<std::mutex> lock(mutex);
                if (++blocksDone == blocks) allDone.notify_one();
            }
        };
        bool cancelled = false;
        if (pool) {
            pool->RunBeside(blocks, copyBlock, [&] {
                for (;;) {
                    if (!cancelled && Report(recordsDone)) cancelled = stop = true;
                    std::unique_lock<std::mutex> lock(mutex);
                    if (allDone.wait_for(lock, std::chrono::milliseconds(10), [&] { return blocksDone == blocks; }))
                        return;
                }
            });
        } else {
            for (size_t block = 0; block < blocks && !stop; ++block) {
                copyBlock(block);
                if (Report(recordsDone)) cancelled = stop = true;
            }
        }
        // Blocks past the end of a source that shrank are cut off.
        written = std::min<int64_t>(firstMissing, records) * recordBytes;
        sourceEnded = sourceEnded || firstMissing < records;
        error = firstError;
        if (failed) return Result::Failed;
        if (cancelled) return Result::Cancelled;
        if (progress)
            progress->SetProgress(double(written / recordBytes) / double(std::max<int64_t>(progressRecords, 1)));
        return Result::Copied;
    }
};
}  // namespace

CRayFileTarget::CopyResult CRayFileTarget::CopyRecords(const std::string& sourcePath, int64_t offset, int64_t records,
                                                       IProgress* progress) {
    const RayFormatTraits* traits = FindRayFormat(type_);
    const bool widen = traits && traits->recordBytes == int32_t(sizeof(SpeosRay));
    if (!writer_ || reported_ || !traits || (traits->recordBytes != int32_t(sizeof(Ray)) && !widen) || records < 0 ||
        offset < 0)
        return CopyResult::Failed;
    const int64_t recordBytes = traits->recordBytes;
    // The target's header is on disk; the records go after it.
    RunSourceReadHook();
    const int source = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    const int sourceError = source < 0 ? errno : 0;
    const int target = ::open(commit_.TempPath().c_str(), O_WRONLY | O_CLOEXEC);
    const int targetError = target < 0 ? errno : 0;
    if (source < 0 || target < 0) {
        if (source >= 0) ::close(source);
        if (target >= 0) ::close(target);
        Failed(ReasonOf(source < 0 ? sourceError : targetError));
        return CopyResult::Failed;
    }
    CCopyRun run;
    run.source = source;
    run.target = target;
    run.sourceOffset = offset;
    run.targetOffset = traits->headerBytes;
    run.records = std::min(records, run.SourceRecords());
    run.progress = progress;
    run.progressRecords = records;
    run.recordBytes = recordBytes;
    if (widen) run.translate = WidenToSpeosRecords;
    CopyResult result = run.Run();
    int64_t written = run.written;
    bool sourceEnded = run.sourceEnded || run.records < records;
    if (const int64_t held = run.SourceRecords(); held * recordBytes < written) {
        written = held * recordBytes;
        sourceEnded = true;
    }
    ::close(source);
    // A source cut inside a record leaves no part of that record behind,
    // and a target reserved for more records than came loses the rest.
    const int64_t end = traits->headerBytes + written / recordBytes * recordBytes;
    int error = run.error;
    if ((sourceEnded || (run.reserved > 0 && run.reserved != end)) && result == CopyResult::Copied &&
        ::ftruncate(target, end) != 0) {
        error = errno;
        result = CopyResult::Failed;
    }
    if (::close(target) != 0 && result == CopyResult::Copied) {
        error = errno;
        result = CopyResult::Failed;
    }
    written_ += written / recordBytes;
    // A source cut while it was copied is a failed read, as in every pass
    // that streams; the target is then never committed.
    if (sourceEnded && result == CopyResult::Copied) {
        ShowError(ReadRaysFailedMessage(sourcePath));
        reported_ = true;
        return CopyResult::Failed;
    }
    if (result == CopyResult::Failed) Failed(ReasonOf(error));
    return result;
}

bool CRayFileTarget::Commit(const RayFileLayout& header) {
    if (!Finish(header)) return false;
    if (!commit_.Commit()) return Failed(commit_.Reason());
    committed_ = true;
    return true;
}

bool CRayFileTarget::Finish(const RayFileLayout& header) {
    if (!writer_ || committed_ || reported_ || writer_->Failed()) return Failed(WriterReason());
    bool ok = writer_->WriteFinalHeader(header);
    ok = writer_->Close() && ok;
    if (!ok) return Failed(WriterReason());
    committed_ = true;
    return true;
}

// ---- streaming the source in its own records ----------------------------------

template <>
StreamResult StreamSourceRecords<Ray>(const RayFileLayout& layout, const std::string& path, IProgress* progress,
                                      const RecordConsumer<Ray>& onRecords, int64_t firstRay) {
    return StreamRayFile(layout, path, progress, onRecords, firstRay);
}

template <>
StreamResult StreamSourceRecords<SpeosRay>(const RayFileLayout& layout, const std::string& path, IProgress* progress,
                                           const RecordConsumer<SpeosRay>& onRecords, int64_t firstRay) {
    if (!HasWavelengthRecords(layout.type)) return StreamResult::Failed;
    CInputFile file;
    if (!file.Open(path)) {
        ShowError(CanNotOpenFileText);
        return StreamResult::Failed;
    }
    firstRay = std::max<int64_t>(0, firstRay);
    if (firstRay >= layout.rayCount) return StreamResult::Complete;
    if (!file.Seek(layout.dataOffset + firstRay * int64_t(sizeof(SpeosRay)))) {
        ShowError(CanNotOpenFileText);
        return StreamResult::Failed;
    }
    // No more records than the layout counted, as in every other pass.
    int64_t next = firstRay;
    bool consumerStopped = false;
    const StreamResult result = StreamRecords<SpeosRay>(file, SpeosChunkBytes,
                                                        (layout.rayCount - firstRay) * int64_t(sizeof(SpeosRay)),
                                                        progress, [&](const SpeosRay* records, size_t count) {
                                                            count = size_t(std::clamp<int64_t>(layout.rayCount - next,
                                                                                               0, int64_t(count)));
                                                            if (count == 0) return false;
                                                            const int64_t first = next;
                                                            next += int64_t(count);
                                                            consumerStopped = !onRecords(records, count, first);
                                                            return !consumerStopped;
                                                        });
    // Stopped by the record count is the end of the data; stopped by the
    // progress (a cancel, the program closing) is a pass that did not end.
    const bool cancelled = progress && progress->Cancelled();
    return result == StreamResult::Stopped && !consumerStopped && !cancelled ? StreamResult::Complete : result;
}
