#include "farfield/FarFieldLoader.h"

#include <cctype>

#include "core/UserInterface.h"
#include "farfield/LdtFile.h"

const char* const FarFieldNotSupportedText = "IES and TTL files can not be imported in this version:\n";

bool IsFarFieldExtension(const std::string& upperExtension) {
    return upperExtension == "LDT" || upperExtension == "TTL" || upperExtension == "IES";
}

std::unique_ptr<IFernInterface> LoadFarFieldFile(const std::string& path, const std::string& extension,
                                                 IProgress* progress) {
    std::string upper = extension;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (!IsFarFieldExtension(upper)) return nullptr;
    if (upper != "LDT") {
        ShowError(FarFieldNotSupportedText + path);
        return nullptr;
    }
    auto document = std::make_unique<LDTFile>();
    document->progress = progress;
    const bool loaded = document->Load(path);
    document->progress = nullptr;
    if (!loaded) return nullptr;
    return document;
}
