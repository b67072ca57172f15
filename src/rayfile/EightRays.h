#pragma once
// Eight consecutive ray records as eight lanes of each field, for the passes
// that measure eight rays at once. AVX2: the caller checks the processor.
#if defined(__x86_64__)
#include <immintrin.h>

#include <cstddef>

#include "rayfile/Ray.h"

struct TEightRays {
    __m256 x, y, z, l, m, n, flux;
    // All bits set in the lanes of the records whose seven fields are finite.
    __m256 finite;
};

__attribute__((target("avx2"), always_inline)) inline void LoadEightRays(const Ray* rays, TEightRays& out) {
    const float* p = &rays->x;
    constexpr size_t kStride = sizeof(Ray) / sizeof(float);
    // x, y, z, l of records j and j + 4 side by side, and l, m, n, flux:
    // both loads stay inside the eight records.
    __m256 front[4], back[4];
    for (size_t j = 0; j < 4; ++j) {
        front[j] = _mm256_set_m128(_mm_loadu_ps(p + (j + 4) * kStride), _mm_loadu_ps(p + j * kStride));
        back[j] = _mm256_set_m128(_mm_loadu_ps(p + (j + 4) * kStride + 3), _mm_loadu_ps(p + j * kStride + 3));
    }
    const __m256 f0 = _mm256_unpacklo_ps(front[0], front[1]), f1 = _mm256_unpacklo_ps(front[2], front[3]);
    const __m256 f2 = _mm256_unpackhi_ps(front[0], front[1]), f3 = _mm256_unpackhi_ps(front[2], front[3]);
    const __m256 b0 = _mm256_unpacklo_ps(back[0], back[1]), b1 = _mm256_unpacklo_ps(back[2], back[3]);
    const __m256 b2 = _mm256_unpackhi_ps(back[0], back[1]), b3 = _mm256_unpackhi_ps(back[2], back[3]);
    out.x = _mm256_shuffle_ps(f0, f1, _MM_SHUFFLE(1, 0, 1, 0));
    out.y = _mm256_shuffle_ps(f0, f1, _MM_SHUFFLE(3, 2, 3, 2));
    out.z = _mm256_shuffle_ps(f2, f3, _MM_SHUFFLE(1, 0, 1, 0));
    out.l = _mm256_shuffle_ps(b0, b1, _MM_SHUFFLE(1, 0, 1, 0));
    out.m = _mm256_shuffle_ps(b0, b1, _MM_SHUFFLE(3, 2, 3, 2));
    out.n = _mm256_shuffle_ps(b2, b3, _MM_SHUFFLE(1, 0, 1, 0));
    out.flux = _mm256_shuffle_ps(b2, b3, _MM_SHUFFLE(3, 2, 3, 2));
    // x * 0 is 0 for a finite x and NaN for the rest; so is their sum.
    const __m256 zero = _mm256_setzero_ps();
    __m256 nought = _mm256_add_ps(_mm256_mul_ps(out.x, zero), _mm256_mul_ps(out.y, zero));
    nought = _mm256_add_ps(nought, _mm256_add_ps(_mm256_mul_ps(out.z, zero), _mm256_mul_ps(out.l, zero)));
    nought = _mm256_add_ps(nought, _mm256_add_ps(_mm256_mul_ps(out.m, zero), _mm256_mul_ps(out.n, zero)));
    nought = _mm256_add_ps(nought, _mm256_mul_ps(out.flux, zero));
    out.finite = _mm256_cmp_ps(nought, zero, _CMP_EQ_OQ);
}
#endif
