#include "geometry/Vector.h"

#include <cstdint>
#include <new>

Vector3f* NewVec3fArray(std::size_t count) {
    // Checked here: an overflowing array size throws even from nothrow new.
    if (count == 0 || count > SIZE_MAX / sizeof(Vector3f)) return nullptr;
    return new (std::nothrow) Vector3f[count]();
}

void DeleteVec3fArray(Vector3f* array) { delete[] array; }
