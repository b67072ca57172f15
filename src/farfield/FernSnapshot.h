#pragma once
// One state of a far-field document as its undo and redo stacks keep it: the
// photometric record and the solid's vertices, normals and triangles, all
// owned by the snapshot. Triangles address corners by index, so a copy is
// self-contained and outlives the document state it was taken from. It keeps
// whether that state was the one in the file: undoing back to the saved
// state leaves nothing to save.
#include <cstdint>
#include <memory>
#include <vector>

#include "farfield/FernVertex.h"
#include "farfield/PhotometricData.h"

struct FernSnapshot {
    std::vector<FernVertex> vertices;  // gamma rows of nC vertices
    std::vector<FernVertex> normals;   // the same order
    std::unique_ptr<TLdtInfo> info;
    std::vector<FernTriangle> triangles;
    int32_t triangleCount = 0;
    bool saved = true;  // the document's saved flag when the state was taken

    // Frees the four arrays and the record; triangleCount stays.
    void Release() {
        std::vector<FernVertex>().swap(vertices);
        std::vector<FernVertex>().swap(normals);
        std::vector<FernTriangle>().swap(triangles);
        info.reset();
    }
};
