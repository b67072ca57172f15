#include "rayfile/RayShuffle.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <optional>
#include <system_error>

#include "core/FileCommit.h"
#include "core/LargeArrays.h"
#include "core/OutputFailure.h"
#include "core/OutputFile.h"
#include "core/WorkerPool.h"
#include "rayfile/RayDetection.h"
#include "rayfile/RayFileTarget.h"

const char* const CanNotReadFileText = "Can not read file ";
const char* const NotEnoughMemoryForText = "Not enough memory to shuffle ";
const char* const CanNotShuffleText = "This file can not be shuffled: ";

namespace {
// How far ahead the loops over random positions ask for the memory they
// will touch; a random read otherwise waits for memory on every record.
constexpr int64_t kPrefetchAhead = 16;

int64_t DrawBelow(Rand15Generator& random, int64_t bound) {
    const int64_t a = random.Next();
    const int64_t b = random.Next();
    return (a * 32768 + b) % bound;
}

// Places of the permutation made between two turns of the event loop
// (some 10 ms worth).
constexpr int64_t kPlacesBetweenYields = int64_t(1) << 20;
// Pieces each output buffer is gathered in, shared among the helpers.
constexpr int64_t kGatherSlices = 16;

// Output records [begin, end) of a buffer: record j is data's record
// perm[j]; `permCount` entries of perm may be read.
template <int R>
void GatherRecords(char* target, const char* data, const uint32_t* perm, int64_t begin, int64_t end,
                   int64_t permCount) {
    for (int64_t j = begin; j < end; ++j) {
        if (j + kPrefetchAhead < permCount) __builtin_prefetch(data + int64_t(perm[j + kPrefetchAhead]) * R);
        std::memcpy(target + j * R, data + int64_t(perm[j]) * R, R);
    }
}
}  // namespace

namespace {
// A permutation made place by place, so that a long one can be made in
// slices with the event loop turning between them. The places still free
// are out[j..n-1]; place j takes one of them. The draws are made ahead, so
// that the place they choose can be fetched before it is needed.
class CPermutationMaker {
public:
    CPermutationMaker(int64_t n, uint32_t* out, Rand15Generator& random) : n_(n), out_(out), random_(random) {
        for (int64_t i = 0; i < n; ++i) out[i] = uint32_t(i);
        const int64_t primed = std::min(n, kPrefetchAhead);
        for (int64_t d = 0; d < primed; ++d) ahead_[d] = d + DrawBelow(random_, n - d);
    }
    // Makes the places before `end`.
    void MakeUpTo(int64_t end) {
        end = std::min(end, n_);
        for (; j_ < end; ++j_) {
            const int64_t k = ahead_[j_ % kPrefetchAhead];
            const int64_t next = j_ + kPrefetchAhead;
            if (next < n_) {
                ahead_[next % kPrefetchAhead] = next + DrawBelow(random_, n_ - next);
                __builtin_prefetch(out_ + ahead_[next % kPrefetchAhead], 1);
            }
            std::swap(out_[j_], out_[k]);
        }
    }
    bool Done() const { return j_ >= n_; }

private:
    int64_t n_;
    uint32_t* out_;
    Rand15Generator& random_;
    int64_t ahead_[kPrefetchAhead] = {};
    int64_t j_ = 0;
};
}  // namespace

void MakeRandomPermutation(int64_t n, uint32_t* out, Rand15Generator& random) {
    CPermutationMaker maker(n, out, random);
    maker.MakeUpTo(n);
}

bool ShuffleBlock::Fill(IByteSource& source, bool speos, int32_t records) {
    Release();
    count = 0;
    records = std::max<int32_t>(records, 0);
    const size_t recordBytes = speos ? sizeof(SpeosRay) : sizeof(Ray);
    char* bytes = nullptr;
    if (speos) {
        speosRays.reset(new (std::nothrow) SpeosRay[size_t(records)]());
        bytes = reinterpret_cast<char*>(speosRays.get());
    } else {
        rays.reset(new (std::nothrow) Ray[size_t(records)]());
        bytes = reinterpret_cast<char*>(rays.get());
    }
    if (!bytes) return false;
    const int64_t got = source.Read(bytes, int64_t(size_t(records) * recordBytes));
    if (got < 0) return false;
    count = int32_t(size_t(got) / recordBytes);
    return true;
}

void CThrottledYield::Yield() {
    if (!progress_ || (++calls_ & 63) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(30)) return;
    last_ = now;
    progress_->Yield();
}

// ---- the blocks of one half -------------------------------------------------

