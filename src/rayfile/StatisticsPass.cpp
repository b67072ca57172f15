#include "rayfile/StatisticsPass.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>

#include "rayfile/EightRays.h"
#endif

CStatisticsPass::CStatisticsPass(bool full, FarField* farField, FluxHistogram* histogram, CWorkerPool* pool)
    : full_(full),
      farField_(farField && farField->cells ? farField : nullptr),
      histogram_(full ? histogram : nullptr),
      mapper_(farField_ ? farField_->grid : FarFieldGrid()),
      sliced_(farField_, pool, StartingSums(farField_, histogram_)) {}

TSliceSums CStatisticsPass::StartingSums(const FarField* farField, const FluxHistogram* histogram) {
    TSliceSums start;
    if (farField) start.farFieldFlux = farField->flux;
    if (histogram) start.TakeBins(*histogram);
    return start;
}

namespace {
// The running sums of one block of rays, in locals of their own so that
// they stay in registers: sums carried through memory wait for their own
// stores. One copy of the loop for each kind of pass keeps the tests of the
// kind out of it.
template <bool kFull, bool kFarField>
[[gnu::noinline]] void MeasureBlock(const Ray* rays, size_t first, size_t count, const int32_t* cells,
                                    const CSlicedPass& sliced, bool histogram, int64_t batchFirst, TSliceSums& s,
                                    TFarFieldSink& sink) {
    double flux = s.flux, farFieldFlux = s.farFieldFlux;
    float vector0 = s.fluxVector[0], vector1 = s.fluxVector[1], vector2 = s.fluxVector[2];
    for (size_t k = 0; k < count; ++k) {
        const Ray& ray = rays[k];
        const size_t i = first + k;
        if (!IsFiniteRay(ray)) [[unlikely]] {
            if (s.invalidRays++ == 0) s.firstInvalid = batchFirst + int64_t(i);
            continue;
        }
        flux += ray.flux;
        bool skipped = false;
        if (kFarField) {
            const uint32_t slot = sliced.SlotOf(cells[k]);
            skipped = slot == kNoFarFieldSlot;
            if (!skipped) [[likely]] {
                sink.Put(slot, ray.flux);
                farFieldFlux += ray.flux;
            }
        }
        if (kFull) {
            s.bounds.Add(ray);
            if (histogram) s.AddToBin(HistogramBinIndex(ray.flux), ray.flux);
        } else if (!skipped) {
            vector0 += ray.flux * ray.l;
            vector1 += ray.flux * ray.m;
            vector2 += ray.flux * ray.n;
        }
    }
    s.flux = flux;
    s.farFieldFlux = farFieldFlux;
    s.fluxVector[0] = vector0, s.fluxVector[1] = vector1, s.fluxVector[2] = vector2;
}

#if defined(__x86_64__)
// MeasureBlock<false, true> eight rays at a time: whether each is finite,
// its slot, its far-field entry and its terms of the sums are made side by
// side, and only the sums themselves are added one ray after the other, in
// file order and in the same operations, so that every bit stays the same.
// A term that must not count is -0, which adds nothing to any sum (x + -0 is
// x for every x, +0 and -0 included).
__attribute__((target("avx2"))) void MeasureFarFieldBlockOfEights(const Ray* rays, size_t first, size_t count,
                                                                  const int32_t* cells, const CSlicedPass& sliced,
                                                                  int64_t batchFirst, TSliceSums& s,
                                                                  TFarFieldSink& sink) {
    const uint32_t cellCount = sliced.SlotOf(FarFieldBottomCap);
    double flux = s.flux, farFieldFlux = s.farFieldFlux;
    float vector0 = s.fluxVector[0], vector1 = s.fluxVector[1], vector2 = s.fluxVector[2];
    const __m256 negativeZero = _mm256_set1_ps(-0.0f);
    const __m256i noSlot = _mm256_set1_epi32(-1), capBase = _mm256_set1_epi32(int32_t(cellCount) - 1);
    alignas(32) double fluxTerms[8], farFieldTerms[8];
    alignas(32) float terms0[8], terms1[8], terms2[8];
    // Written through a local, which the compiler keeps in a register.
    TFarFieldEntry* const firstEntry = sink.Next();
    TFarFieldEntry* entry = firstEntry;
    size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        TEightRays eight;
        LoadEightRays(rays + k, eight);
        const __m256 l = eight.l, m = eight.m, n = eight.n, rayFlux = eight.flux, finite = eight.finite;
        // SlotOf: a cell stays, the caps (-1, -2) follow the cells, the rest is nowhere.
        const __m256i cell = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + k));
        const __m256 cap = _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_sub_epi32(capBase, cell)),
                                            _mm256_castsi256_ps(noSlot),
                                            _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(-2), cell)));
        const __m256i slot = _mm256_castps_si256(
            _mm256_blendv_ps(_mm256_castsi256_ps(cell), cap, _mm256_castsi256_ps(cell)));
        const __m256 reaches = _mm256_andnot_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(slot, noSlot)), finite);
        const __m256 fluxTerm = _mm256_blendv_ps(negativeZero, rayFlux, finite);
        const __m256 farFieldTerm = _mm256_blendv_ps(negativeZero, rayFlux, reaches);
        _mm256_store_pd(fluxTerms, _mm256_cvtps_pd(_mm256_castps256_ps128(fluxTerm)));
        _mm256_store_pd(fluxTerms + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(fluxTerm, 1)));
        _mm256_store_pd(farFieldTerms, _mm256_cvtps_pd(_mm256_castps256_ps128(farFieldTerm)));
        _mm256_store_pd(farFieldTerms + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(farFieldTerm, 1)));
        _mm256_store_ps(terms0, _mm256_blendv_ps(negativeZero, _mm256_mul_ps(rayFlux, l), reaches));
        _mm256_store_ps(terms1, _mm256_blendv_ps(negativeZero, _mm256_mul_ps(rayFlux, m), reaches));
        _mm256_store_ps(terms2, _mm256_blendv_ps(negativeZero, _mm256_mul_ps(rayFlux, n), reaches));
        const int reached = _mm256_movemask_ps(reaches);
        if (reached == 0xFF) [[likely]] {
            // The entries of all eight, slot and flux of each in turn.
            const __m256 slots = _mm256_castsi256_ps(slot);
            const __m256 low = _mm256_unpacklo_ps(slots, rayFlux), high = _mm256_unpackhi_ps(slots, rayFlux);
            _mm256_storeu_ps(reinterpret_cast<float*>(entry), _mm256_permute2f128_ps(low, high, 0x20));
            _mm256_storeu_ps(reinterpret_cast<float*>(entry + 4), _mm256_permute2f128_ps(low, high, 0x31));
            entry += 8;
        } else {
            alignas(32) uint32_t slotOf[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(slotOf), slot);
            for (size_t j = 0; j < 8; ++j)
                if (reached & (1 << j)) *entry++ = {slotOf[j], rays[k + j].flux};
            if (const int invalid = ~_mm256_movemask_ps(finite) & 0xFF) {
                if (s.invalidRays == 0)
                    s.firstInvalid = batchFirst + int64_t(first + k) + std::countr_zero(unsigned(invalid));
                s.invalidRays += std::popcount(unsigned(invalid));
            }
        }
        for (size_t j = 0; j < 8; ++j) {
            flux += fluxTerms[j];
            farFieldFlux += farFieldTerms[j];
            vector0 += terms0[j];
            vector1 += terms1[j];
            vector2 += terms2[j];
        }
    }
    sink.Added(size_t(entry - firstEntry));
    s.flux = flux;
    s.farFieldFlux = farFieldFlux;
    s.fluxVector[0] = vector0, s.fluxVector[1] = vector1, s.fluxVector[2] = vector2;
    // The last few the plain way, which goes on from these sums.
    if (k < count)
        MeasureBlock<false, true>(rays + k, first + k, count - k, cells + k, sliced, false, batchFirst, s, sink);
}
#endif
}  // namespace

