#pragma once
// Writing a copy of a ray file of fixed-size records whose records stand in
// a random order: the same header byte for byte, the same records, a new
// sequence. Tools that sample the first N rays of a file rely on it.
//
// Up to `memoryLimit` rays the whole file is read and written in the order
// of one random permutation (output record j is input record perm[j]).
// Above it the file is cut into blocks; the even-numbered blocks are
// shuffled among themselves and written, then the odd-numbered ones, so
// that only about half of the file is in memory at a time. A ray never
// moves from one half to the other.
//
// Runs on the calling (GUI) thread and yields through IProgress.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rayfile/ChunkReader.h"
#include "core/InputFile.h"
#include "rayfile/Ray.h"
#include "rayfile/RayFormat.h"
#include "core/UserInterface.h"

// The sizes the engine works in, in records; tests lower them.
struct ShuffleSizes {
    int64_t memoryLimit = 30'000'000;    // rays shuffled in memory at most
    int64_t bufferRecords = 290'000;     // one read or write; a multiple of batchRecords
    int32_t blockRecords = 5'000;        // block of the two-half path
    int32_t batchRecords = 10'000;       // scatter batch of the two-half path
    int64_t raysWorthHelpers = 1 << 16;  // from here on helper threads read and gather
};

// Texts of the shuffle's failures; the file's path follows each.
extern const char* const CanNotReadFileText;      // "Can not read file "
extern const char* const NotEnoughMemoryForText;  // "Not enough memory to shuffle "
extern const char* const CanNotShuffleText;       // a file that is not of fixed-size records

// Fills out[0..n-1] with a random permutation of 0..n-1: each place takes
// r mod remaining of the places left, r made of two 15-bit draws.
void MakeRandomPermutation(int64_t n, uint32_t* out, Rand15Generator& random);

// Rays read by the randomizer for one block: at most ShuffleBlockRecords
// records of a file, as Ray, or as SpeosRay for a Speos file.
struct ShuffleBlock {
    static constexpr int32_t ShuffleBlockRecords = 5000;

    std::unique_ptr<Ray[]> rays;            // every format but Speos; null otherwise
    std::unique_ptr<SpeosRay[]> speosRays;  // Speos files; null otherwise
    int32_t count = 0;                      // whole records read

    // Releases the records; `count` keeps its value.
    void Release() {
        rays.reset();
        speosRays.reset();
    }
    // One read of up to `records` whole records from where `source` stands
    // into a fresh zero-filled array of that many (SpeosRay when `speos`).
    // False when the array cannot be had or the read failed.
    bool Fill(IByteSource& source, bool speos, int32_t records = ShuffleBlockRecords);
    const char* Bytes() const {
        return rays ? reinterpret_cast<const char*>(rays.get()) : reinterpret_cast<const char*>(speosRays.get());
    }
};

// Yields to the event loop at most every few milliseconds, however often
// it is asked: a loop over single records asks once per record.
class CThrottledYield {
public:
    explicit CThrottledYield(IProgress* progress) : progress_(progress) {}
    void Yield();

private:
    IProgress* progress_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    uint32_t calls_ = 0;
};

// The blocks of one half of a file in the two-half path, and the picks that
// take their records out in a random order.
class RayBlockPool {
public:
    // `layout` is the file's as ReadRayFileLayout read it; the block
    // permutation is made here and kept for both halves.
    RayBlockPool(const std::string& path, const RayFileLayout& layout, const ShuffleSizes& sizes,
                 Rand15Generator& random);

    // Loads the even-numbered (first, third, ...) or odd-numbered blocks,
    // releasing those of the previous half. False, with the file's message
    // shown, when the file cannot be opened or read or memory runs out.
    bool LoadEvenBlocks(IProgress* progress) { return LoadHalf(0, progress); }
    bool LoadOddBlocks(IProgress* progress) { return LoadHalf(1, progress); }

    // One pick: true and the record (recordBytes of it) copied to `out` when
    // the pick lands on a loaded record. Every record of the half comes out
    // exactly once over the sweeps; false once none is left.
    bool NextRecord(char* out);
    int64_t RaysRemaining() const { return remaining_; }
    int32_t BlockCount() const { return int32_t(blocks_.size()); }

private:
    bool LoadHalf(int parity, IProgress* progress);

    std::string path_;
    RayFileLayout layout_;
    ShuffleSizes sizes_;
    Rand15Generator& random_;
    std::vector<uint32_t> blockPermutation_;
    std::vector<uint32_t> shortPermutation_;
    std::vector<ShuffleBlock> blocks_;
    int32_t shortCount_ = 0;
    int64_t blockIndex_ = 0;
    int64_t slot_ = 0;
    int64_t remaining_ = 0;
};

class RayShuffler {
public:
    enum Phase { Idle = 0, GeneratingTable = 1, ReadingData = 2, ShufflingData = 4 };

    explicit RayShuffler(ShuffleSizes sizes = {}) : sizes_(sizes) {}

    // Stores both paths, clears the counters and detects the input's type.
    void SetFiles(const std::string& input, const std::string& output);
    // Performs the whole shuffle with a generator seeded once with `seed`.
    // `progress` gets the fraction written and a yield at every refresh
    // point (a phase begins, records were written, the end) and throttled
    // yields in between; the phase and counters are readable meanwhile.
    // True when the output is whole. Every failure (the input missing or
    // not of fixed records, a read, a write, memory) shows one message
    // naming the file and leaves no output (an existing one untouched).
    // False without a message when a run is in progress.
    bool Run(uint32_t seed, IProgress* progress);

    int GetPhase() const { return phase_; }
    int64_t RaysWritten() const { return written_; }
    int64_t RayCount() const { return count_; }
    RayFileType Type() const { return type_; }
    bool Running() const { return running_; }
    const std::string& InputPath() const { return input_; }
    const std::string& OutputPath() const { return output_; }

private:
    class COutput;
    bool RunInMemory(const RayFileLayout& layout, COutput& out, Rand15Generator& random);
    bool RunInHalves(const RayFileLayout& layout, COutput& out, Rand15Generator& random);
    bool ShuffleHalf(RayBlockPool& pool, COutput& out, const std::vector<uint32_t>& scatter, Rand15Generator& random);
    void Refresh();
    void SetPhase(Phase phase);

    ShuffleSizes sizes_;
    std::string input_;
    std::string output_;
    RayFileType type_ = RayFileUnknown;
    int phase_ = Idle;
    int64_t written_ = 0;
    int64_t count_ = 0;
    int64_t recordBytes_ = 0;
    bool running_ = false;
    IProgress* progress_ = nullptr;
};
