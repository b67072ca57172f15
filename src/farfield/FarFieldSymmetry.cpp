/*
 * Mirrors, symmetrizes and averages the C-plane table of a TBaseInfo and searches it for its best
 * symmetry plane. Every edit walks the index pairs (s - k, s + k) that MirrorPlanePairs lists
 * around a cutting plane. Intensities lie plane by plane, Ng values each, and HasTable stops every
 * edit on a table smaller than Mc x Ng.
 */
#include "farfield/FarFieldSymmetry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "farfield/PhotometricData.h"

namespace {
bool HasTable(const TBaseInfo& info) {
    return info.Mc > 0 && info.Ng > 0 && info.intensities.size() >= size_t(info.Mc) * size_t(info.Ng);
}
float* Plane(TBaseInfo& info, int32_t plane) { return info.intensities.data() + size_t(plane) * size_t(info.Ng); }
}  // namespace

std::vector<MirrorPair> MirrorPlanePairs(int32_t planeCount, int32_t cuttingPlane) {
    std::vector<MirrorPair> pairs;
    if (planeCount <= 0 || cuttingPlane < 0 || cuttingPlane >= planeCount) return pairs;
    // With Mc 4 and s 0: down 3, up 1 is pushed, then both become 2 and the loop stops, giving
    // only {3, 1}; planes 0 and 2 lie on the cutting plane.
    int32_t down = cuttingPlane - 1 < 0 ? planeCount - 1 : cuttingPlane - 1;
    int32_t up = (cuttingPlane + 1) % planeCount;
    // An odd count never has the two meet half-way: they pass each other and
    // meet at the cutting plane, every pair then listed twice (harmless for
    // copies and means, a uniform factor for the costs).
    do {
        pairs.push_back({down, up});
        down = down - 1 < 0 ? planeCount - 1 : down - 1;
        up = (up + 1) % planeCount;
    } while (down != up);
    return pairs;
}

void MirrorPlanes(TBaseInfo& info, int32_t cuttingPlane, bool fromDown) {
    if (!HasTable(info)) return;
    const size_t ng = size_t(info.Ng);
    for (const MirrorPair& pair : MirrorPlanePairs(info.Mc, cuttingPlane)) {
        const float* source = Plane(info, fromDown ? pair.down : pair.up);
        float* target = Plane(info, fromDown ? pair.up : pair.down);
        // The first pair is pushed before any check, so with Mc 2 (or 1) it names one plane twice;
        // the guard skips copying a plane onto itself.
        if (source != target) std::copy(source, source + ng, target);
    }
}

void SymmetrizePlanes(TBaseInfo& info, int32_t cuttingPlane) {
    if (!HasTable(info)) return;
    for (const MirrorPair& pair : MirrorPlanePairs(info.Mc, cuttingPlane)) {
        float* down = Plane(info, pair.down);
        float* up = Plane(info, pair.up);
        for (int32_t g = 0; g < info.Ng; ++g) {
            // On an odd count the second visit of a pair averages two values already equal and
            // leaves them as they are.
            down[g] = float(0.5 * (double(up[g]) + down[g]));
            up[g] = down[g];
        }
    }
}

void AverageGammaRows(TBaseInfo& info) {
    if (!HasTable(info)) return;
    const float planes = float(info.Mc);
    for (int32_t g = 0; g < info.Ng; ++g) {
        float sum = 0;
        for (int32_t c = 0; c < info.Mc; ++c) sum = float(double(sum) + Plane(info, c)[g]);
        const float mean = float(double(sum) / planes);
        for (int32_t c = 0; c < info.Mc; ++c) Plane(info, c)[g] = mean;
    }
}

int32_t FindSymmetryPlaneIndex(const TBaseInfo& info) {
    if (!HasTable(info) || info.Mc < 2) return -1;
    double best = std::numeric_limits<double>::max();
    int32_t bestPlane = -1;
    // Only p below Mc / 2 is tried, since for an even count the cutting planes p and p + Mc / 2
    // hold the same plane pairs.
    for (int32_t p = 0; p < info.Mc / 2; ++p) {
        double cost = 0;
        for (const MirrorPair& pair : MirrorPlanePairs(info.Mc, p))
            for (int32_t g = 0; g < info.Ng; ++g) {
                const float difference = info.Intensity(pair.up, g) - info.Intensity(pair.down, g);
                // Cubing makes one large difference cost more than several small ones adding up to
                // the same sum.
                cost += std::pow(std::fabs(double(difference)), 3.0);
            }
        // The strict comparison keeps the lower index on equal costs; if every cost is NaN, no
        // plane wins and -1 is returned.
        if (best > cost) {
            best = cost;
            bestPlane = p;
        }
    }
    return bestPlane;
}
