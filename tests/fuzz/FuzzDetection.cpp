// Type detection, on bytes in memory and on the same bytes as a file, and
// the header tests it is made of.
#include "FuzzSupport.h"
#include "rayfile/RayDetection.h"
#include "rayfile/RayFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const RayFileType inMemory = DetectRayFileTypeInBytes(reinterpret_cast<const char*>(data), size);
    Require(inMemory == RayFileUnknown || FindRayFormat(inMemory) != nullptr);
    const std::string& path = PrepareFile(data, size);
    Require(DetectRayFileType(path) == inMemory);
    const RayFormatTraits* traits = FindRayFormat(inMemory);
    Require(FormatTypeName(path) == (traits ? traits->name : ""));
    if (size >= 28) {
        IsLucidShapeHeader(data);
        IsSpeosHeader(data);
        SpeosHeader speos;
        DecodeHeader(data, speos);
        Require(IsSpeosFile(path) == (SpeosHeaderBytes(speos) == SpeosHeader::Bytes));
    } else {
        Require(!IsSpeosFile(path) && !IsLucidShapeFile(path));
    }
    return 0;
}
