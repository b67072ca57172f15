#include "farfield/FarFieldLoader.h"

#include "core/UserInterface.h"

const char* const FarFieldNotSupportedText = "Far-field files (LDT, TTL, IES) can not be opened in this version:\n";

bool IsFarFieldExtension(const std::string& upperExtension) {
    return upperExtension == "LDT" || upperExtension == "TTL" || upperExtension == "IES";
}

std::unique_ptr<IFernInterface> LoadFarFieldFile(const std::string& path, const std::string& upperExtension) {
    if (!IsFarFieldExtension(upperExtension)) return nullptr;
    ShowError(FarFieldNotSupportedText + path);
    return nullptr;
}
