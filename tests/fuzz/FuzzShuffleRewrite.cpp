// The shuffle (with sizes small enough to reach both paths) and the flux
// rewrite on arbitrary bytes: each ends, and an output is either absent or
// holds the source's header and whole records (the shuffle's permuted, the
// rewrite's with only their fluxes changed).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "rayfile/FluxRewrite.h"
#include "core/InputFile.h"
#include "rayfile/RayDetection.h"
#include "rayfile/RayShuffle.h"

namespace {
// A negative length reads as an empty file; otherwise every byte must be read in one call.
std::string ReadAll(const std::string& path) {
    CInputFile file(path);
    std::string bytes(size_t(std::max<int64_t>(0, file.Length())), '\0');
    if (!bytes.empty()) Require(file.Read(bytes.data(), int64_t(bytes.size())) == int64_t(bytes.size()));
    return bytes;
}

// One directory per process, made on the first call and reused for every input; the process aborts
// if it cannot be made.
const std::string& OutputDirectory() {
    static const std::string dir = [] {
        char name[] = "/tmp/fuzz-shuffle-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        return std::string(name);
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = PrepareFile(data, size);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string shuffled = OutputDirectory() + "/shuffled";
    const std::string rewritten = OutputDirectory() + "/rewritten";
    ::unlink(shuffled.c_str());
    ::unlink(rewritten.c_str());
    const uint32_t hash = InputHash(data, size);

    ShuffleSizes sizes;
    // The low bit of the hash picks the memory limit: an odd hash gives 1000 bytes and an even one
    // 7. The other counts stay fixed and small.
    sizes.memoryLimit = hash % 2 ? 1000 : 7;
    sizes.bufferRecords = 8;
    sizes.blockRecords = 3;
    sizes.batchRecords = 4;
    RayShuffler shuffler(sizes);
    shuffler.SetFiles(path, shuffled);
    RayFileLayout layout;
    // The layout is read independently, so that the shuffle's output can be checked against its
    // header size and record size.
    const bool readable = ReadRayFileLayout(path, shuffler.Type(), layout, true) && layout.recordBytes > 0;
    if (shuffler.Run(hash, nullptr)) {
        Require(readable);
        const std::string out = ReadAll(shuffled);
        const size_t header = size_t(layout.dataOffset), record = size_t(layout.recordBytes);
        Require(out.size() == header + size_t(layout.rayCount) * record);
        Require(out.compare(0, header, input, 0, header) == 0);
        std::vector<std::string> a, b;
        // Records are compared as sorted lists, which holds exactly when the output's records are
        // a permutation of the input's. Input bytes past rayCount whole records are not compared.
        for (size_t at = header; at < out.size(); at += record) {
            a.push_back(input.substr(at, record));
            b.push_back(out.substr(at, record));
        }
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        Require(a == b);
    } else {
        // Both outputs were unlinked above, so any file here would have been written by this
        // failed run.
        Require(!FileExists(shuffled));
    }

    // hash / 2 % 4 takes bits 1 and 2 of the hash for the rule; hash % 8 < 4 holds when bit 2 is
    // clear and then chooses watts.
    const auto rule = static_cast<FluxRule>(hash / 2 % 4);
    const FluxRewriteResult result = RewriteRayFileFlux(path, rewritten, rule,
                                                        hash % 8 < 4 ? FluxUnit::Watt : FluxUnit::Lumen, nullptr);
    if (result.written) {
        RayFileLayout rewriteLayout;
        Require(ReadRayFileLayout(path, DetectRayFileType(path), rewriteLayout, false));
        const std::string out = ReadAll(rewritten);
        Require(out.size() == input.size());
        const size_t header = size_t(rewriteLayout.dataOffset), record = size_t(rewriteLayout.recordBytes);
        // Each whole record must keep every byte except its last four.
        for (size_t at = header; at + record <= out.size(); at += record)
            Require(out.compare(at, record - 4, input, at, record - 4) == 0);
        // The tail is whatever follows the last whole record: with a header of 10, 25 data bytes
        // and records of 8, the tail starts at 34 and its one byte must be unchanged.
        const size_t tail = header + (out.size() - header) / record * record;
        Require(out.compare(tail, std::string::npos, input, tail, std::string::npos) == 0);
    } else {
        Require(!FileExists(rewritten));
    }
    return 0;
}
