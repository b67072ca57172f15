// Every pass that streams a ray file, with the file cut by another program
// after the pass has read its header and measured it: the pass fails with
// the message of a failed read and leaves no output behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "core/InputFile.h"
#include "core/JobRegistry.h"
#include "core/Settings.h"
#include "geometry/Sphere.h"
#include "rayfile/ChunkReader.h"
#include "rayfile/Conversion.h"
#include "rayfile/ConversionFixtures.h"
#include "rayfile/FilteredExport.h"
#include "rayfile/FluxRewrite.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/Raytrace.h"
#include "rayfile/SubsetExport.h"
#include "rayfile/TransformExport.h"
#include "support/Fakes.h"
#include "tools/RayConverter.h"
#include "tools/RepairRayFile.h"

namespace {
// With this many rays, a quarter of the file falls well past the header, so the cut lands among
// the records.
constexpr int kRays = 4000;

// A converter platform that reports a fixed local time and 2^40 free bytes, so the conversion pass
// never stops on a disk-space check.
class FixedClock final : public IConverterPlatform {
public:
    std::tm LocalTime() override {
        std::tm t{};
        t.tm_year = 110;
        t.tm_mday = 1;
        return t;
    }
    int64_t FreeBytes(const std::string&) override { return int64_t(1) << 40; }
};

// Once armed, cuts the file at the first pass that begins to read it, and
// only then.
class CutOnFirstRead {
public:
    // Because && short-circuits, the hook increments cuts_ only while armed. The first armed call
    // truncates the file to `bytes`; later calls only count. The destructor puts back the hook
    // saved in previous_, so one case does not leak into the next.
    CutOnFirstRead(std::string path, int64_t bytes) {
        previous_ = SetSourceReadHook([this, path = std::move(path), bytes] {
            if (armed_ && cuts_++ == 0) std::filesystem::resize_file(path, uintmax_t(bytes));
        });
    }
    ~CutOnFirstRead() { SetSourceReadHook(previous_); }
    // Each pass calls this after its document is loaded, so the loading itself does not trigger
    // the cut.
    void Arm() { armed_ = true; }
    int Cuts() const { return cuts_; }

private:
    SourceReadHook previous_;
    bool armed_ = false;
    int cuts_ = 0;
};

// Every file below `directory`, folders left out.
std::set<std::string> FilesBelow(const std::string& directory) {
    // Directories are left out, so the output folder created up front plays no part in the
    // comparison.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
        if (!entry.is_directory()) files.insert(entry.path().string());
    return files;
}

// A document of the source that holds only some of its rays, so that its
// exports read the file.
std::unique_ptr<IFile> ThinnedDocument(RayFileType type, const std::string& path) {
    auto file = CreateRayFileDocument(type);
    // Loading with 100 leaves the rest of the source unread, so the exports must stream the file.
    EXPECT_TRUE(file->Load(path, 100));
    // The id 31 is what the test later checks with JobRegistry::IsIdle.
    file->documentId = 31;
    return file;
}

bool Contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts)
        if (text.find(part) != std::string::npos) return true;
    return false;
}
}  // namespace

