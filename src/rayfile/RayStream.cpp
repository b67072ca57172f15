/*
 * Turns the data section of a ray file into rays for a consumer, by two routes. StreamRayFile
 * opens the file, finds the first byte to read (a record offset for binary data, a line offset for
 * LightTools text) and how many bytes the layout promises. StreamRaySource then feeds the chunks
 * from StreamChunks through a CRayDecoder, which joins records cut at chunk ends, converts Speos
 * records and hands text to CLightToolsDecoder. StreamRecordBatches instead walks binary records
 * in fixed batches that the consumer reads itself through one shared CRecordReader. Its atomic
 * flags carry read failures and cancellation between the reading threads and the thread that
 * waits.
 */
#include "rayfile/RayStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "rayfile/LightTools.h"
#include "core/UserInterface.h"

// Ray records are copied byte for byte into Ray: the host must share the
// files' byte order.
static_assert(std::endian::native == std::endian::little, "ray records are little-endian");

// Worked example: totalBytes 100 and recordBytes 32 give 100 / 32 = 3, plus one record, so 128
// bytes; the result is min(chunkBytes, 128). It is never above chunkBytes, so it fits the int32_t.
int32_t StreamChunkBytes(int32_t chunkBytes, int32_t recordBytes, int64_t totalBytes) {
    // Text passes 1 here, and a zero or negative size would divide by zero below.
    recordBytes = std::max(recordBytes, 1);
    // One record more than the data holds, so the first read already comes back short.
    const int64_t wanted = (std::max<int64_t>(totalBytes, 0) / recordBytes + 1) * recordBytes;
    return int32_t(std::min<int64_t>(chunkBytes, wanted));
}

CRayDecoder::CRayDecoder(const RayFileLayout& layout, RayBatchConsumer onRays, int64_t firstIndex)
    : type_(layout.type),
      recordBytes_(layout.recordBytes),
      rayLimit_(layout.rayCount),
      onRays_(std::move(onRays)),
      next_(firstIndex) {
    if (IsTextFormat(type_)) {
        // The text decoder numbers its rays from 0. Adding next_, which stays at firstIndex for
        // text because EmitRecords is never reached, turns them into file indices.
        text_ = std::make_unique<CLightToolsDecoder>(
            [this](const Ray* rays, size_t count, int64_t first) { return onRays_(rays, count, next_ + first); });
    } else if (recordBytes_ != int32_t(sizeof(Ray)) && recordBytes_ != int32_t(sizeof(SpeosRay))) {
        // With a limit of 0, Feed returns false at once and Finish gives Complete unless the read
        // failed, so a file of unknown record size yields no rays.
        rayLimit_ = 0;  // no records we know how to read
    }
}

CRayDecoder::~CRayDecoder() = default;

bool CRayDecoder::EmitRecords(const char* data, size_t count) {
    // Records may not outrun the count the layout promised (a file that
    // grows while it is read keeps its count).
    count = size_t(std::clamp<int64_t>(rayLimit_ - next_, 0, int64_t(count)));
    if (count == 0) return false;
    const Ray* rays = reinterpret_cast<const Ray*>(data);
    // Bytes are handed on as Ray only when the records are Ray-sized and the pointer is aligned
    // for Ray. Otherwise each record is copied into batch_ (memcpy needs no alignment), and Speos
    // records are converted on the way.
    const bool direct = recordBytes_ == int32_t(sizeof(Ray)) && reinterpret_cast<uintptr_t>(data) % alignof(Ray) == 0;
    if (!direct) {
        batch_.resize(count);
        for (size_t i = 0; i < count; ++i) {
            if (recordBytes_ == int32_t(sizeof(Ray))) {
                std::memcpy(&batch_[i], data + i * sizeof(Ray), sizeof(Ray));
            } else {
                SpeosRay record;
                std::memcpy(&record, data + i * sizeof(SpeosRay), sizeof record);
                SpeosRayToRay(record, batch_[i]);
            }
        }
        rays = batch_.data();
    }
    const int64_t first = next_;
    next_ += int64_t(count);
    // Remembered so that Finish reports Stopped, and so that later Feed calls return false without
    // emitting.
    consumerStopped_ = !onRays_(rays, count, first);
    return !consumerStopped_ && next_ < rayLimit_;
}