RayBlockPool::RayBlockPool(const std::string& path, const RayFileLayout& layout, const ShuffleSizes& sizes,
                           Rand15Generator& random)
    : path_(path), layout_(layout), sizes_(sizes), random_(random) {
    blockPermutation_.resize(size_t(sizes_.blockRecords));
    MakeRandomPermutation(sizes_.blockRecords, blockPermutation_.data(), random_);
}

bool RayBlockPool::LoadHalf(int parity, IProgress* progress) {
    blocks_.clear();
    shortPermutation_.clear();
    shortCount_ = 0;
    blockIndex_ = slot_ = remaining_ = 0;

    const int64_t n = layout_.rayCount;
    const int64_t b = sizes_.blockRecords;
    const int64_t fileBlocks = (n + b - 1) / b;
    const int64_t halfBlocks = parity == 0 ? (fileBlocks + 1) / 2 : fileBlocks / 2;
    const bool speos = layout_.recordBytes == int32_t(sizeof(SpeosRay));
    CInputFile file;
    if (!file.Open(path_)) {
        ShowError(CanNotReadFileText + path_);
        return false;
    }
    CThrottledYield yields(progress);
    blocks_.resize(size_t(halfBlocks));
    for (int64_t i = 0; i < halfBlocks; ++i) {
        const int64_t fileBlock = 2 * i + parity;
        const int64_t records = std::min(b, n - fileBlock * b);
        ShuffleBlock& block = blocks_[size_t(i)];
        if (!file.Seek(layout_.dataOffset + fileBlock * b * layout_.recordBytes) ||
            !block.Fill(file, speos, int32_t(records)) || block.count != records) {
            const bool noMemory = !block.rays && !block.speosRays;
            ShowError((noMemory ? NotEnoughMemoryForText : CanNotReadFileText) + path_);
            blocks_.clear();
            remaining_ = 0;
            return false;
        }
        remaining_ += records;
        if (records < b) {
            shortCount_ = int32_t(records);
            shortPermutation_.resize(size_t(records));
            MakeRandomPermutation(records, shortPermutation_.data(), random_);
        }
        yields.Yield();
    }
    return true;
}

bool RayBlockPool::NextRecord(char* out) {
    if (remaining_ <= 0 || blocks_.empty()) return false;
    if (blockIndex_ == int64_t(blocks_.size())) {
        blockIndex_ = 0;
        ++slot_;
    }
    // Every record came out by the last sweep; a further one would read
    // past the permutations.
    if (slot_ >= sizes_.blockRecords) {
        remaining_ = 0;
        return false;
    }
    const int64_t b = blockIndex_++;
    int64_t pick;
    if (b == int64_t(blocks_.size()) - 1 && shortCount_ != 0) {
        if (slot_ >= shortCount_) return false;
        pick = shortPermutation_[size_t(slot_)];
    } else {
        pick = blockPermutation_[size_t(slot_)];
    }
    // A sweep takes one record from each block in turn, each far from the
    // last: the record a few picks ahead is asked for now.
    const int64_t ahead = b + kPrefetchAhead;
    if (ahead < int64_t(blocks_.size()) && blocks_[size_t(ahead)].count == sizes_.blockRecords)
        __builtin_prefetch(blocks_[size_t(ahead)].Bytes() + blockPermutation_[size_t(slot_)] * layout_.recordBytes);
    const ShuffleBlock& block = blocks_[size_t(b)];
    if (pick >= block.count) return false;
    const char* record = block.Bytes() + pick * layout_.recordBytes;
    if (layout_.recordBytes == 28) std::memcpy(out, record, 28);
    else std::memcpy(out, record, size_t(layout_.recordBytes));
    --remaining_;
    return true;
}

// ---- the engine -----------------------------------------------------------------

// The output under its temporary name; one message on the first failure.
class RayShuffler::COutput {
public:
    explicit COutput(const std::string& path) : commit_(path) {}
    bool Create() {
        std::string reason;
        if (CreateAndOpen(commit_, file_, &reason)) return true;
        ShowError(WithReason(CanNotCreateFileText + commit_.Path(), reason));
        return false;
    }
    bool Write(const char* bytes, int64_t count) { return file_.Write(bytes, count) || Fail(file_.Reason()); }
    bool Commit() {
        std::string reason;
        return CloseAndCommit(commit_, file_, &reason) || Fail(reason);
    }

private:
    bool Fail(const std::string& reason) {
        if (!reported_) ShowError(WithReason(CanNotWriteFileText + commit_.Path(), reason));
        reported_ = true;
        return false;
    }
    CFileCommit commit_;  // dropped after the file closes
    COutputFile file_;
    bool reported_ = false;
};

