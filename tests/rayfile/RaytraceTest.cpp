// Tracing rays onto a shape: whole files of every format and every shape,
// the rays a document holds, and the refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <cstring>
#include <optional>
#include <random>

#include "ConversionFixtures.h"
#include "geometry/RandomShapes.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFileTarget.h"
#include "rayfile/Raytrace.h"
#include "core/WorkerPool.h"
#include "support/Fakes.h"

namespace {
// Half the rays aim at points inside the shape, the rest go anywhere.
std::vector<Ray> RaysFor(const RandomShape& shape, std::mt19937_64& rng, int count) {
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i) {
        // Even-numbered rays aim at a point drawn inside the shape and odd-numbered ones take any
        // direction, so each shape gets both likely hits and likely misses.
        const Vector4d origin = RandomPoint(rng, 30);
        const Vector4d d = i % 2 ? RandomDirection(rng) : RayTowards(origin, shape.inside(rng)).direction;
        // The record holds floats, so the double-precision origin, direction and a flux drawn
        // between 0.001 and 2 are narrowed here.
        rays.push_back({float(origin.x), float(origin.y), float(origin.z), float(d.x), float(d.y), float(d.z),
                        float(Uniform(rng, 0.001, 2))});
    }
    return rays;
}

// Text files hold about seven digits; binary records come back exactly.
bool Near(float a, float b, bool text) { return text ? std::fabs(a - b) <= 2e-6f * (1 + std::fabs(a)) : a == b; }
// Compares all seven fields (position, direction, flux), each with the same text-or-binary
// tolerance from Near.
bool NearRay(const Ray& a, const Ray& b, bool text) {
    return Near(a.x, b.x, text) && Near(a.y, b.y, text) && Near(a.z, b.z, text) && Near(a.l, b.l, text) &&
           Near(a.m, b.m, text) && Near(a.n, b.n, text) && Near(a.flux, b.flux, text);
}

// Installs itself as the raytrace result view for as long as it lives and records every result
// shown to it.
class RecordingResultView final : public IRaytraceResultView {
public:
    // Keeps the view that SetRaytraceResultView hands back so the destructor can put it back,
    // which lets these objects nest in scope order.
    RecordingResultView() : previous_(SetRaytraceResultView(this)) {}
    ~RecordingResultView() override { SetRaytraceResultView(previous_); }
    void ShowRaytraceResult(const RaytraceResult& result) override { shown.push_back(result); }
    std::vector<RaytraceResult> shown;

private:
    IRaytraceResultView* previous_;
};

// access with F_OK reports existence only, so a directory of that name also counts.
bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
}  // namespace