void CStatisticsPass::Measure(const Ray* rays, const TSegment& segment, TSliceSums& sums, TFarFieldSink& sink) const {
    // A local copy keeps the running sums off the cache lines that
    // neighbouring slices write.
    TSliceSums s = sums;
    // The cells of a block of rays at once, several at a time.
    constexpr size_t kBlock = 512;
    int32_t cells[kBlock];
    const bool farField = sink.Active(), histogram = histogram_ != nullptr;
#if defined(__x86_64__)
    static const bool eightAtATime = __builtin_cpu_supports("avx2");
#endif
    for (size_t block = segment.begin; block < segment.end; block += kBlock) {
        const size_t count = std::min(segment.end, block + kBlock) - block;
        const Ray* blockRays = rays + (block - segment.begin);
        if (farField) mapper_.CellsOf(blockRays, count, cells);
        if (full_ && farField)
            MeasureBlock<true, true>(blockRays, block, count, cells, sliced_, histogram, batchFirst_, s, sink);
        else if (full_)
            MeasureBlock<true, false>(blockRays, block, count, cells, sliced_, histogram, batchFirst_, s, sink);
#if defined(__x86_64__)
        else if (farField && eightAtATime)
            MeasureFarFieldBlockOfEights(blockRays, block, count, cells, sliced_, batchFirst_, s, sink);
#endif
        else if (farField)
            MeasureBlock<false, true>(blockRays, block, count, cells, sliced_, histogram, batchFirst_, s, sink);
        else MeasureBlock<false, false>(blockRays, block, count, cells, sliced_, histogram, batchFirst_, s, sink);
    }
    s.rays += int64_t(segment.end - segment.begin);
    sums = s;
}