bool CRayDecoder::Feed(const char* data, size_t bytes) {
    if (text_) return text_->Feed(data, bytes);
    if (consumerStopped_ || next_ >= rayLimit_) return false;
    const size_t size = size_t(recordBytes_);
    // A record split across pieces is completed first from the head of this piece. If the piece is
    // too short even for that, the bytes are kept and the pass goes on.
    if (!partial_.empty()) {
        const size_t take = std::min(size - partial_.size(), bytes);
        partial_.append(data, take);
        data += take;
        bytes -= take;
        if (partial_.size() < size) return true;
        if (!EmitRecords(partial_.data(), 1)) return false;
        partial_.clear();
    }
    const size_t whole = bytes / size;
    if (whole > 0 && !EmitRecords(data, whole)) return false;
    // Example with 32-byte records: partial_ holds 20 bytes and a 50-byte piece arrives. 12 bytes
    // complete that record, one whole record is emitted from the 38 left, and the last 6 bytes
    // wait here.
    partial_.assign(data + whole * size, bytes - whole * size);
    return true;
}

StreamResult CRayDecoder::Finish(StreamResult reading) {
    // For text the order is: a stop by the sink, then a failed read, then the text decoder's own
    // verdict on the last line.
    if (text_) {
        if (text_->StoppedBySink()) return StreamResult::Stopped;
        if (reading == StreamResult::Failed) return reading;
        return text_->Finish() ? StreamResult::Complete : StreamResult::Stopped;
    }
    // A trailing partial record left in partial_ is dropped without affecting the result.
    if (consumerStopped_) return StreamResult::Stopped;
    return reading == StreamResult::Failed ? reading : StreamResult::Complete;
}

void CRayDecoder::Report(int64_t firstLine, TStreamReport& report) const {
    // Cleared first, so binary data and clean text report no bad lines.
    report = TStreamReport{};
    if (!text_ || text_->BadLineCount() == 0) return;
    report.badLines = text_->BadLineCount();
    report.firstBadLine = firstLine + text_->FirstBadLine();
}

StreamResult StreamRaySource(const RayFileLayout& layout, IByteSource& source, int64_t totalBytes, IProgress* progress,
                             const RayBatchConsumer& onRays, int64_t firstIndex, TStreamReport* report) {
    CRayDecoder decoder(layout, onRays, firstIndex);
    // Text passes a record size of 1, so the chunk size is not rounded to records.
    const int32_t chunkBytes = StreamChunkBytes(layout.chunkBytes, IsTextFormat(layout.type) ? 1 : layout.recordBytes,
                                                totalBytes);
    const StreamResult reading = StreamChunks(source, chunkBytes, totalBytes, progress, [&](const RayChunk& chunk) {
        return decoder.Feed(chunk.data.get(), size_t(chunk.bytes));
    });
    const StreamResult result = decoder.Finish(reading);
    if (report) decoder.Report(layout.firstDataLine, *report);
    // A cancelled pass stops short of the data, whatever the decoder made
    // of the part it saw.
    if (reading == StreamResult::Stopped && progress && progress->Cancelled()) return StreamResult::Stopped;
    return result;
}

StreamResult StreamRayFile(const RayFileLayout& layout, const std::string& path, IProgress* progress,
                           const RayBatchConsumer& onRays, int64_t firstRay, TStreamReport* report) {
    CInputFile file;
    if (!file.Open(path)) {
        ShowError(CanNotOpenFileText);
        return StreamResult::Failed;
    }
    // A negative start is read as the first ray.
    firstRay = std::max<int64_t>(0, firstRay);
    int64_t start = layout.dataOffset;
    if (IsTextFormat(layout.type)) {
        if (firstRay > 0) {
            const int64_t offset = FindLineOffset(path, firstRay);
            if (offset < 0) {
                ShowError(CanNotOpenFileText);
                return StreamResult::Failed;
            }
            start += offset;
        }
    } else {
        // Starting at or past the counted rays leaves nothing to read.
        if (firstRay >= layout.rayCount) return StreamResult::Complete;
        start += firstRay * layout.recordBytes;
    }
    // The pass expects what the layout found: the records it counted, or
    // the text as long as it was. A file cut since then ends the stream
    // early, which fails it as a failed read; one that grew is read as far
    // as the layout counted (text to its end marker).
    const int64_t fileBytes = file.Length();
    // Example: a binary layout of 1000 rays of 32 bytes read from ray 200 expects 800 * 32 = 25600
    // bytes, whatever the file's length now. Text uses the length the layout saw when it has one.
    int64_t expected = fileBytes - start;
    if (!IsTextFormat(layout.type)) expected = (layout.rayCount - firstRay) * layout.recordBytes;
    else if (layout.fileBytes > 0) expected = layout.fileBytes - start;
    if (expected <= 0) return StreamResult::Complete;
    if (!file.Seek(start)) {
        ShowError(CanNotOpenFileText);
        return StreamResult::Failed;
    }
    // Bad-line numbers are counted from layout.firstDataLine, which only holds for a pass that
    // starts at the first line.
    return StreamRaySource(layout, file, expected, progress, onRays, firstRay, firstRay == 0 ? report : nullptr);
}

