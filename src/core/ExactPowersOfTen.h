#pragma once
// Powers of ten that doubles hold exactly (10^22 is the last): a decimal
// number of few digits is scaled by one of them in a single rounding, which
// is what lets number text be read and written without the general routines.
inline constexpr double kExactPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