// For every format and every shape kind, this traces 300 random rays from a file and checks each
// source ray against a one-record reference trace. Each ray must land once, in order, in either
// the hit file or the dump file, and the result counts and fluxes must match what the files hold.
TEST(Raytrace, EveryFormatAndShapeKeepsEveryRayOnceAndHitsLieOnTheSurface) {
    RecordingMessages messages;
    for (const RayFileType type : kSixFormats) {
        for (int kind = 0; kind < kShapeKinds; ++kind) {
            SCOPED_TRACE(std::string(FormatName(type)) + ", " + kShapeNames[kind]);
            // The seed type*10+kind makes each format and shape pair repeatable: for example, type
            // 2 with kind 3 seeds 23.
            std::mt19937_64 rng(uint64_t(type) * 10 + uint64_t(kind));
            const RandomShape shape = MakeRandomShape(kind, rng);
            TempDir dir;
            const std::string source = dir.File("source" + std::string(FindRayFormat(type)->extension));
            WriteSourceFile(type, source, RaysFor(shape, rng, 300));
            // The expected values are the rays read back from the source, not the generated ones,
            // because a text format has already rounded them when writing.
            const std::vector<Ray> rays = ReadRays(type, source);
            ASSERT_EQ(rays.size(), 300u);

            const std::string hitPath = dir.File("traced.out");
            RaytraceResult result;
            ASSERT_TRUE(TraceRayFile(type, source, shape.shape.get(), hitPath, nullptr, result));
            // Where the dump file lives follows the naming rules that DumpPathTable pins down.
            const std::string dumpPath = RaytraceDumpPath(hitPath, source, type);
            const std::vector<Ray> hits = ReadRays(type, hitPath);
            // A missing dump file stands for no dumped rays, which the check further down also
            // requires.
            const std::vector<Ray> dumps = Exists(dumpPath) ? ReadRays(type, dumpPath) : std::vector<Ray>{};

            // Hits and dumps are the source's rays in the source's order.
            const bool text = type == RayFileLightTools;
            // h and d advance through hits and dumps in step with the source. Each source ray
            // consumes exactly one record from one of the two files, which proves that order is
            // kept and nothing is duplicated.
            size_t h = 0, d = 0;
            double hitFlux = 0;
            for (const Ray& ray : rays) {
                Ray expected;
                // TraceRecord on a single ray is the reference here. The file trace must give the
                // same record for a hit and must pass a miss through unchanged.
                if (TraceRecord(*shape.shape, ray, expected)) {
                    ASSERT_LT(h, hits.size());
                    const Ray& hit = hits[h++];
                    ASSERT_TRUE(NearRay(hit, expected, text)) << "hit " << h - 1;
                    // The exit's line parameter is kept in single precision.
                    const Vector4d p{hit.x, hit.y, hit.z, 1};
                    // The tolerance grows with the distance travelled and with the hit's distance
                    // from the coordinate origin. For example, t=30 and |p|=1 allow 2e-6*32 =
                    // 6.4e-5.
                    const double t = Distance(p, {ray.x, ray.y, ray.z, 1});
                    EXPECT_NEAR(shape.surfaceDistance(p), 0, 2e-6 * (1 + t + Distance(p, {0, 0, 0, 1})))
                        << "hit " << h - 1;
                    // Sums the source ray's flux, so the result's hitFlux is checked against the
                    // input rather than against the written hits.
                    hitFlux += ray.flux;
                } else {
                    ASSERT_LT(d, dumps.size());
                    ASSERT_TRUE(NearRay(dumps[d++], ray, text)) << "dump " << d - 1;
                }
            }
            // Together with the next line, this proves neither output file holds records beyond
            // those the source accounts for.
            EXPECT_EQ(h, hits.size());
            EXPECT_EQ(d, dumps.size());
            EXPECT_EQ(result.hitCount, int64_t(hits.size()));
            EXPECT_EQ(result.dumpedCount, int64_t(dumps.size()));
            EXPECT_NEAR(result.hitFlux, hitFlux, 1e-9);
            EXPECT_EQ(Exists(dumpPath), !dumps.empty()) << "a dump file only when a ray missed";
            RayFileLayout layout;
            // The layout of the hit file, as read back, gives the ray count and any header flux to
            // check against the trace.
            ASSERT_TRUE(ReadRayFileLayout(hitPath, type, layout, false));
            // The ray count is compared for the binary formats only; the text format (LightTools)
            // is left out here.
            if (!text) {
                EXPECT_EQ(layout.rayCount, int64_t(hits.size()));
            }
            // Header flux is checked only for formats whose layout carries one, with a relative
            // tolerance of 1e-5.
            if (layout.hasHeaderFlux) {
                EXPECT_NEAR(layout.headerFlux, result.hitFlux, 1e-5 * (1 + result.hitFlux));
            }
            if (type == RayFileSpeos) {
                // Every Speos hit must carry the source's wavelength.
                for (float w : SpeosWavelengths(hitPath)) ASSERT_EQ(w, kSourceWavelength);
            }
        }
    }
    // A successful trace of any format or shape posts no message at all.
    EXPECT_TRUE(messages.Texts().empty());
}

