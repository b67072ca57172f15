// Memory given back when documents close: loads a large Zemax file (made by
// load_bench) into a few documents with the display budget of 1,000,000,
// frees them all, and reports the resident size before the load, after it,
// after the documents went, and after freed memory was handed back.
//
//   close_bench [path] [documents]   (default /tmp/lumascope_load_bench.dat, 1; the file is only read)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "rayfile/RayFileDocument.h"

namespace {
double ResidentMegabytes() { return double(ResidentBytes()) / 1048576.0; }
}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "/tmp/lumascope_load_bench.dat";
    const int documents = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    // As the program sets the allocator up.
    GiveFreedMemoryBack();
    const double before = ResidentMegabytes();
    std::vector<std::unique_ptr<IFile>> open;
    for (int i = 0; i < documents; ++i) {
        open.push_back(CreateRayFileDocument(RayFileZemax));
        if (!open.back()->Load(path, 1000000)) {
            std::fprintf(stderr, "cannot load %s (run load_bench first)\n", path.c_str());
            return 1;
        }
    }
    const double loaded = ResidentMegabytes();
    open.clear();
    const double closed = ResidentMegabytes();
    ReturnFreedMemory();
    const double returned = ResidentMegabytes();
    std::printf("%d document(s) of %s\n", documents, path.c_str());
    std::printf("resident before load   %8.1f MB\n", before);
    std::printf("after the load         %8.1f MB\n", loaded);
    std::printf("after closing          %8.1f MB  (%+.1f MB against before the load)\n", closed, closed - before);
    std::printf("after giving back      %8.1f MB  (%+.1f MB against before the load)\n", returned, returned - before);
    char note[128];
    std::snprintf(note, sizeof note, "%.0f MB while open, %+.1f MB after closing (goal <= +20 MB)", loaded - before,
                  returned - before);
    bench::Row("close", "memory given back", -1, -1, "", 0, note);
    return returned - before <= 20.0 ? 0 : 2;
}