void RayShuffler::SetFiles(const std::string& input, const std::string& output) {
    if (running_) return;
    input_ = input;
    output_ = output;
    written_ = 0;
    phase_ = Idle;
    type_ = DetectRayFileType(input);
}

void RayShuffler::Refresh() {
    if (!progress_) return;
    progress_->SetProgress(count_ > 0 ? double(written_) / double(count_) : 0.0);
    progress_->Yield();
}

void RayShuffler::SetPhase(Phase phase) { phase_ = phase; }

bool RayShuffler::Run(uint32_t seed, IProgress* progress) {
    if (running_) return false;
    running_ = true;
    progress_ = progress;
    written_ = 0;
    count_ = 0;
    struct End {
        RayShuffler& self;
        ~End() {
            self.phase_ = Idle;
            self.Refresh();
            self.running_ = false;
            self.progress_ = nullptr;
        }
    } end{*this};

    const RayFormatTraits* traits = FindRayFormat(type_);
    if (!traits || traits->recordBytes == 0) {
        ShowError((type_ == RayFileUnknown && !FileExists(input_) ? CanNotReadFileText : CanNotShuffleText) + input_);
        return false;
    }
    RayFileLayout layout;
    if (!ReadRayFileLayout(input_, type_, layout, true)) return false;
    if (IsSameFile(input_, output_)) {
        ShowError(WriteOntoSourceText + output_);
        return false;
    }
    count_ = layout.rayCount;
    recordBytes_ = layout.recordBytes;

    // The header as the file has it, byte for byte.
    std::vector<char> header(size_t(layout.dataOffset));
    {
        CInputFile in(input_);
        if (!in.IsOpen() || in.Read(header.data(), layout.dataOffset) != layout.dataOffset) {
            ShowError(CanNotReadFileText + input_);
            return false;
        }
    }
    COutput out(output_);
    if (!out.Create() || !out.Write(header.data(), layout.dataOffset)) return false;
    Rand15Generator random(seed);
    const bool ok = count_ <= sizes_.memoryLimit ? RunInMemory(layout, out, random) : RunInHalves(layout, out, random);
    return ok && out.Commit();
}

bool RayShuffler::RunInMemory(const RayFileLayout& layout, COutput& out, Rand15Generator& random) {
    const int64_t n = count_;
    const int64_t r = layout.recordBytes;
    const int64_t bufferRecords = std::max<int64_t>(1, sizes_.bufferRecords);

    SetPhase(GeneratingTable);
    Refresh();
    // Two output buffers: one is written while the next is gathered.
    std::unique_ptr<uint32_t[]> perm = TryAllocate<uint32_t>(n);
    std::unique_ptr<char[]> data = perm ? TryAllocate<char>(n * r) : nullptr;
    std::unique_ptr<char[]> buffers[2];
    for (auto& buffer : buffers)
        if (data) buffer = TryAllocate<char>(bufferRecords * r);
    if (!buffers[1]) {
        ShowError(NotEnoughMemoryForText + input_);
        return false;
    }
    // Without helper threads every step below still runs, on this thread.
    std::optional<CWorkerPool> pool;
    try {
        pool.emplace(n >= sizes_.raysWorthHelpers ? CWorkerPool::DefaultHelpers() : 0);
    } catch (const std::system_error&) {
        pool.emplace(0);
    }

    // The records are read in pieces by the helpers while this thread makes
    // the permutation; each piece through a file of its own, so that the
    // reads need no common position.
    const int64_t pieces = (n + bufferRecords - 1) / bufferRecords;
    std::atomic<bool> readFailed{false};
    pool->RunBeside(
        size_t(pieces),
        [&](size_t piece) {
            const int64_t first = int64_t(piece) * bufferRecords;
            const int64_t bytes = std::min(bufferRecords, n - first) * r;
            CInputFile in(input_);
            // Exactly the N records counted: stray bytes after them stay
            // behind, and a read that brings less than asked ends the run.
            if (readFailed.load(std::memory_order_relaxed) ||
                !in.ReadAt(layout.dataOffset + first * r, data.get() + first * r, bytes))
                readFailed.store(true, std::memory_order_relaxed);
        },
        [&] {
            CPermutationMaker maker(n, perm.get(), random);
            for (int64_t end = kPlacesBetweenYields; !maker.Done(); end += kPlacesBetweenYields) {
                maker.MakeUpTo(end);
                if (progress_) progress_->Yield();
            }
            SetPhase(ReadingData);
            Refresh();
        });
    if (readFailed) {
        ShowError(CanNotReadFileText + input_);
        return false;
    }

    SetPhase(ShufflingData);
    // Output record j is input record perm[j]. Each buffer's records are
    // gathered by the helpers while this thread writes the buffer before it.
    const int64_t outputs = (n + bufferRecords - 1) / bufferRecords;
    const int64_t slices = std::max<int64_t>(1, std::min<int64_t>(kGatherSlices, bufferRecords / 1024));
    bool writeFailed = false;
    const auto writeBuffer = [&](int64_t index) {
        const int64_t records = std::min(bufferRecords, n - index * bufferRecords);
        if (!out.Write(buffers[index % 2].get(), records * r)) {
            writeFailed = true;
            return;
        }
        written_ += records;
        Refresh();
    };
    for (int64_t index = 0; index <= outputs && !writeFailed; ++index) {
        const int64_t first = index * bufferRecords;
        const int64_t records = index < outputs ? std::min(bufferRecords, n - first) : 0;
        char* target = buffers[index % 2].get();
        pool->RunBeside(
            index < outputs ? size_t(slices) : 0,
            [&](size_t slice) {
                const int64_t begin = records * int64_t(slice) / slices;
                const int64_t end = records * int64_t(slice + 1) / slices;
                if (r == 28) GatherRecords<28>(target, data.get(), perm.get() + first, begin, end, n - first);
                else GatherRecords<32>(target, data.get(), perm.get() + first, begin, end, n - first);
            },
            [&] {
                if (index > 0) writeBuffer(index - 1);
            });
    }
    return !writeFailed;
}