TEST(SourceCutWhileRead, EveryStreamingPassFailsAndLeavesNothing) {
    struct Case {
        const char* name;
        RayFileType type;
        // Runs the pass on `source`, its outputs going below `out`, arming the
        // cut once the pass's document is ready; true when it reported success.
        std::function<bool(const std::string& source, const std::string& out, CutOnFirstRead& cut)> pass;
        bool exportMessage;  // also says "Error reading rays from " + the source
    };
    // The trace case captures this by reference; it lives for the whole test.
    const CSphere sphere({0, 0, 0}, 1.0);
    // Builds a pass that converts `from` into `target` below the output folder, arming the cut
    // just before the conversion.
    const auto Conversion = [](RayFileType from, const char* target, RayFileType to) {
        return [=](const std::string& source, const std::string& out, CutOnFirstRead& cut) {
            cut.Arm();
            return ConvertTo(from, source, out + "/" + target, to, nullptr);
        };
    };
    const Case cases[] = {
        {"filtered export", RayFileZemax,
         [](const std::string& source, const std::string&, CutOnFirstRead& cut) {
             auto file = ThinnedDocument(RayFileZemax, source);
             FilterState all;
             // A plane filter whose normal has Z set to 0. It is applied before arming, so any
             // read it makes sees the whole file.
             all.flags = PlaneFilter;
             all.planeNormal[2] = 0;
             EXPECT_TRUE(file->ApplyFilter(&all, false));
             cut.Arm();
             return file->ExportFiltered(1, true, false);
         },
         true},
        {"transformed export", RayFileZemax,
         [](const std::string& source, const std::string&, CutOnFirstRead& cut) {
             auto file = ThinnedDocument(RayFileZemax, source);
             cut.Arm();
             return file->ExportTransformed(0, 0, -1, 1);
         },
         true},
        {"trace", RayFileZemax,
         [&](const std::string& source, const std::string& out, CutOnFirstRead& cut) {
             cut.Arm();
             RaytraceResult result;
             return TraceRayFile(RayFileZemax, source, &sphere, out + "/hit.dat", nullptr, result);
         },
         false},
        {"subset export", RayFileZemax,
         [](const std::string& source, const std::string& out, CutOnFirstRead& cut) {
             cut.Arm();
             return ExportSubset(RayFileZemax, source, 3000, out + "/sub.dat", nullptr, 0, RayFileZemax, false, 50.0,
                                 -1);
         },
         false},
        {"subset export of a Speos file", RayFileSpeos,
         [](const std::string& source, const std::string& out, CutOnFirstRead& cut) {
             cut.Arm();
             return ExportSubset(RayFileSpeos, source, 3000, out + "/sub.ray", nullptr, 0, RayFileSpeos, true, 50.0,
                                 -1);
         },
         false},
        {"conversion into text", RayFileZemax, Conversion(RayFileZemax, "c.txt", RayFileLightTools), false},
        {"conversion of text", RayFileLightTools, Conversion(RayFileLightTools, "c.dat", RayFileZemax), false},
        {"conversion copying the records", RayFileZemax, Conversion(RayFileZemax, "c.dis", RayFileAsap), false},
        {"conversion into a Speos file", RayFileZemax, Conversion(RayFileZemax, "c.ray", RayFileSpeos), false},
        {"conversion into all formats", RayFileZemax,
         [](const std::string& source, const std::string& out, CutOnFirstRead& cut) {
             cut.Arm();
             TConversionRequest request;
             request.sourcePath = source;
             request.documentType = RayFileZemax;
             request.documentRayCount = kRays;
             request.outputDirectory = out + "/";
             FixedClock clock;
             // Counts as a failure when Zemax has no conversion target or when no file was
             // written.
             return ConvertAllTargets(RayFileZemax).size() > 0 && RunConversion(request, clock, nullptr).Written() > 0;
         },
         false},
        {"unit converter", RayFileZemax,
         [](const std::string& source, const std::string& out, CutOnFirstRead& cut) {
             cut.Arm();
             // Only the `written` flag of the result is taken as success.
             return RewriteRayFileFlux(source, out + "/unit.dat", FluxRule::WattToLumen, FluxUnit::Watt, nullptr)
                 .written;
         },
         false},
        {"repair", RayFileZemax,
         [](const std::string& source, const std::string&, CutOnFirstRead& cut) {
             cut.Arm();
             std::string produced;
             return RepairRayFile(source, kRays, 100.0, nullptr, produced);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string out = dir.File("out");
        // The output folder exists before the snapshot, so only files written by the pass can
        // change the listing.
        std::filesystem::create_directories(out);
        const std::string previousOutput = GetOutputDirectory();
        // Passes that write to the global output directory are sent below the temporary folder,
        // and the previous value is restored after each case.
        SetOutputDirectory(out);
        const std::string source = dir.File(c.type == RayFileSpeos        ? "lamp.ray"
                                            : c.type == RayFileLightTools ? "lamp.txt"
                                                                          : "lamp.dat");
        WriteSourceFile(c.type, source, DistinctRays(kRays));
        // The snapshot is taken after the source is written, so the source itself is not counted
        // as output.
        const auto before = FilesBelow(dir.Path());
        const int64_t length = FileLength(source);
        RecordingMessages messages;
        bool passed = true;
        int cuts = 0;
        {
            // Down to a quarter: the pass has measured the whole file.
            CutOnFirstRead cut(source, length - (length - 300) * 3 / 4);
            // The pass runs inside this scope, so the hook is removed before the checks.
            passed = c.pass(source, out, cut);
            cuts = cut.Cuts();
        }
        SetOutputDirectory(previousOutput);
        // A pass that never read the file would get through the failure checks without ever
        // meeting the cut.
        EXPECT_GT(cuts, 0) << "the pass did not read the file";
        EXPECT_FALSE(passed);
        // The read error names the file that was cut.
        EXPECT_TRUE(Contains(messages.Texts(), ReadRaysFailedMessage(source)))
            << ::testing::PrintToString(messages.Texts());
        if (c.exportMessage) {
            EXPECT_TRUE(Contains(messages.Texts(), ErrorReadingRaysText + source));
        }
        // The listing must match the snapshot exactly: no partial output and no stray file may
        // remain.
        EXPECT_EQ(FilesBelow(dir.Path()), before);
        // No job may be left running for the document id that ThinnedDocument set.
        EXPECT_TRUE(JobRegistry::IsIdle(31));
    }
}
