#include "farfield/FarFieldLoader.h"

#include <cctype>

#include "farfield/FarFieldImport.h"
#include "farfield/LdtFile.h"

bool IsFarFieldExtension(const std::string& upperExtension) {
    return upperExtension == "LDT" || upperExtension == "TTL" || upperExtension == "IES";
}

std::unique_ptr<IFernInterface> LoadFarFieldFile(const std::string& path, const std::string& extension,
                                                 IProgress* progress) {
    std::string upper = extension;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (!IsFarFieldExtension(upper)) return nullptr;
    auto document = std::make_unique<LDTFile>();
    document->progress = progress;
    const bool loaded = upper == "IES"   ? ImportIes(*document, path)
                        : upper == "TTL" ? ImportTtl(*document, path)
                                         : document->Load(path);
    document->progress = nullptr;
    if (!loaded) return nullptr;
    return document;
}
