#pragma once
// A second far-field file laid over the current far field for comparison.
// The far field compared with owns it: it goes when it is replaced or
// cleared, or with its owner.
#include <memory>
#include <string>

#include "farfield/FernInterface.h"

extern const char* const PhiCountDiffersText;  // "Phi count of both files must be equal."
// The far-field files the dialog offers.
extern const char* const FarFieldFilesWildcard;

// Makes `second` the compared far field of `owner`: it is drawn translucent,
// without texts or visible-planes window, and the owner's curves get its
// planes; an earlier compared far field is freed. When the C-plane counts
// differ (gamma counts may) `second` is freed, `owner` keeps what it had and
// `error` says why. A GL context must be current (the solid's buffer).
bool AttachComparedFarField(IFernInterface& owner, std::unique_ptr<IFernInterface> second, std::string& error);
