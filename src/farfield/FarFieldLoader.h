#pragma once
// Opening a far-field file, told by its extension: EULUMDAT (".ldt") is
// read, TTL and IES are imported. The view's loaders call only this.
#include <memory>
#include <string>

#include "farfield/FernInterface.h"

// "LDT", "TTL" or "IES" (any letter case in the name).
bool IsFarFieldExtension(const std::string& upperExtension);
// The format of a far-field file as the main window's title names it:
// "EULUMDAT", "IES" or "TTL" for those upper-cased extensions, else "".
std::string FarFieldFormatName(const std::string& upperExtension);

class IProgress;
class ILoadingOverlay;

// The far field of the file at `path` whose extension (any letter case) is
// `extension`; null, with the reason shown through the message sink, when it
// cannot be opened. EULUMDAT is read (progress gets its fractions and
// yields); IES and TTL are imported and shown as solids. While it loads the
// overlay shows the path with a bar, and it is hidden however the load ends.
std::unique_ptr<IFernInterface> LoadFarFieldFile(const std::string& path, const std::string& extension,
                                                 IProgress* progress = nullptr, ILoadingOverlay* overlay = nullptr);
