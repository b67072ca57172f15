#pragma once
// Writing a chosen number of the rays of a file, evenly spread or
// consecutive, with their flux rescaled, into a file of any format.
#include <cstdint>
#include <memory>
#include <string>

#include "core/InputFile.h"
#include "rayfile/Ray.h"
#include "rayfile/RayFormat.h"
#include "core/UserInterface.h"

extern const char* const InvalidRayCountText;    // "Please enter a valid target rays count."
extern const char* const InvalidTargetFluxText;  // "Please enter a valid target lightflux."

// A flux a subset can be given: positive and finite, and no more than a
// record's single-precision flux holds (beyond it every ray would be written
// as infinite).
bool IsValidTargetFlux(double flux);
extern const char* const NoFluxToRescaleText;

// Writes `count` rays of the `sourceType` file at `sourcePath`:
// - `start` 0: every (N div count)-th ray of the whole file, from its first
//   ray (N the rays in the file); otherwise `count` consecutive rays from
//   ray number `start` (counted from 1).
// - `equalFlux`: every ray gets targetFlux / count; otherwise every flux is
//   scaled so that the rays written add up to `targetFlux` (the selection
//   is read twice: sum, then write).
// The output goes to `targetPath` made into a `targetType` name
// (MakeOutputName), in that format, with the header of the source
// translated (TranslateHeader) and stating the rays written and their
// flux; Speos records keep their wavelength when the output is Speos.
//
// `totalRays` is the number of rays of a LightTools source as the caller
// counted it (-1: counted here); binary files are counted by their length.
// Returns true when the output is whole. Every refusal is shown through
// the message sink and returns false without touching an existing output:
// a source that cannot be opened or fails its header check, a count outside
// 1 .. rays from `start`, a start beyond the file, a target flux that is
// not a positive number, a selection whose fluxes sum to 0 (nothing to
// rescale), an output that is the source itself. A failure while writing
// (a short write, a read error) removes the partial output.
// `gauge` gets the fraction done of both passes and a yield per chunk.
bool ExportSubset(RayFileType sourceType, const std::string& sourcePath, int64_t count, std::string targetPath,
                  IProgress* gauge, int64_t start, RayFileType targetType, bool equalFlux, double targetFlux,
                  int64_t totalRays = -1);
