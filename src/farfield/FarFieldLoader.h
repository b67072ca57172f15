#pragma once
// Opening a far-field file, told by its extension: EULUMDAT (".ldt") is
// read, TTL and IES are imported. The view's loaders call only this.
#include <memory>
#include <string>

#include "farfield/FernInterface.h"

extern const char* const FarFieldNotSupportedText;

// "LDT", "TTL" or "IES" (any letter case in the name).
bool IsFarFieldExtension(const std::string& upperExtension);

// The far field of the file at `path` whose upper-cased extension is
// `upperExtension`; null, with the reason shown through the message sink,
// when it cannot be opened.
//
// Until far-field documents exist every such file is refused with
// FarFieldNotSupportedText.
std::unique_ptr<IFernInterface> LoadFarFieldFile(const std::string& path, const std::string& upperExtension);
