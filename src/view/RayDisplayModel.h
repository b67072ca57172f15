#pragma once
// How the view shows a ray document: the draw mode, the viewport and the
// filter page being edited. Plain data that the data set keeps beside its
// document and view/gl/RayDisplayGl.h draws with; the document itself holds
// only its rays, statistics and history.
#include <cstdint>

struct RayDisplayModel {
    int32_t displayMode = 1;  // 1 rays as lines, 2 points, 4 coloured points
    int32_t viewportWidth = 0, viewportHeight = 0;
    // The filter panel's page on show: its handles or outlines are drawn.
    bool positionPageActive = false, directionPageActive = false, intensityPageActive = false,
         planePageActive = false;

    // Bits 1 position, 2 direction, 4 intensity, 8 plane.
    void SetFilterPage(int pageBits) {
        positionPageActive = (pageBits & 1) != 0;
        directionPageActive = (pageBits & 2) != 0;
        intensityPageActive = (pageBits & 4) != 0;
        planePageActive = (pageBits & 8) != 0;
    }
};
