#pragma once
// The statistics of a stream of rays, batch by batch, spread over a worker
// pool. The sums are cut into slices of the file as SlicedPass.h tells, so
// the results are the same on every run, for every number of threads and
// every cut into batches; they may differ from a plain loop over the rays
// in the last bits of the sums only.
#include <cstdint>

#include "rayfile/RayStatistics.h"
#include "rayfile/RayStream.h"
#include "rayfile/SlicedPass.h"
#include "core/WorkerPool.h"

struct RayStatistics {
    double fluxSum = 0;
    int64_t rays = 0;  // every record; the sums hold only the finite ones
    int64_t invalidRays = 0;
    int64_t firstInvalid = -1;  // file index of the first record that is not finite
    RayBounds bounds;
    // Flux-weighted sum of the directions, summed in float; rays the far
    // field skips (non-finite direction or flux) are left out.
    float fluxVector[3] = {0, 0, 0};
};

class CStatisticsPass {
public:
    // full: bounds and `histogram` (may be null) are gathered; otherwise the
    // flux vector. The flux sum and `farField` (gathered into, not cleared;
    // may be null) always are. `pool` may be null: all on the caller.
    CStatisticsPass(bool full, FarField* farField, FluxHistogram* histogram, CWorkerPool* pool);

    // The next rays of the file, in file order.
    void Add(const Ray* rays, size_t count);
    // The same for the next `count` rays of the file, which the measuring
    // threads read themselves through `reader` (the pass has seen every ray
    // before them). False when a read failed: the results are then wrong.
    bool AddRead(const CRecordReader& reader, size_t count);
    const RayStatistics& Result() const { return result_; }

private:
    void Measure(const Ray* rays, const TSegment& segment, TSliceSums& sums, TFarFieldSink& sink) const;
    void TakeTotals();
    static TSliceSums StartingSums(const FarField* farField, const FluxHistogram* histogram);

    bool full_;
    FarField* farField_;
    FluxHistogram* histogram_;
    CFarFieldMapper mapper_;
    CSlicedPass sliced_;
    int64_t batchFirst_ = 0;  // file index of the batch being measured
    RayStatistics result_;
};
