#pragma once
// Making a far field symmetric: mirroring one half of the table across a
// cutting plane (the plane through the z axis holding the C-planes s and
// s + 180), averaging the mirrored plane pairs, averaging every gamma row
// over all planes, and finding the plane about which the table is most
// nearly symmetric. These work on the table alone; the document's edits
// (snapshot, mesh, flux) are built on them.
#include <cstdint>
#include <vector>

class TBaseInfo;

// Two C-planes mirrored across the cutting plane: `down` = s - k and
// `up` = s + k, both modulo the plane count.
struct MirrorPair {
    int32_t down = 0, up = 0;
};

// The pairs for k = 1, 2, ... until the two indices meet: for an even plane
// count the planes s and s + Mc / 2 lie on the cutting plane and appear in
// no pair; the first pair is always listed. Empty for no planes or a
// cutting plane outside 0 .. planeCount - 1.
std::vector<MirrorPair> MirrorPlanePairs(int32_t planeCount, int32_t cuttingPlane);

// Copies whole planes across the cutting plane: with `fromDown` each plane
// s - k onto s + k (the half of decreasing C angles is kept), otherwise
// s + k onto s - k. Nothing for a cutting plane outside the grid.
void MirrorPlanes(TBaseInfo& info, int32_t cuttingPlane, bool fromDown);
// Each mirrored pair of values becomes their mean (in double, stored as
// float32).
void SymmetrizePlanes(TBaseInfo& info, int32_t cuttingPlane);
// Every gamma row becomes its mean over all planes, summed in float32 in
// plane order.
void AverageGammaRows(TBaseInfo& info);
// The plane p in 0 .. Mc / 2 - 1 whose mirrored pairs differ least (sum of
// the cubed absolute differences); on equal sums the lower index. -1 when
// the table has fewer than two planes.
int32_t FindSymmetryPlaneIndex(const TBaseInfo& info);