CRecordReader::CRecordReader(const RayFileLayout& layout, const IRecordSource& source, IProgress* progress)
    : source_(source),
      dataOffset_(layout.dataOffset),
      recordBytes_(layout.recordBytes),
      progress_(progress),
      rayCount_(layout.rayCount) {}

const Ray* CRecordReader::Read(int64_t first, size_t count, char* buffer) const {
    if (stopped_.load(std::memory_order_relaxed)) return nullptr;
    const int64_t bytes = int64_t(count) * recordBytes_;
    const bool known = recordBytes_ == int32_t(sizeof(Ray)) || recordBytes_ == int32_t(sizeof(SpeosRay));
    // A single comparison catches both the -1 of a failed read and a short count from a file that
    // has shrunk.
    if (!known || first < 0 || source_.ReadFrom(dataOffset_ + first * recordBytes_, buffer, bytes) != bytes) {
        failed_.store(true, std::memory_order_relaxed);
        return nullptr;
    }
    // Counted for the progress fraction that YieldWhileWaiting shows.
    raysRead_.fetch_add(int64_t(count), std::memory_order_relaxed);
    Ray* rays = reinterpret_cast<Ray*>(buffer);
    if (recordBytes_ == int32_t(sizeof(SpeosRay))) {
        // In place, front to back: each ray ends before its record's end.
        for (size_t i = 0; i < count; ++i) {
            // Record i is copied out before ray i is written, because ray i's bytes may overlap
            // record i.
            SpeosRay record;
            std::memcpy(&record, buffer + i * sizeof(SpeosRay), sizeof record);
            Ray ray;
            SpeosRayToRay(record, ray);
            std::memcpy(buffer + i * sizeof(Ray), &ray, sizeof ray);
        }
    }
    return rays;
}

// Example: 1,000,000 of 4,000,000 rays read sets the progress to 0.25. Setting stopped_ makes
// every later Read return null without reading.
void CRecordReader::YieldWhileWaiting() const {
    if (!progress_) return;
    // Still yields once cancelled: the reads under way may hang on.
    if (rayCount_ > 0) progress_->SetProgress(double(raysRead_.load(std::memory_order_relaxed)) / double(rayCount_));
    progress_->Yield();
    if (progress_->Cancelled()) stopped_.store(true, std::memory_order_relaxed);
}

namespace {
// Adapts a CInputFile to IRecordSource by reference only. The file must outlive it, as the local
// file in StreamRecordBatches does for the whole pass.
class CFileRecords final : public IRecordSource {
public:
    explicit CFileRecords(const CInputFile& file) : file_(file) {}
    int64_t ReadFrom(int64_t offset, char* buffer, int64_t want) const override {
        return file_.ReadFrom(offset, buffer, want);
    }
    std::string Name() const override { return file_.Name(); }

private:
    const CInputFile& file_;
};
}  // namespace

StreamResult StreamRecordBatches(const RayFileLayout& layout, const std::string& path, IProgress* progress,
                                 const RecordBatchConsumer& onBatch, size_t batchRays) {
    CInputFile file;
    if (!file.Open(path)) {
        ShowError(CanNotOpenFileText);
        return StreamResult::Failed;
    }
    return StreamRecordBatches(layout, CFileRecords(file), progress, onBatch, batchRays);
}

StreamResult StreamRecordBatches(const RayFileLayout& layout, const IRecordSource& source, IProgress* progress,
                                 const RecordBatchConsumer& onBatch, size_t batchRays) {
    const CRecordReader reader(layout, source, progress);
    const int64_t total = std::max<int64_t>(layout.rayCount, 0);
    for (int64_t first = 0; first < total;) {
        // The batch size is batchRays (at least 1), capped by the rays left. Example: 2,500,000
        // rays in batches of 1,048,576 give batches of 1,048,576, 1,048,576 and 402,848.
        const size_t count = size_t(std::min<int64_t>(int64_t(std::max<size_t>(batchRays, 1)), total - first));
        const bool goOn = onBatch(reader, first, count);
        // Checked before goOn, so a failed read shows its message even when the consumer also
        // stopped.
        if (reader.Failed()) {
            ShowError(ReadRaysFailedMessage(source.Name()));
            return StreamResult::Failed;
        }
        // Cancelled while the batch waited for its reads: what it measured
        // is not the batch.
        if (!goOn || reader.Stopped()) return StreamResult::Stopped;
        first += int64_t(count);
        if (progress) {
            progress->SetProgress(double(first) / double(total));
            progress->Yield();
            if (progress->Cancelled()) return StreamResult::Stopped;
        }
    }
    return StreamResult::Complete;
}
