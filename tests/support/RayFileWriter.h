#pragma once
// Complete ray files of every format for tests that open files as a user
// would, written through the program's own writers.
#include <cstdint>
#include <string>
#include <vector>

#include "rayfile/Ray.h"
#include "rayfile/RayFormat.h"

// Writes `rays` as a file of `type` with the count and the flux in its
// header: the sum of the rays' flux, or `headerFlux` when it is given (a
// file whose header disagrees with its rays). False when a write failed.
bool WriteTestRayFile(RayFileType type, const std::string& path, const std::vector<Ray>& rays, double headerFlux = -1);

// `count` rays starting around the origin in a cone about +z, with flux
// spread over a few decades; the same rays for the same seed.
std::vector<Ray> SpreadRays(int count, uint32_t seed = 1);