void CStatisticsPass::Add(const Ray* rays, size_t count) {
    if (count == 0) return;
    batchFirst_ = sliced_.RaysSeen();
    sliced_.Run(rays, count, [this](const Ray* r, const TSegment& segment, TSliceSums& sums, TFarFieldSink& sink) {
        Measure(r + segment.begin, segment, sums, sink);
    });
    TakeTotals();
}

namespace {
// Buffers of one slice's records, the widest kind included, kept from pass
// to pass: the system clears fresh memory before a pass could use it, which
// costs more than the pass spends on the slices read into it.
constexpr size_t kSliceBufferBytes = CRecordReader::BufferBytes(CSlicedPass::kSliceRays);
std::mutex sliceBuffersMutex;
std::vector<std::unique_ptr<char[]>> sliceBuffers;

std::unique_ptr<char[]> TakeSliceBuffer() {
    {
        std::lock_guard<std::mutex> lock(sliceBuffersMutex);
        if (!sliceBuffers.empty()) {
            std::unique_ptr<char[]> buffer = std::move(sliceBuffers.back());
            sliceBuffers.pop_back();
            return buffer;
        }
    }
    return std::unique_ptr<char[]>(new char[kSliceBufferBytes]);
}

// Kept for as many threads as a pass has at most.
void GiveSliceBuffer(std::unique_ptr<char[]> buffer) {
    std::lock_guard<std::mutex> lock(sliceBuffersMutex);
    if (sliceBuffers.size() < 8) sliceBuffers.push_back(std::move(buffer));
}
}  // namespace

bool CStatisticsPass::AddRead(const CRecordReader& reader, size_t count) {
    if (count == 0) return true;
    batchFirst_ = sliced_.RaysSeen();
    sliced_.Run(
        nullptr, count,
        [&](const Ray*, const TSegment& segment, TSliceSums& sums, TFarFieldSink& sink) {
            // One slice's rays at most, read into a small buffer of the measuring
            // thread's own: the copy out of the page cache lands in its cache,
            // where the measuring finds it.
            std::unique_ptr<char[]> buffer = TakeSliceBuffer();
            const size_t rays = segment.end - segment.begin;
            // A segment that cannot be read adds nothing: the pass fails.
            if (const Ray* read = reader.Read(batchFirst_ + int64_t(segment.begin), rays, buffer.get()))
                Measure(read, segment, sums, sink);
            GiveSliceBuffer(std::move(buffer));
        },
        {}, {}, [&reader] { reader.YieldWhileWaiting(); });
    TakeTotals();
    return !reader.Failed();
}

void CStatisticsPass::TakeTotals() {
    const TSliceSums totals = sliced_.Totals();
    result_.fluxSum = totals.flux;
    result_.rays = totals.rays;
    result_.invalidRays = totals.invalidRays;
    result_.firstInvalid = totals.firstInvalid;
    result_.bounds = totals.bounds;
    for (int k = 0; k < 3; ++k) result_.fluxVector[k] = totals.fluxVector[k];
    if (farField_) farField_->flux = totals.farFieldFlux;
    if (histogram_) totals.GiveBins(*histogram_);
}
