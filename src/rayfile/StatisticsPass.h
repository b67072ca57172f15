#pragma once
// The statistics of a stream of rays, batch by batch. Each batch is measured
// in slices on a worker pool (the far-field cell and the histogram bin of
// every ray: the costly part) while the calling thread merges the measured
// slices ray by ray in file order, so that every sum sees its terms in the
// same order whatever the number of threads: results are identical on every
// run and equal to a plain loop over the rays.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "rayfile/RayStatistics.h"
#include "rayfile/WorkerPool.h"

struct RayStatistics {
    double fluxSum = 0;
    int64_t rays = 0;
    RayBounds bounds;
    // Flux-weighted sum of the directions, summed in float as the rays come;
    // rays the far field skips (non-finite direction or flux) are left out.
    float fluxVector[3] = {0, 0, 0};
};

class CStatisticsPass {
public:
    // full: bounds and `histogram` (may be null) are gathered; otherwise the
    // flux vector. The flux sum and `farField` (gathered into, not cleared;
    // may be null) always are. `pool` may be null: all on the caller.
    CStatisticsPass(bool full, FarField* farField, FluxHistogram* histogram, CWorkerPool* pool);

    void Add(const Ray* rays, size_t count);
    const RayStatistics& Result() const { return result_; }

private:
    struct Slice {
        size_t begin = 0, end = 0;
        RayBounds bounds;
        std::atomic<bool> measured{false};
    };
    void Measure(const Ray* rays, Slice& slice);
    void Merge(const Ray* rays, const Slice& slice);

    bool full_;
    FarField* farField_;
    FluxHistogram* histogram_;
    CWorkerPool* pool_;
    CFarFieldMapper mapper_;
    RayStatistics result_;
    std::vector<int32_t> targets_;
    std::vector<int8_t> bins_;
    std::unique_ptr<Slice[]> slices_;
    size_t sliceCapacity_ = 0;
};
