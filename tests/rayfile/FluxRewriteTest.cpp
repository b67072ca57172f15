/*
 * Tests that RewriteRayFileFlux changes each stored ray flux of a Zemax or Speos ray file by a
 * flux rule and recomputes the header totals, while every other byte keeps its value. Each test
 * builds a source in a TempDir through the fixtures, runs the rewrite and compares the target's
 * raw bytes with the source at fixed offsets, reading floats with FloatAt. Other tests check three
 * more things. Formats other than Zemax and Speos, and a missing source, are declined without a
 * target. Refusals and failed reads or writes give exactly one message and leave an earlier
 * destination unchanged. The Zemax header count follows the records actually written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "ConversionFixtures.h"
#include "RayFileFixtures.h"
#include "rayfile/FluxRewrite.h"
#include "rayfile/RayFileTarget.h"
#include "support/Fakes.h"

namespace {

// Reads a native-endian float at a byte offset; memcpy avoids a misaligned or aliasing read, and
// the caller must keep at + 4 within the string.
float FloatAt(const std::string& bytes, size_t at) {
    float value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// One row of the rule table; unit only matters to the Speos header check, where a Recount of watt
// data is converted to lumen.
struct RuleCase {
    const char* name;
    RayFileType type;
    FluxRule rule;
    FluxUnit unit;
};

// What a rule does to one stored flux, and the lumen total the header gets.
double NewFlux(const RuleCase& c, double f, double headerLumen) {
    // Computes in double, then rounds to float as the file stores floats. For the normalised rule
    // the two divisions by 683 cancel, so a ray of 64 under a header total of 640 becomes 0.1.
    switch (c.rule) {
        case FluxRule::LumenToWatt: return float(f / 683.0);
        case FluxRule::LumenToWattNormalised: return float((f / 683.0) / (headerLumen / 683.0));
        case FluxRule::WattToLumen: return float(f * 683.0);
        case FluxRule::Recount: return float(f);
    }
    // Reached only by a value outside the four rules.
    return 0;
}

}  // namespace

TEST(RewriteRayFileFlux, EveryRuleOnZemaxAndSpeos) {
    const RuleCase cases[] = {
        {"Zemax lumen to watt", RayFileZemax, FluxRule::LumenToWatt, FluxUnit::Lumen},
        {"Zemax normalised", RayFileZemax, FluxRule::LumenToWattNormalised, FluxUnit::Lumen},
        {"Zemax watt to lumen", RayFileZemax, FluxRule::WattToLumen, FluxUnit::Lumen},
        {"Zemax recount", RayFileZemax, FluxRule::Recount, FluxUnit::Lumen},
        {"Speos lumen to watt", RayFileSpeos, FluxRule::LumenToWatt, FluxUnit::Lumen},
        {"Speos normalised", RayFileSpeos, FluxRule::LumenToWattNormalised, FluxUnit::Lumen},
        {"Speos watt to lumen", RayFileSpeos, FluxRule::WattToLumen, FluxUnit::Lumen},
        {"Speos recount in lumen", RayFileSpeos, FluxRule::Recount, FluxUnit::Lumen},
        {"Speos recount in watt", RayFileSpeos, FluxRule::Recount, FluxUnit::Watt},
    };
    TempDir dir;
    for (const RuleCase& c : cases) {
        // The stray case appends three bytes after the last record; they must be copied unchanged
        // and not counted as a ray.
        for (bool stray : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (stray ? ", stray bytes" : ""));
            const std::string source = dir.File("source");
            const std::string target = dir.File("target");
            const std::vector<Ray> rays = NumberedRays(25);
            WriteSourceFile(c.type, source, rays, 640.0f);
            if (stray) WriteBytes(source, ReadBytes(source) + "xyz");
            const std::string in = ReadBytes(source);
            const bool zemax = c.type == RayFileZemax;
            // Zemax has a 208-byte header and 28-byte records, Speos a 28-byte header and 32-byte
            // records, and the flux is the last four bytes of a record. Speos ray 2's flux is
            // therefore at 28 + 2*32 + 28 = 120.
            const size_t header = zemax ? 208 : 28, record = zemax ? 28 : 32, fluxAt = record - 4;
            // The fixture's header total, used only by the normalised rule.
            const double headerLumen = zemax ? kZemaxFlux : kSpeosFlux;

            RecordingMessages messages;
            RecordingProgress progress;
            const FluxRewriteResult result = RewriteRayFileFlux(source, target, c.rule, c.unit, &progress);
            EXPECT_TRUE(messages.Texts().empty());
            ASSERT_TRUE(result.handled && result.written);
            EXPECT_EQ(result.rayCount, 25);
            // Even a 25-ray file must report progress at least once.
            EXPECT_GE(progress.yields, 1);
            const std::string out = ReadBytes(target);
            ASSERT_EQ(out.size(), in.size());
            if (stray) {
                EXPECT_EQ(out.substr(out.size() - 3), "xyz");
            }

            // The normalised rule's header total is 1.0 and not the sum of its fluxes; every other
            // rule sums the expected fluxes.
            double total = c.rule == FluxRule::LumenToWattNormalised ? 1.0 : 0.0;
            for (size_t i = 0; i < rays.size(); ++i) {
                const size_t at = header + i * record;
                // Everything but the flux stays, the wavelength included.
                EXPECT_EQ(out.compare(at, fluxAt, in, at, fluxAt), 0) << "ray " << i;
                const double expected = NewFlux(c, rays[i].flux, headerLumen);
                EXPECT_EQ(FloatAt(out, at + fluxAt), float(expected)) << "ray " << i;
                if (c.rule != FluxRule::LumenToWattNormalised) total += expected;
            }
            // In Zemax both header floats at bytes 108 and 112 get the new total, and the bytes
            // around them stay. No watt total is reported.
            if (zemax) {
                EXPECT_EQ(out.compare(0, 108, in, 0, 108), 0);
                EXPECT_EQ(out.compare(116, 92, in, 116, 92), 0);
                EXPECT_EQ(FloatAt(out, 108), float(total));
                EXPECT_EQ(FloatAt(out, 112), float(total));
                EXPECT_EQ(result.lumen, float(total));
                EXPECT_FALSE(result.watt);
            } else {
                // When the rule leaves the fluxes in watts, the Speos lumen field at byte 24 is
                // total * 683; otherwise the total is already in lumen. The watt field at byte 0
                // is always lumen / 683, so the normalised total of 1.0 gives 683 lm and 1 W.
                const bool toLumen = c.rule == FluxRule::LumenToWatt || c.rule == FluxRule::LumenToWattNormalised ||
                                     (c.rule == FluxRule::Recount && c.unit == FluxUnit::Watt);
                const float lumen = float(toLumen ? total * 683.0 : total);
                EXPECT_EQ(out.compare(4, 20, in, 4, 20), 0);
                EXPECT_EQ(FloatAt(out, 24), lumen);
                EXPECT_EQ(FloatAt(out, 0), float(double(lumen) / 683.0));
                EXPECT_EQ(result.lumen, lumen);
                ASSERT_TRUE(result.watt);
                EXPECT_EQ(*result.watt, float(double(lumen) / 683.0));
                if (c.rule == FluxRule::LumenToWattNormalised) {
                    EXPECT_EQ(lumen, 683.0f);
                    EXPECT_NEAR(*result.watt, 1.0f, 1e-6);
                }
            }
        }
    }
}

// A real 11-ray Speos file: after WattToLumen each flux reads 683, giving 11 * 683 = 7513 lm and
// 11 W. The float at record offset 24 must stay 550.
TEST(RewriteRayFileFlux, RealSpeosWattToLumenAndHeaderOnly) {
    TempDir dir;
    const std::string source = std::string(LS_SHARED_DATA_DIR) + "/rays/ansys_test_08_ray.ray";
    RecordingMessages messages;
    FluxRewriteResult result = RewriteRayFileFlux(source, dir.File("out.ray"), FluxRule::WattToLumen, FluxUnit::Watt,
                                                  nullptr);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.rayCount, 11);
    EXPECT_EQ(result.lumen, 7513.0f);
    EXPECT_EQ(*result.watt, 11.0f);
    const std::string out = ReadBytes(dir.File("out.ray"));
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(FloatAt(out, 28 + 32 * i + 24), 550.0f);
        EXPECT_EQ(FloatAt(out, 28 + 32 * i + 28), 683.0f);
    }

    // Only a header: no rays, totals 0, but 683 lm and 1 W when normalised.
    WriteBytes(dir.File("empty.ray"), ReadBytes(source).substr(0, 28));
    // A header-only file yields no rays, and its output is just the rewritten 28-byte header.
    for (FluxRule rule :
         {FluxRule::LumenToWatt, FluxRule::LumenToWattNormalised, FluxRule::WattToLumen, FluxRule::Recount}) {
        result = RewriteRayFileFlux(dir.File("empty.ray"), dir.File("empty-out.ray"), rule, FluxUnit::Watt, nullptr);
        ASSERT_TRUE(result.written);
        EXPECT_EQ(result.rayCount, 0);
        const bool normalised = rule == FluxRule::LumenToWattNormalised;
        EXPECT_EQ(result.lumen, normalised ? 683.0f : 0.0f);
        EXPECT_EQ(*result.watt, normalised ? 1.0f : 0.0f);
        EXPECT_EQ(ReadBytes(dir.File("empty-out.ray")).size(), 28u);
    }
    EXPECT_TRUE(messages.Texts().empty());
}

// Declining means handled is false with no message and no target, which leaves the caller free to
// try something else.
TEST(RewriteRayFileFlux, OtherFormatsAreNotHandled) {
    TempDir dir;
    for (RayFileType type : {RayFileAsap, RayFileLucidShape, RayFileTracePro, RayFileLightTools}) {
        SCOPED_TRACE(FormatName(type));
        WriteSourceFile(type, dir.File("source"), NumberedRays(3));
        RecordingMessages messages;
        const FluxRewriteResult result = RewriteRayFileFlux(dir.File("source"), dir.File("target"), FluxRule::Recount,
                                                            FluxUnit::Lumen, nullptr);
        EXPECT_FALSE(result.handled);
        EXPECT_FALSE(result.written);
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_FALSE(FileExists(dir.File("target")));
    }
    RecordingMessages messages;
    EXPECT_FALSE(
        RewriteRayFileFlux(dir.File("gone"), dir.File("target"), FluxRule::Recount, FluxUnit::Lumen, nullptr).handled);
    EXPECT_TRUE(messages.Texts().empty());
}

namespace {
// Hands out one chunk's worth of bytes, then fails.
class FailingRecords final : public IByteSource {
public:
    // The first call fills the whole request with zeros and reports it read; every later call
    // returns -1, so a rewrite needing a second read fails partway.
    int64_t Read(char* buffer, int64_t want) override {
        if (calls_++ > 0) return -1;
        std::memset(buffer, 0, size_t(want));
        return want;
    }

private:
    int calls_ = 0;
};
}  // namespace

// Refusals and failures: one message, and an earlier destination as it was.
TEST(RewriteRayFileFlux, FailuresLeaveTheDestinationAlone) {
    TempDir dir;
    const std::string zemax = dir.File("lamp.dat");
    // 400000 rays take about 11.2 MB of records, so the write passes the 1000000-byte limit of the
    // full-disk case and the injected reader is called more than once.
    WriteSourceFile(RayFileZemax, zemax, DistinctRays(400000));
    DatHeader spectral = ZemaxSourceHeader(2);
    // Spectral records are refused for every rule.
    spectral.rayFormatType = ZemaxSpectralRecords;
    WriteBytes(dir.File("spectral.dat"), HeaderBytes(spectral) + std::string(64, '\0'));
    DatHeader noLumen = ZemaxSourceHeader(2);
    // A header total of 0 or NaN gives nothing to normalise by, so the normalised rule refuses
    // both.
    noLumen.flux = 0;
    WriteBytes(dir.File("nolumen.dat"), HeaderBytes(noLumen) + RecordBytes(NumberedRays(2)));
    DatHeader nanLumen = ZemaxSourceHeader(2);
    nanLumen.flux = NAN;
    WriteBytes(dir.File("nanlumen.dat"), HeaderBytes(nanLumen) + RecordBytes(NumberedRays(2)));
    const std::string speosNoLumen = std::string(LS_SHARED_DATA_DIR) + "/rays/ansys_test_08_sdf_reference.ray";
    const std::string target = dir.File("target.dat");

    struct Case {
        const char* name;
        std::string source;
        FluxRule rule;
        std::string message;
        // failReads routes reads through FailingRecords; fullDisk runs under a file size limit.
        bool failReads = false;
        bool fullDisk = false;
    };
    const std::vector<Case> cases = {
        {"spectral Zemax", dir.File("spectral.dat"), FluxRule::Recount, ZemaxSpectralText},
        {"normalised by a lumen total of 0", dir.File("nolumen.dat"), FluxRule::LumenToWattNormalised,
         NoLumenTotalText + dir.File("nolumen.dat")},
        {"normalised by a lumen total not finite", dir.File("nanlumen.dat"), FluxRule::LumenToWattNormalised,
         NoLumenTotalText + dir.File("nanlumen.dat")},
        {"real Speos without lumen", speosNoLumen, FluxRule::LumenToWattNormalised, NoLumenTotalText + speosNoLumen},
        {"reader fails", zemax, FluxRule::WattToLumen, "Error rays from", true},
        {"full disk", zemax, FluxRule::WattToLumen, CanNotWriteFileText + target + "\nFile too large", false, true},
        {"destination is the source", zemax, FluxRule::Recount, WriteOntoSourceText + zemax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a target holding "earlier" to show that a failure never replaces
        // an existing destination.
        WriteBytes(target, "earlier");
        const std::string before = ReadBytes(c.source);
        RecordingMessages messages;
        FailingRecords failing;
        // Only the write-onto-source case uses the source itself as destination.
        const std::string destination = c.source == zemax && c.message == WriteOntoSourceText + zemax ? zemax : target;
        const auto run = [&] {
            return RewriteRayFileFlux(c.source, destination, c.rule, FluxUnit::Lumen, nullptr,
                                      c.failReads ? &failing : nullptr)
                .written;
        };
        // WithFileSizeLimit caps file size, so the write fails with the system's "File too large"
        // text.
        EXPECT_FALSE(c.fullDisk ? WithFileSizeLimit(1000000, run) : run());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(ReadBytes(target), "earlier");
        // The source must be unchanged too, even when it was named as the destination.
        EXPECT_EQ(ReadBytes(c.source), before);
    }
    // Five entries remain (the four sources and target.dat), so no partial or temporary file is
    // left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 5);
}

// The rewritten Zemax header counts the records written, also when the
// source's header said another number (a file cut or grown since it was
// written, a header written wrong); stray bytes after the last record are
// kept and counted as no record.
TEST(RewriteRayFileFlux, TheHeaderCountsTheRecordsWritten) {
    struct Case {
        const char* name;
        int32_t headerCount;
        int records;
        size_t strayBytes;
    };
    const Case cases[] = {
        {"header says more", 1500, 1000, 0},
        {"header says fewer", 10, 1000, 0},
        {"a part of a record after the last", 1000, 1000, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The header's count disagrees with the records that follow, or a partial record trails
        // them.
        WriteBytes(dir.File("s.dat"), HeaderBytes(ZemaxSourceHeader(c.headerCount)) +
                                          RecordBytes(DistinctRays(c.records)) + std::string(c.strayBytes, 'x'));
        RecordingMessages messages;
        const FluxRewriteResult result = RewriteRayFileFlux(dir.File("s.dat"), dir.File("t.dat"), FluxRule::WattToLumen,
                                                            FluxUnit::Watt, nullptr);
        ASSERT_TRUE(result.written);
        EXPECT_EQ(result.rayCount, c.records);
        const std::string written = ReadBytes(dir.File("t.dat"));
        // Output size is header plus whole records plus the untouched stray bytes, with
        // sizeof(Ray) taken as the record size.
        EXPECT_EQ(written.size(), DatHeader::Bytes + size_t(c.records) * sizeof(Ray) + c.strayBytes);
        int32_t count = 0;
        // The Zemax ray count sits at header byte 4 and must equal the records written, whatever
        // the source header said.
        std::memcpy(&count, written.data() + 4, sizeof count);
        EXPECT_EQ(count, c.records);
        EXPECT_TRUE(messages.Texts().empty());
    }
}