// For each format, a source of three rays through the unit sphere must leave no dump file, and a
// source of two rays passing beside it must still leave an empty hit file next to the dumps.
TEST(Raytrace, AllHitDropsTheDumpFileNoneHitKeepsAnEmptyHitFile) {
    RecordingMessages messages;
    const CSphere sphere({0, 0, 0}, 1.0);
    for (const RayFileType type : kSixFormats) {
        SCOPED_TRACE(FormatName(type));
        TempDir dir;
        const std::string source = dir.File("source" + std::string(FindRayFormat(type)->extension));
        // Through the centre, and then passing far beside it.
        const std::vector<Ray> through = {{-5, 0, 0, 1, 0, 0, 1}, {0, 7, 0, 0, -1, 0, 2}, {0, 0, 3, 0, 0, 1, 0.5f}};
        // The ray along x at y=4 and the ray along -y at x=2 both stay more than one unit from the
        // centre, so both miss.
        const std::vector<Ray> beside = {{-5, 4, 0, 1, 0, 0, 1}, {2, 7, 0, 0, -1, 0, 2}};
        for (const bool allHit : {true, false}) {
            // The same source path is rewritten for each case, so the second trace reads only its
            // own rays.
            WriteSourceFile(type, source, allHit ? through : beside);
            const std::string hitPath = dir.File(allHit ? "all.hit" : "none.hit");
            RaytraceResult result;
            ASSERT_TRUE(TraceRayFile(type, source, &sphere, hitPath, nullptr, result));
            const std::string dumpPath = RaytraceDumpPath(hitPath, source, type);
            if (allHit) {
                EXPECT_EQ(result.hitCount, 3);
                EXPECT_FALSE(Exists(dumpPath));
                EXPECT_EQ(ReadRays(type, hitPath).size(), 3u);
                // 1 + 2 + 0.5 = 3.5 is exact in binary, so equality is safe here; the dumped 1 + 2
                // = 3.0 below is exact likewise.
                EXPECT_EQ(result.hitFlux, 3.5);
            } else {
                EXPECT_EQ(result.dumpedCount, 2);
                EXPECT_EQ(result.dumpedFlux, 3.0);
                // The hit file is created even when it gets no rays.
                EXPECT_TRUE(Exists(hitPath));
                EXPECT_TRUE(ReadRays(type, hitPath).empty());
                EXPECT_EQ(ReadRays(type, dumpPath).size(), 2u);
            }
        }
    }
    EXPECT_TRUE(messages.Texts().empty());
}

// The hits and the misses of a Zemax or TracePro file are sources of
// their own: each header states its own rays' flux as the source's flux
// too, not that of the file they were traced from.
TEST(Raytrace, TracedZemaxAndTraceProHeadersStateTheirOwnFluxAsTheSources) {
    // Traces one Zemax and one TracePro source against the unit sphere, then reads both output
    // headers.
    RecordingMessages messages;
    const CSphere sphere({0, 0, 0}, 1.0);
    // Through the centre, beside it, through it again.
    const std::vector<Ray> rays = {{-5, 0, 0, 1, 0, 0, 1}, {-5, 4, 0, 1, 0, 0, 2}, {0, 7, 0, 0, -1, 0, 0.25f}};
    for (const RayFileType type : {RayFileZemax, RayFileTracePro}) {
        SCOPED_TRACE(FormatName(type));
        TempDir dir;
        const std::string extension = FindRayFormat(type)->extension;
        const std::string source = dir.File("source" + extension), hitPath = dir.File("traced" + extension);
        WriteSourceFile(type, source, rays);
        RaytraceResult result;
        ASSERT_TRUE(TraceRayFile(type, source, &sphere, hitPath, nullptr, result));
        // Rays 0 and 2 hit, giving 1 + 0.25 = 1.25; ray 1 misses and carries flux 2 into the dump
        // file.
        const std::pair<std::string, float> outputs[] = {{hitPath, 1.25f},
                                                         {RaytraceDumpPath(hitPath, source, type), 2.0f}};
        for (const auto& [path, flux] : outputs) {
            SCOPED_TRACE(path);
            RayFileLayout layout;
            ASSERT_TRUE(ReadRayFileLayout(path, type, layout));
            // Both the file's flux and its source flux must equal the rays the file itself holds.
            EXPECT_EQ(layout.dat.flux, flux);
            EXPECT_EQ(layout.dat.sourceFlux, flux);
        }
    }
    EXPECT_TRUE(messages.Texts().empty());
}

