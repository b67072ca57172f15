#pragma once
// The one pass over the rays of a ray file of any of the six formats. Every
// statistics, display, filter, export and raytrace pass goes through it, so
// that all of them see the same rays.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "rayfile/ChunkReader.h"
#include "rayfile/RayFormat.h"

// Gets the rays in file order: `firstIndex` is the index of rays[0] in the
// file. Returns false to stop the pass.
using RayBatchConsumer = std::function<bool(const Ray* rays, size_t count, int64_t firstIndex)>;

// Streams the rays of a file whose layout ReadRayFileLayout filled, on a
// reader thread through StreamChunks: binary records are decoded (Speos
// records lose their wavelength), LightTools lines are parsed with lines cut
// at chunk ends joined. Progress gets the fraction of the data read and one
// Yield per chunk. Starts at ray `firstRay` (0: the first).
// Returns Complete when the data was read to its end (or to the LightTools
// end marker), Stopped when the consumer stopped it, Failed when the file
// could not be opened ("Can not open file ") or a read failed (reported by
// the reader).
StreamResult StreamRayFile(const RayFileLayout& layout, const std::string& path, IProgress* progress,
                           const RayBatchConsumer& onRays, int64_t firstRay = 0);

// The same over a source that already stands at the first byte to decode
// (record `firstIndex`, or the start of a LightTools line), holding
// `totalBytes` more bytes. For tests and fuzzing; no message on failure.
StreamResult StreamRaySource(const RayFileLayout& layout, IByteSource& source, int64_t totalBytes,
                             IProgress* progress, const RayBatchConsumer& onRays, int64_t firstIndex = 0);
