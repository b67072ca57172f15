#pragma once
// Feature-preserving smoothing of the photometric solid, in stages over the
// smoothing mesh: the face normals are filtered (each becomes a weighted
// mean of its own and of the neighbours within the threshold angle), the
// vertices are moved to fit the filtered normals, the pole rows are
// collapsed to their means, and after resampling every gamma row is scaled
// towards the flux it had before. `vertices` is always the solid's array
// the mesh was built on (width x height, row by row).
#include <cstdint>
#include <vector>

#include "farfield/FernVertex.h"

class LDTFile;
class TBaseInfo;
struct SmoothMesh;

// The smoothing of the document's solid on `mesh` (built on that solid):
// normal filter, vertex fit, poles, resampling and the row rescale towards
// the flux each row had when it began; the mesh is marked smoothed.
void SmoothSolid(SmoothMesh& mesh, LDTFile& document);

// mesh.normalIterations passes of the normal filter at mesh.threshold; all
// faces of a pass read the previous pass's normals.
void FilterFaceNormals(SmoothMesh& mesh);
// mesh.vertexIterations passes that move every node with faces towards the
// planes of its faces (filtered normal through the centroid); the
// centroids follow after each pass, the normals stay.
void FitVerticesToNormals(SmoothMesh& mesh, FernVertex* vertices);
// Every vertex of the first row becomes the mean of that row, with the
// colour of its first vertex; the last row likewise.
void CollapsePoleRows(FernVertex* vertices, int32_t width, int32_t height);
// The flux of every gamma row of the table, computed from its values (the
// record's own row flux table is only as fresh as its last total).
std::vector<float> TableRowFluxes(const TBaseInfo& info);
// Scales every vertex of row r by (reference[r] / flux of row r in
// `current`)^(1/3). A row whose reference or current flux is 0, negative
// or not finite is left as it is: no vertex becomes infinite or NaN.
void RescaleRowsTowardsFlux(FernVertex* vertices, int32_t width, int32_t height, const std::vector<float>& reference,
                            const TBaseInfo& current);
