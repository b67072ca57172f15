#pragma once
// The photometric solid as a VRML 2.0 scene: a viewpoint, three labelled
// axes and the solid as one IndexedFaceSet coloured per vertex. Pure text;
// the export writes it to a file.
#include <cstdint>
#include <string>
#include <vector>

#include "farfield/FernVertex.h"

// The scene text. `sceneExtent` E sets the size unit s = E / 2.25 (float) of
// the viewpoint, labels and axes; `cornerIndices` holds three vertex indices
// per triangle (an index beyond the vertices is written as it is: the caller
// hands a sound mesh). The document's z points the other way from the
// file's third axis: z is written negated. Numbers never depend on the
// locale. `year` goes into the comment line.
std::string BuildVrmlScene(const std::vector<FernVertex>& vertices, const std::vector<uint32_t>& cornerIndices,
                           float sceneExtent, int year);