// A ray from x=3 heading along -x crosses a unit sphere centred at x=1 and leaves it at x=0. The
// exit point is therefore exactly the coordinate origin, and an all-zero position must still count
// as a hit.
TEST(Raytrace, AnExitPointAtTheOriginIsAHit) {
    TempDir dir;
    const std::string source = dir.File("source.dat");
    WriteSourceFile(RayFileZemax, source, {{3, 0, 0, -1, 0, 0, 1}});
    const CSphere sphere({1, 0, 0}, 1.0);
    RaytraceResult result;
    ASSERT_TRUE(TraceRayFile(RayFileZemax, source, &sphere, dir.File("hit.dat"), nullptr, result));
    EXPECT_EQ(result.hitCount, 1);
    const std::vector<Ray> hits = ReadRays(RayFileZemax, dir.File("hit.dat"));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].x, 0.0f);
    // The exit record keeps the ray's direction.
    EXPECT_EQ(hits[0].l, -1.0f);
}

TEST(Raytrace, ChunksAreTracedInOrderAcrossTheirBoundaries) {
    TempDir dir;
    const std::string source = dir.File("big.dat");
    // RecordsPerChunk + 777 rays span two chunks, so the boundary between them is crossed.
    const int count = RecordsPerChunk + 777;
    std::vector<Ray> rays(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)  // every third ray passes beside the unit sphere
        rays[size_t(i)] = {-5, i % 3 ? 0.0f : 3.0f, 0, 1, 0, 0, float(i)};
    WriteSourceFile(RayFileZemax, source, rays);
    const CSphere sphere({0, 0, 0}, 1.0);
    RaytraceResult result;
    RecordingProgress progress;
    ASSERT_TRUE(TraceRayFile(RayFileZemax, source, &sphere, dir.File("hit.dat"), &progress, result));
    const std::vector<Ray> hits = ReadRays(RayFileZemax, dir.File("hit.dat"));
    // The literal dump name follows the Zemax rule in DumpPathTable.
    const std::vector<Ray> dumps = ReadRays(RayFileZemax, dir.File("hit[DUMP].dat"));
    ASSERT_EQ(int64_t(hits.size() + dumps.size()), int64_t(count));
    EXPECT_EQ(result.dumpedCount, int64_t(dumps.size()));
    // The flux numbers the rays: both files keep the source's order.
    for (size_t i = 1; i < hits.size(); ++i) ASSERT_LT(hits[i - 1].flux, hits[i].flux);
    for (size_t i = 1; i < dumps.size(); ++i) ASSERT_LT(dumps[i - 1].flux, dumps[i].flux);
    // The first hit runs along x through the centre and exits the unit sphere at x=1.
    EXPECT_EQ(hits.front().x, 1.0f);
    // Progress must have been reported both as fractions and through yields during a trace of this
    // size.
    EXPECT_FALSE(progress.fractions.empty());
    EXPECT_GT(progress.yields, 0);
}

TEST(Raytrace, ACancelledTraceLeavesNeitherHitNorDumpFile) {
    TempDir dir;
    // Three chunks' worth of rays, so cancelling after the first report leaves work still pending.
    std::vector<Ray> rays(size_t(RecordsPerChunk) * 3, Ray{-5, 0, 0, 1, 0, 0, 1});
    // Every even-indexed ray moves to y=3 and misses, so both outputs would have been written had
    // the trace finished.
    for (size_t i = 0; i < rays.size(); i += 2) rays[i].y = 3;  // half miss
    // Speos records stream on a road of their own.
    for (const RayFileType type : {RayFileZemax, RayFileSpeos}) {
        SCOPED_TRACE(FindRayFormat(type)->name);
        const std::string extension = FindRayFormat(type)->extension;
        const std::string source = dir.File("big" + extension), hit = dir.File("hit" + extension);
        WriteSourceFile(type, source, rays);
        const CSphere sphere({0, 0, 0}, 1.0);
        CancelAfter progress(1, CancelAfter::Reports);  // after the first chunk
        RecordingMessages messages;
        RaytraceResult result;
        // A cancelled trace returns false, posts no message and removes both partial outputs.
        EXPECT_FALSE(TraceRayFile(type, source, &sphere, hit, &progress, result));
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_FALSE(Exists(hit));
        EXPECT_FALSE(Exists(RaytraceDumpPath(hit, source, type)));
    }
}