bool RayShuffler::RunInHalves(const RayFileLayout& layout, COutput& out, Rand15Generator& random) {
    const int64_t batch = std::max<int32_t>(1, sizes_.batchRecords);
    std::vector<uint32_t> scatter;
    SetPhase(GeneratingTable);
    Refresh();
    try {
        scatter.resize(size_t(batch));
    } catch (const std::bad_alloc&) {
        ShowError(NotEnoughMemoryForText + input_);
        return false;
    }
    MakeRandomPermutation(batch, scatter.data(), random);
    RayBlockPool pool(input_, layout, sizes_, random);

    SetPhase(ReadingData);
    Refresh();
    if (!pool.LoadEvenBlocks(progress_)) return false;
    SetPhase(ShufflingData);
    if (!ShuffleHalf(pool, out, scatter, random)) return false;

    SetPhase(ReadingData);
    Refresh();
    if (!pool.LoadOddBlocks(progress_)) return false;
    SetPhase(ShufflingData);
    return ShuffleHalf(pool, out, scatter, random);
}

bool RayShuffler::ShuffleHalf(RayBlockPool& pool, COutput& out, const std::vector<uint32_t>& scatter,
                              Rand15Generator& random) {
    const int64_t r = recordBytes_;
    const int64_t batch = int64_t(scatter.size());
    // Whole batches fill the output buffer.
    const int64_t bufferRecords = std::max<int64_t>(1, sizes_.bufferRecords / batch) * batch;
    std::vector<char> staging, buffer;
    try {
        staging.resize(size_t(batch * r));
        buffer.resize(size_t(bufferRecords * r));
    } catch (const std::bad_alloc&) {
        ShowError(NotEnoughMemoryForText + input_);
        return false;
    }
    const auto flush = [&](const char* bytes, int64_t records) {
        if (!out.Write(bytes, records * r)) return false;
        written_ += records;
        Refresh();
        return true;
    };
    CThrottledYield yields(progress_);
    int64_t filled = 0, staged = 0;
    while (pool.RaysRemaining() > 0) {
        if (pool.NextRecord(staging.data() + staged * r)) ++staged;
        if (staged == batch) {
            for (int64_t a = 0; a < batch; ++a)
                std::memcpy(buffer.data() + (filled + scatter[size_t(a)]) * r, staging.data() + a * r, size_t(r));
            filled += batch;
            staged = 0;
        }
        if (filled == bufferRecords) {
            if (!flush(buffer.data(), filled)) return false;
            filled = 0;
        }
        yields.Yield();
    }
    if (filled > 0 && !flush(buffer.data(), filled)) return false;
    if (staged > 0) {
        std::vector<uint32_t> tailPermutation(static_cast<size_t>(staged));
        MakeRandomPermutation(staged, tailPermutation.data(), random);
        for (int64_t a = 0; a < staged; ++a)
            std::memcpy(buffer.data() + int64_t(tailPermutation[size_t(a)]) * r, staging.data() + a * r, size_t(r));
        if (!flush(buffer.data(), staged)) return false;
    }
    return true;
}
