/*
 * Tests the transformed export of ray files, first through the pure helpers (document transform,
 * ray transform, symmetry matrices, output names) and then end to end through ExportTransformed
 * and StartTransformedExport on loaded documents. The fixture points the process-wide output
 * directory at a fresh "out" folder and clears JobRegistry before and after each test. Each export
 * can then be found as the folder's sole file, and TakeFinished reads back what the registry
 * queued to be opened. Document jobs are checked under id 17, the id LoadDocument gives by
 * default.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <limits>

#include "ConversionFixtures.h"
#include "rayfile/FilteredExport.h"
#include "core/JobRegistry.h"
#include "rayfile/RayFileTarget.h"
#include "core/Settings.h"
#include "rayfile/TransformExport.h"
#include "support/Fakes.h"

namespace {
// All four factors are 1, so the document transform depends on the model matrix alone.
constexpr double kIdentityFactors[4] = {1, 1, 1, 1};

// Collects what the registry hands to the GUI when jobs end.
class FinishedOutputs final : public IJobListener {
public:
    // Keeps every path in the order the registry reports it, so a test can compare against exactly
    // one expected output.
    void OpenFinishedFile(const std::string& path) override { opened.push_back(path); }
    // Saved exports are not checked here; only opened files are.
    void ExportSaved(int32_t) override {}
    std::vector<std::string> opened;
};

// Hands the registry's finished outputs to a fresh listener; tests also call it only to drop
// queued outputs between loop iterations.
std::vector<std::string> TakeFinished() {
    FinishedOutputs outputs;
    JobRegistry::OpenFinishedFiles(outputs);
    return outputs.opened;
}

// A loaded document of `path` with its id, writing into `outputDir`.
std::unique_ptr<IFile> LoadDocument(RayFileType type, const std::string& path, int budget, int32_t id = 17) {
    auto file = CreateRayFileDocument(type);
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function with a value; a
    // failed load still yields the document.
    EXPECT_TRUE(file->Load(path, budget));
    // The id under which JobRegistry tracks this document's jobs; tests check it with IsIdle(17)
    // and AddJob(17, ...).
    file->documentId = id;
    return file;
}

// The one file the export left in `directory`.
std::string SoleOutput(const std::string& directory) {
    std::vector<std::string> files;
    // Counts every entry, folders too, so any leftover from an earlier export fails the size
    // check.
    for (const auto& entry : std::filesystem::directory_iterator(directory)) files.push_back(entry.path().string());
    EXPECT_EQ(files.size(), 1u);
    // Returns an empty path instead of indexing an empty vector after the expectation above has
    // failed.
    return files.empty() ? std::string() : files[0];
}

// A point in homogeneous form with w = 1, so the translation part of a matrix applies to it.
Vector4d V(double x, double y, double z) { return {x, y, z, 1}; }

class TransformExport : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops jobs and finished outputs of earlier tests, which would otherwise show up in
        // TakeFinished.
        JobRegistry::Clear();
        std::filesystem::create_directory(out.File("out"));
        // The output directory is global state, so it is restored in TearDown.
        previousOutput = GetOutputDirectory();
        // The trailing slash is kept because output names are built by joining directory and file
        // name, as the naming test with "/o/" shows.
        SetOutputDirectory(out.File("out") + "/");
    }
    void TearDown() override {
        SetOutputDirectory(previousOutput);
        JobRegistry::Clear();
    }
    std::string OutDir() const { return out.File("out"); }

    // Sources and outputs live in separate folders, so the output folder holds only what the
    // export wrote.
    TempDir in, out;
    std::string previousOutput;
};
}  // namespace

TEST(TransformAlgebra, ModelFirstThenMirrorFactors) {
    Matrix4d model = Mat4FromEulerDeg(V(10, 0, 0), V(1, 1, 1), V(0, 0, 0));
    const double factors[4] = {-1, 1, 1, 1};
    // Worked example: x = 1 plus the translation of 10 gives 11, and factor -1 makes it -11;
    // direction l = 1 only flips to -1.
    const Ray moved = TransformRay(Ray{1, 2, 3, 1, 0, 0, 4}, DocumentTransform(model, factors), false);
    EXPECT_EQ(moved.x, -11.0f);  // translated, then mirrored
    EXPECT_EQ(moved.y, 2.0f);
    EXPECT_EQ(moved.l, -1.0f);  // directions are not translated
    EXPECT_EQ(moved.flux, 4.0f);
    // The last argument true halves the flux, 4 to 2, as symmetry copies need.
    EXPECT_EQ(TransformRay(moved, IdentityMatrix4d, true).flux, 2.0f);

    // All-zero arguments select no symmetry; a -1 on one axis does.
    EXPECT_FALSE(IsSymmetricExport(0, 0, 0));
    EXPECT_TRUE(IsSymmetricExport(0, -1, 0));
    // Negates z only: the diagonal is 1, 1, -1.
    const Matrix4d y = SymmetryMatrix(0, 0, -1);
    EXPECT_EQ(y(0, 0), 1.0);
    EXPECT_EQ(y(2, 2), -1.0);
}

// The second preview acts first: its translation is turned by the first
// preview's rotation. Mirror factors replace each other.
TEST(TransformAlgebra, PreviewsAccumulateAndMirrorsReplace) {
    DATFile file;
    const double againstXY[4] = {1, 1, -1, 1}, againstXZ[4] = {1, -1, 1, 1};
    file.ApplyModelTransform(Mat4FromEulerDeg(V(0, 0, 0), V(1, 1, 1), V(0, 0, 90)), againstXY);
    file.ApplyModelTransform(Mat4FromEulerDeg(V(1, 0, 0), V(1, 1, 1), V(0, 0, 0)), againstXZ);
    // Trace: the point (0,0,5) is moved by (1,0,0) to (1,0,5), turned 90 degrees about z to
    // (0,1,5), then only the latest factors flip y, giving (0,-1,5).
    const Ray origin = TransformRay(Ray{0, 0, 5, 0, 0, 1, 1},
                                    DocumentTransform(file.modelMatrix, file.transformFactors), false);
    EXPECT_NEAR(origin.x, 0.0f, 1e-6);
    EXPECT_NEAR(origin.y, -1.0f, 1e-6);  // (1,0,0) turned to (0,1,0), then mirrored along y
    EXPECT_EQ(origin.z, 5.0f);           // the earlier mirror along z is gone
    EXPECT_EQ(origin.n, 1.0f);

    // Restores the identity matrix and all factors to 1.
    file.ResetTransform();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(file.modelMatrix.m[i], IdentityMatrix4d.m[i]);
    for (double f : file.transformFactors) EXPECT_EQ(f, 1.0);
}

TEST(TransformAlgebra, IdentityCopiesEveryValueBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Ray odd{-0.0f, nan, 3e38f, -0.0f, 1e-45f, -1.0f, 7.0f};
    const Ray copy = TransformRay(odd, DocumentTransform(IdentityMatrix4d, kIdentityFactors), false);
    // -0.0 must keep its sign, which a multiply-and-add with identity terms can lose.
    EXPECT_TRUE(std::signbit(copy.x));
    EXPECT_EQ(copy.x, 0.0f);
    EXPECT_TRUE(std::isnan(copy.y));
    // Under IEEE arithmetic 0 × NaN is NaN, so this fails if a full matrix product mixes y into
    // the other components.
    EXPECT_EQ(copy.z, 3e38f);  // a NaN elsewhere does not leak in
    EXPECT_TRUE(std::signbit(copy.l));
    // 1e-45f is a subnormal float and must come through unchanged.
    EXPECT_EQ(copy.m, 1e-45f);
    SpeosRay speos{1, 2, 3, 0, 0, 1, 612.0f, 8.0f};
    // For the Speos layout the wavelength must pass untouched while flux 8 is halved to 4.
    const SpeosRay mirrored = TransformRay(speos, SymmetryMatrix(-1, 0, 0), true);
    EXPECT_EQ(mirrored.x, -1.0f);
    EXPECT_EQ(mirrored.wavelength, 612.0f);
    EXPECT_EQ(mirrored.flux, 4.0f);
}

TEST(TransformAlgebra, OutputNamesKeepTheStemAndDropOldStamps) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    // Stem, "-=-", date, then a bracketed time whose hour is not padded (9) while minutes and
    // seconds are (05, 07).
    const std::string expected = "/o/beam-=-2026-01-05[9.05 Uhr 07 Sec].dat";
    EXPECT_EQ(TransformedOutputPath("/o/", "/in/beam.dat", RayFileZemax, t), expected);
    // An input already carrying a stamp gets the new stamp in its place, not a second one.
    EXPECT_EQ(TransformedOutputPath("/o/", "/in/beam-=-2010-09-25[9.05 Uhr 07 Sec].dat", RayFileZemax, t), expected);
    // The extension here stays that of the source file.
    EXPECT_EQ(TransformedOutputPath("/o/", "/in/lamp_LucidShape.ray", RayFileLucidShape, t),
              "/o/lamp_LucidShape-=-2026-01-05[9.05 Uhr 07 Sec].ray");
}

// "Transform and reload" from an untouched dialog copies the file under a
// new name, from memory or streamed, and queues it to be opened.
TEST_F(TransformExport, UntouchedTransformCopiesEveryFormat) {
    const std::vector<Ray> rays = DistinctRays(60);
    for (RayFileType type : kSixFormats) {
        // A budget of 10 is below the 60 rays, so the export cannot use the copy in memory.
        for (int budget : {1000, 10}) {  // all rays in memory; thinned, so streamed
            SCOPED_TRACE(std::string(FormatName(type)) + (budget == 10 ? " streamed" : " in memory"));
            const std::string source = in.File(std::string("lamp.") + FormatName(type));
            WriteSourceFile(type, source, rays);
            auto file = LoadDocument(type, source, budget);
            RecordingMessages messages;
            // All-zero arguments: no symmetry, so the rays pass through the identity transform.
            ASSERT_TRUE(file->ExportTransformed(0, 0, 0, 0));
            const std::string output = SoleOutput(OutDir());
            // Exactly the new file is queued to be opened.
            EXPECT_EQ(TakeFinished(), std::vector<std::string>{output});
            EXPECT_TRUE(JobRegistry::IsIdle(17));
            // rfind with position 0 succeeds only on a prefix match, since the stamp that follows
            // depends on the clock.
            EXPECT_EQ(output.rfind(OutDir() + "/lamp-=-", 0), 0u);
            const std::string bytes = ReadBytes(output), original = ReadBytes(source);
            // LightTools output is rewritten with a DATANAME line holding the source path and a
            // flux line, so its bytes differ and rays are compared instead.
            if (type == RayFileLightTools) {
                ExpectSameRays(ReadRays(type, output), ReadRays(type, source), false);
                EXPECT_NE(bytes.find("DATANAME: " + source + "\r\n"), std::string::npos);
                EXPECT_NE(bytes.find("LT_RADIANT_FLUX: " + FormatLightToolsFlux(file->totalFlux)), std::string::npos);
            } else {
                // Every other format must come out byte for byte the same as its source.
                EXPECT_EQ(bytes, original);
            }
            EXPECT_TRUE(messages.Messages().empty());
            std::filesystem::remove(output);
        }
    }
}

// "Symmetry YZ": every ray and its copy mirrored in x, each with half the
// flux, the copies after their block, the header counting both.
TEST_F(TransformExport, SymmetryWritesHalfFluxCopiesAfterTheirBlock) {
    const std::vector<Ray> rays = DistinctRays(40);
    for (RayFileType type : kSixFormats) {
        SCOPED_TRACE(FormatName(type));
        const std::string source = in.File(std::string("sym.") + FormatName(type));
        WriteSourceFile(type, source, rays);
        auto file = LoadDocument(type, source, 1000);
        const std::vector<Ray> original = ReadRays(type, source);
        // The first argument -1 mirrors the copies in x.
        ASSERT_TRUE(file->ExportTransformed(-1, 0, 0, 1));
        const std::string output = SoleOutput(OutDir());
        const std::vector<Ray> written = ReadRays(type, output);
        ASSERT_EQ(written.size(), 2 * original.size());
        const size_t n = original.size();
        // Binary: the block of moved rays, then the block of copies. Text:
        // each ray's line, then its copy's.
        std::vector<Ray> expected(2 * n);
        // Worked layout for n = 40: in binary formats ray 3 sits at 3 and its copy at 43; in
        // LightTools they sit at 6 and 7.
        for (size_t i = 0; i < n; ++i) {
            Ray moved = original[i], copy = original[i];
            moved.flux = copy.flux = original[i].flux / 2;
            copy.x = -copy.x;
            copy.l = -copy.l;
            expected[type == RayFileLightTools ? 2 * i : i] = moved;
            expected[type == RayFileLightTools ? 2 * i + 1 : n + i] = copy;
        }
        ExpectSameRays(written, expected, type == RayFileLightTools);
        // Halving keeps the total flux; the tolerance is relative and looser for the text format.
        EXPECT_NEAR(FluxSum(written), FluxSum(original), (type == RayFileLightTools ? 1e-6 : 1e-9) * FluxSum(original));
        RayFileLayout layout;
        ASSERT_TRUE(ReadRayFileLayout(output, type, layout));
        const std::string bytes = ReadBytes(output);
        switch (type) {
            case RayFileZemax:
            case RayFileTracePro: EXPECT_EQ(HeaderFromBytes<DatHeader>(bytes).rayCount, 2 * int32_t(n)); break;
            case RayFileAsap:
                // The ASAP header stores the count both as a float and as a negative integer, and
                // both must be doubled.
                EXPECT_EQ(HeaderFromBytes<DisHeader>(bytes).rayCount, float(2 * n));
                EXPECT_EQ(HeaderFromBytes<DisHeader>(bytes).negRayCount, -2 * int32_t(n));
                break;
            case RayFileLucidShape: EXPECT_EQ(HeaderFromBytes<LucidShapeHeader>(bytes).rayCount, 2 * int32_t(n)); break;
            case RayFileSpeos:
                // The header holds no count and stays as it was; wavelengths
                // are kept in the copies too.
                EXPECT_EQ(bytes.substr(0, 28), ReadBytes(source).substr(0, 28));
                EXPECT_EQ(SpeosWavelengths(output), std::vector<float>(2 * n, kSourceWavelength));
                break;
            // Only LightTools reaches here; its header flux equals the document's total flux,
            // since the two halves add back to each ray's flux.
            default: EXPECT_NE(bytes.find(FormatLightToolsFlux(file->totalFlux)), std::string::npos);
        }
        // Drops this format's queued output before the next one.
        TakeFinished();
        // Leaves the folder empty, so SoleOutput finds only the next format's file.
        std::filesystem::remove(output);
    }
}

TEST_F(TransformExport, PreviewIsWrittenAndClearedWhenTheExportStarts) {
    const std::vector<Ray> rays = DistinctRays(30);
    WriteSourceFile(RayFileAsap, in.File("m.dis"), rays);
    auto file = LoadDocument(RayFileAsap, in.File("m.dis"), 1000);
    const double againstXY[4] = {1, 1, -1, 1};
    // A preview that mirrors z, with an identity model.
    file->ApplyModelTransform(Mat4FromEulerDeg(V(0, 0, 0), V(1, 1, 1), V(0, 0, 0)), againstXY);
    ASSERT_TRUE(file->ExportTransformed(0, 0, 0, 0));
    // Starting the export resets the preview factors, yet the rays below are still written with
    // the preview applied.
    EXPECT_EQ(file->transformFactors[2], 1.0);
    const std::vector<Ray> written = ReadRays(RayFileAsap, SoleOutput(OutDir()));
    ASSERT_EQ(written.size(), rays.size());
    for (size_t i = 0; i < rays.size(); ++i) {
        EXPECT_EQ(written[i].z, -rays[i].z);
        EXPECT_EQ(written[i].n, -rays[i].n);
        EXPECT_EQ(written[i].x, rays[i].x);
    }
}

TEST_F(TransformExport, BackgroundThreadWritesAndQueuesTheOutput) {
    const std::vector<Ray> rays = DistinctRays(25);
    WriteSourceFile(RayFileLucidShape, in.File("bg.ray"), rays);
    auto file = LoadDocument(RayFileLucidShape, in.File("bg.ray"), 10);
    const double factors[4] = {-1, 1, 1, 1};
    file->ApplyModelTransform(IdentityMatrix4d, factors);

    // A job of the document runs: nothing starts and the preview stays.
    JobRegistry::AddJob(17, "busy");
    EXPECT_FALSE(StartTransformedExport(*file, 0, 0, 0, 0));
    EXPECT_FALSE(file->ExportTransformed(0, 0, 0, 0));
    EXPECT_EQ(file->transformFactors[0], -1.0);
    JobRegistry::RemoveJob(17);

    // The preview mirrors x and the symmetry mirrors z, so moved rays have x negated, and copies
    // have both x and z negated.
    ASSERT_TRUE(StartTransformedExport(*file, 0, 0, -1, 1));
    EXPECT_EQ(file->transformFactors[0], 1.0);  // cleared on the GUI thread at once
    // The write runs on a background thread; the checks below need it to have finished.
    WaitForAllJobs();
    const std::string output = SoleOutput(OutDir());
    EXPECT_EQ(TakeFinished(), std::vector<std::string>{output});
    const std::vector<Ray> written = ReadRays(RayFileLucidShape, output);
    ASSERT_EQ(written.size(), 2 * rays.size());
    EXPECT_EQ(written[0].x, -rays[0].x);
    EXPECT_EQ(written[rays.size()].z, -rays[0].z);
    EXPECT_EQ(written[rays.size()].x, -rays[0].x);
}

// Every failure is shown (an output's with the system's reason on a line of
// its own), ends the job without opening anything and leaves no partial
// output.
TEST_F(TransformExport, FailuresEndTheJobAndLeaveNoOutput) {
    // With this many rays the output grows past the 100000-byte limit of the disk-full case.
    const std::vector<Ray> rays = DistinctRays(20000);
    const std::string source = in.File("f.dat");
    struct Case {
        const char* name;
        std::function<void(IFile&)> breakIt;
        std::function<std::string(IFile&)> message;
        bool limitFileSize;
        bool readOnly;       // the output directory takes no new file
        const char* reason;  // the message's last line; "": it has one line
    };
    // Output messages can only be matched up to "f-=-", because the stamp depends on the clock.
    const Case cases[] = {
        {"source gone", [](IFile& f) { std::filesystem::remove(f.path); },
         [](IFile& f) { return FailedToOpenText + f.path; }, false, false, ""},
        {"source cut inside its header", [](IFile& f) { std::filesystem::resize_file(f.path, 100); },
         [](IFile&) { return std::string("Bad file header. This is not DAT file."); }, false, false, ""},
        {"output directory gone", [this](IFile&) { std::filesystem::remove_all(OutDir()); },
         [this](IFile&) { return FailedToOpenText + OutDir() + "/f-=-"; }, false, false, "No such file or directory"},
        {"disk full", [](IFile&) {}, [this](IFile&) { return FailedToWriteText + OutDir() + "/f-=-"; }, true, false,
         "File too large"},
        {"read-only output directory", [](IFile&) {}, [this](IFile&) { return FailedToOpenText + OutDir() + "/f-=-"; },
         false, true, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Recreated each round, since one case deletes the folder.
        std::filesystem::create_directories(OutDir());
        // Rewritten each round, since earlier cases delete or cut the source.
        WriteSourceFile(RayFileZemax, source, rays);
        auto file = LoadDocument(RayFileZemax, source, 10);
        c.breakIt(*file);
        // Held in an optional, so the folder becomes writable again before the checks.
        std::optional<ReadOnlyFolder> readOnly;
        if (c.readOnly) readOnly.emplace(OutDir());
        RecordingMessages messages;
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // With SIGXFSZ ignored, going over the limit makes the write fail with "File too large"
        // instead of killing the test process.
        const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
        if (c.limitFileSize) {
            rlimit small = saved;
            // Only the soft limit is lowered, so it can be raised back.
            small.rlim_cur = 100000;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        const bool ok = file->ExportTransformed(0, 0, 0, 0);
        // The folder, the limit and the handler are restored before any ASSERT can leave the loop
        // with them still in force.
        readOnly.reset();
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previousHandler);
        EXPECT_FALSE(ok);
        ASSERT_EQ(messages.Texts().size(), 1u);
        const std::string text = messages.Texts()[0];
        // The message must start with the expected text, the file path included.
        EXPECT_EQ(text.rfind(c.message(*file), 0), 0u) << text;
        const size_t lineEnd = text.find('\n');
        // Whatever follows the first line break must be the system's reason; a one-line message
        // must yield "".
        EXPECT_EQ(lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1), c.reason);
        EXPECT_TRUE(JobRegistry::IsIdle(17));
        EXPECT_TRUE(TakeFinished().empty());
        // In the case that deletes the output folder, no folder is left to check.
        if (std::filesystem::exists(OutDir())) {
            EXPECT_TRUE(std::filesystem::is_empty(OutDir()));
        }
    }
}