// A trace in which every ray hits leaves no dump file, also where an
// earlier trace to the same name left one: it would pass for these hits'.
TEST(Raytrace, NoMissLeavesNoDumpFileOfAnEarlierTrace) {
    TempDir dir;
    const std::string source = dir.File("source.dat");
    // All 100 rays pass through the centre, so no ray is dumped.
    WriteSourceFile(RayFileZemax, source, std::vector<Ray>(100, Ray{-5, 0, 0, 1, 0, 0, 1}));
    // A dump file left by an earlier trace of the same name must be removed, not kept.
    WriteBytes(dir.File("hit[DUMP].dat"), "an earlier trace's dumped rays");
    const CSphere sphere({0, 0, 0}, 1.0);
    RecordingMessages messages;
    RaytraceResult result;
    ASSERT_TRUE(TraceRayFile(RayFileZemax, source, &sphere, dir.File("hit.dat"), nullptr, result));
    EXPECT_EQ(result.hitCount, 100);
    EXPECT_TRUE(Exists(dir.File("hit.dat")));
    EXPECT_FALSE(Exists(dir.File("hit[DUMP].dat")));
    EXPECT_TRUE(messages.Texts().empty());
}

// Each refusal must return false, post exactly one message, leave the source's bytes untouched and
// create no output.
TEST(Raytrace, RefusalsLeaveNoFilesBehind) {
    TempDir dir;
    const std::string source = dir.File("source.dat");
    WriteSourceFile(RayFileZemax, source, {{0, 0, -5, 0, 0, 1, 1}});
    const std::string sourceBytes = ReadBytes(source);
    // A source whose name is what a trace to "s.dat" would dump into.
    const std::string dumpNamed = dir.File("s[DUMP].dat");
    // Tracing to "s.dat" would dump into this very file, so that trace has to be refused.
    WriteSourceFile(RayFileZemax, dumpNamed, {{0, 0, -5, 0, 0, 1, 1}});
    const CSphere sphere({0, 0, 0}, 1.0);
    struct Case {
        const char* name;
        const CGeometry* geometry;
        std::string sourcePath, hitPath, message;
    };
    const Case cases[] = {
        {"no geometry", nullptr, source, dir.File("a.dat"), NoGeometryText},
        {"the hit path is the source", &sphere, source, source, WriteOntoSourceText + source},
        {"the dump path is the source", &sphere, dumpNamed, dir.File("s.dat"), WriteOntoSourceText + dumpNamed},
        {"a missing source", &sphere, dir.File("missing.dat"), dir.File("b.dat"), CanNotOpenFileText},
        {"an output that cannot be created", &sphere, source, dir.File("no/such/dir/c.dat"),
         CanNotCreateFileText + dir.File("no/such/dir/c.dat") + "\nNo such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessages messages;
        RaytraceResult result;
        // Every case uses Zemax; each geometry, source and hit path comes from the table.
        EXPECT_FALSE(TraceRayFile(RayFileZemax, c.sourcePath, c.geometry, c.hitPath, nullptr, result));
        ASSERT_EQ(messages.Texts().size(), 1u);
        EXPECT_EQ(messages.Texts()[0], c.message);
        EXPECT_EQ(ReadBytes(source), sourceBytes);
        // "s.dat" is listed as well, because the case whose dump path is the source must not
        // create its hit file either.
        for (const char* name : {"a.dat", "a[DUMP].dat", "b.dat", "b[DUMP].dat", "s.dat"})
            EXPECT_FALSE(Exists(dir.File(name))) << name;
    }
}

// Checks how the dump path is built. "[DUMP]" goes before the last extension of the hit path;
// LucidShape and Speos also add their name, since both use ".ray". A hit path with no extension
// takes the source's directory and extension, a dot in a directory is not an extension, and a bare
// source name gives "./".
TEST(Raytrace, DumpPathTable) {
    struct Case {
        const char* name;
        std::string hit, source;
        RayFileType type;
        std::string dump;
    };
    const Case cases[] = {
        {"Zemax", "/out/traced.dat", "/in/src.dat", RayFileZemax, "/out/traced[DUMP].dat"},
        {"LucidShape", "/out/traced.ray", "/in/src.ray", RayFileLucidShape, "/out/traced_LucidShape[DUMP].ray"},
        {"Speos", "/out/traced.ray", "/in/src.ray", RayFileSpeos, "/out/traced_Speos[DUMP].ray"},
        {"LightTools", "t.v2.txt", "/in/src.txt", RayFileLightTools, "t.v2[DUMP].txt"},
        {"no extension: beside the source", "/out/traced", "/in/src.dis", RayFileAsap, "/in/traced[DUMP].dis"},
        {"a dot only in a directory", "/out.d/traced", "/in/src.src", RayFileTracePro, "/in/traced[DUMP].src"},
        {"bare names", "traced", "src.dat", RayFileZemax, "./traced[DUMP].dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RaytraceDumpPath(c.hit, c.source, c.type), c.dump);
    }
}

TEST(Raytrace, ResultLinesAreWrittenWithoutTheLocale) {
    // Under a German locale the decimal separator would be a comma, so the expected lines prove
    // the formatting ignores it.
    ScopedGermanLocale german;
    RaytraceResult result;
    result.seconds = 1.25;
    result.hitCount = 3;
    result.hitFlux = 2.26;
    result.dumpedCount = 4;
    result.dumpedFlux = 1234.56;
    const auto lines = RaytraceResultLines(result);
    // Seconds are shown with three decimals (1.25 gives 1.250) and flux with one (2.26 gives 2.3,
    // 1234.56 gives 1234.6).
    EXPECT_EQ(lines[0], "All rays were traced for 1.250 sec");
    EXPECT_EQ(lines[1], "Number of rays, that hit the geometry := 3 / 2.3 lm");
    EXPECT_EQ(lines[2], "Number of dumped rays := 4 / 1234.6 lm");
    // Without a result dialog the lines go to the message sink.
    RecordingMessages messages;
    // All three lines are joined by newlines into a single message with its own caption.
    ShowRaytraceResult(result);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, lines[0] + "\n" + lines[1] + "\n" + lines[2]);
    EXPECT_EQ(messages.Messages()[0].caption, "Raytracing result");
}

TEST(Raytrace, RecordsTracedOnThePoolSumInOrder) {
    const CSphere sphere({0, 0, 0}, 1.0);
    // Every fourth ray sits at y=2 and misses, giving 2500 misses and 7500 hits. Flux cycles
    // through 0.001 times 0 to 12, and every wavelength is 600.
    std::vector<SpeosRay> source(10000);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = {-5, i % 4 ? 0.5f : 2.0f, 0, 1, 0, 0, 600.0f, 0.001f * float(i % 13)};
    std::vector<SpeosRay> traced(source.size());
    std::vector<uint8_t> hit(source.size());
    // With a pool of kRaytraceWorkers threads the records are split between workers.
    CWorkerPool pool(kRaytraceWorkers);
    const RaytraceResult first = TraceRecords(sphere, source.data(), traced.data(), hit.data(), source.size(), pool,
                                              nullptr);
    // A second run over the same records must give bit-identical sums, which holds only if the
    // partial sums are added in a fixed order.
    const RaytraceResult again = TraceRecords(sphere, source.data(), traced.data(), hit.data(), source.size(), pool,
                                              nullptr);
    EXPECT_EQ(first.hitCount, 7500);
    EXPECT_EQ(first.hitFlux, again.hitFlux) << "the same sums whatever the threads' timing";
    EXPECT_EQ(first.dumpedFlux, again.dumpedFlux);
    for (size_t i = 0; i < source.size(); ++i) {
        ASSERT_EQ(hit[i], i % 4 ? 1 : 0);
        ASSERT_EQ(traced[i].wavelength, 600.0f);
        ASSERT_EQ(traced[i].flux, source[i].flux);
        ASSERT_EQ(traced[i].y, source[i].y);
        // A hit at y=0.5 exits the unit sphere at x = sqrt(1 - 0.25) = sqrt(0.75); a miss keeps
        // x=-5.
        ASSERT_NEAR(traced[i].x, i % 4 ? std::sqrt(0.75) : -5.0, 1e-6);
    }
}

// ---- the document's entry points

TEST(DocumentRaytrace, LoadedRaysAllShownTracedWhenOnlyEverySecondWasShown) {
    RecordingMessages messages;
    RecordingResultView view;
    TempDir dir;
    const std::string path = dir.File("rays.dat");
    // 180 rays for a budget of 100: all kept in memory, every second shown.
    std::vector<Ray> rays;
    // Indices divisible by 3 sit at y=4 and miss: 60 misses, 120 hits, and 60 * 0.5 = 30 dumped
    // flux.
    for (int i = 0; i < 180; ++i) rays.push_back({-5, i % 3 ? 0.25f : 4.0f, 0, 1, 0, 0, 0.5f});
    WriteSourceFile(RayFileZemax, path, rays);
    DATFile file;
    // A budget of 100 for 180 rays keeps all of them loaded but shows only every second one, 90 in
    // all.
    ASSERT_TRUE(file.Load(path, 100));
    ASSERT_EQ(file.loadedRayCount, 180);
    ASSERT_EQ(file.shownRayCount, 90);

    double dumpedFlux = -1;
    int32_t dumpedCount = -1;
    // Without geometry the call returns false and leaves its output arguments and the result view
    // untouched, as the -1 values show.
    EXPECT_FALSE(file.TraceLoadedRays(dumpedFlux, dumpedCount)) << "no geometry yet";
    EXPECT_EQ(dumpedCount, -1);
    EXPECT_TRUE(view.shown.empty());

    file.geometry = std::make_shared<CSphere>(Vector3d{0, 0, 0}, 1.0);
    ASSERT_TRUE(file.TraceLoadedRays(dumpedFlux, dumpedCount));
    EXPECT_EQ(dumpedCount, 60);
    EXPECT_DOUBLE_EQ(dumpedFlux, 30.0);
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0].hitCount, 120);
    // After tracing, every loaded ray is shown.
    ASSERT_EQ(file.shownRayCount, 180);
    EXPECT_EQ(file.chosenRuleRayCount, 180) << "every traced ray takes the chosen length rule";
    for (int i = 0; i < 180; ++i) {
        const bool hit = i % 3 != 0;
        // A hit at y=0.25 exits at x = sqrt(1 - 0.0625), and a miss stays at -5. Only displayRays
        // changes; loadedRays keeps the values as read.
        EXPECT_NEAR(file.displayRays[size_t(i)].x, hit ? std::sqrt(1 - 0.0625) : -5.0, 1e-6) << i;
        EXPECT_EQ(file.loadedRays[size_t(i)].x, -5.0f) << "the rays as read stay";
    }
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(DocumentRaytrace, TraceFileWritesAndShowsTheResultOrSaysWhatIsMissing) {
    RecordingResultView view;
    TempDir dir;
    const std::string path = dir.File("rays.src");
    // The second ray, at y=9, passes beside the box and is dumped with flux 2.
    WriteSourceFile(RayFileTracePro, path, {{-5, 0, 0, 1, 0, 0, 1}, {-5, 9, 0, 1, 0, 0, 2}});
    SRCFile file;
    ASSERT_TRUE(file.Load(path, 100));
    {
        // Scoped to the block, so only the refusal without geometry is recorded here.
        RecordingMessages messages;
        file.TraceFile(dir.File("out.src"));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{NoGeometryText});
        EXPECT_TRUE(view.shown.empty());
    }
    // Once a geometry is set, the same call writes both out.src and its dump and hands one result
    // to the view.
    file.geometry = std::make_shared<CBox>(Vector3d{0, 0, 0}, Vector3d{1, 1, 1});
    file.TraceFile(dir.File("out.src"));
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0].hitCount, 1);
    EXPECT_EQ(view.shown[0].dumpedFlux, 2.0);
    EXPECT_EQ(ReadRays(RayFileTracePro, dir.File("out.src")).size(), 1u);
    EXPECT_EQ(ReadRays(RayFileTracePro, dir.File("out[DUMP].src")).size(), 1u);
    // No pass is left running once TraceFile has returned.
    EXPECT_FALSE(file.IsPassRunning());
}

// The hits and the dumped rays of a trace come together or not at all:
// whichever of the two a full disk, a read-only folder or a name taken by a
// folder stops, neither is left, a hit file of that name from before stays
// as it was, and one message names the file and says why.
TEST(Raytrace, AnOutputThatFailsLeavesNeitherFile) {
    struct Case {
        const char* name;
        int hitEvery;   // one ray in this many hits the sphere
        long limit;     // bytes a file may grow to; 0: no limit
        bool readOnly;  // the output folder takes no new file
        bool dumpNameTaken;
        const char* message;  // followed by the path of ...
        const char* named;    // ... this file
        const char* reason;   // the line under them
    };
    // hitEvery 1 makes every ray a hit, so the hit file exceeds the size limit. hitEvery 10 leaves
    // 18000 misses, so the dump file is the one that grows. The other two cases fail on a
    // directory taking the dump name and on a folder that refuses new files.
    const Case cases[] = {
        {"the hits on a full disk", 1, 100000, false, false, CanNotWriteFileText, "hit.dat", "File too large"},
        {"the dumped rays on a full disk", 10, 100000, false, false, CanNotWriteFileText, "hit[DUMP].dat",
         "File too large"},
        {"the dumped rays cannot take their name", 2, 0, false, true, CanNotWriteFileText, "hit[DUMP].dat",
         "Is a directory"},
        {"a read-only folder", 2, 0, true, false, CanNotCreateFileText, "hit.dat", "Permission denied"},
    };
    const CSphere sphere({0, 0, 0}, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // All 20000 rays start at y=3 and miss; the next line moves every hitEvery-th ray to y=0
        // so it hits.
        std::vector<Ray> rays(20000, Ray{-5, 3, 0, 1, 0, 0, 1});
        for (size_t i = 0; i < rays.size(); i += size_t(c.hitEvery)) rays[i].y = 0;
        const std::string source = dir.File("source.dat");
        WriteSourceFile(RayFileZemax, source, rays);
        const std::string out = dir.File("out");
        mkdir(out.c_str(), 0755);
        // This earlier hit file must still hold its bytes after the failed trace.
        WriteBytes(out + "/hit.dat", "previous hits");
        if (c.dumpNameTaken) {
            mkdir((out + "/hit[DUMP].dat").c_str(), 0755);
            // A file inside keeps the directory that takes the dump name non-empty.
            WriteBytes(out + "/hit[DUMP].dat/x", "");
        }
        std::optional<ReadOnlyFolder> readOnly;
        // The folder is read-only only in that one case, and only until the reset after the trace.
        if (c.readOnly) readOnly.emplace(out);
        RecordingMessages messages;
        RaytraceResult result;
        auto trace = [&] { return TraceRayFile(RayFileZemax, source, &sphere, out + "/hit.dat", nullptr, result); };
        // The file size limit wraps only the trace itself, and only where a case sets one.
        const bool traced = c.limit > 0 ? WithFileSizeLimit(c.limit, trace) : trace();
        readOnly.reset();
        EXPECT_FALSE(traced);
        // Exactly one message: the case's text, then the full path of the failing file, then a
        // newline and the system's reason.
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{std::string(c.message) + out + "/" + c.named + "\n" + c.reason});
        EXPECT_EQ(ReadBytes(out + "/hit.dat"), "previous hits");
        size_t names = 0;
        // Only the earlier hit.dat may remain, plus the directory that took the dump name in that
        // case; no partial hit or dump file is left.
        for (const auto& entry : std::filesystem::directory_iterator(out)) {
            ++names;
            EXPECT_TRUE(entry.path().filename() == "hit.dat" || (c.dumpNameTaken && entry.is_directory()))
                << entry.path();
        }
        EXPECT_EQ(names, c.dumpNameTaken ? 2u : 1u);
    }
}
