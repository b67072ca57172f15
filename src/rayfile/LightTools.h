#pragma once
// LightTools ray files: text with a few header lines, a start marker, one
// line of numbers per ray and an end marker.
//
// What we write: CRLF lines, upper-case markers, seven "%e" numbers per ray
// separated by tabs. What we read is wider, because real exports differ:
// the markers in either case ("lt_startofdata"), data lines indented with
// blanks, an eighth column (the wavelength) and three-digit exponents. Each
// data line is one ray: its first seven numbers, the rest of the line is
// ignored. A line that does not hold seven numbers is no ray: blank lines
// are passed over, every other one is counted, so that the user learns how
// many there were and where the first one is.
// Every conversion here is locale-independent.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/InputFile.h"
#include "rayfile/Ray.h"

class CWorkerPool;

// ---- Writing -------------------------------------------------------------

constexpr int32_t LightToolsFluxFieldBytes = 10;
constexpr char LightToolsEndMarker[] = "LT_ENDOFDATA\r\n";
// Upper bound of one formatted data line ("-3.402823e+38" seven times).
constexpr size_t LightToolsMaxLineBytes = 128;

// The flux of header line 6: "%.4e" with a two-digit exponent, exactly ten
// characters ("1.2346e+03"). A negative flux loses one decimal to fit, a
// flux beyond the two-digit exponents is clamped, and NaN or infinity are
// written as text padded with blanks, so the field never outgrows its place.
std::string FormatLightToolsFlux(double flux);

// Header lines 1 to 7. `fluxField` goes into line 6 (ten blanks while the
// flux is not yet known); `fluxOffset`, when given, receives its byte offset
// from the start of the header. Line ends inside `dataName` become blanks.
std::string FormatLightToolsHeader(const std::string& dataName, const std::string& fluxField,
                                   int64_t* fluxOffset = nullptr);

// One data line ("%e\t" six times, "%e\r\n") into `out`, which has room for
// LightToolsMaxLineBytes; returns the bytes written.
size_t FormatLightToolsRay(const Ray& ray, char* out);

// ---- Number parsing ------------------------------------------------------

// A number: optional "-", digits, optionally "." and digits, optionally "e"
// or "E", an optional sign and digits; ".5" and "-.5" are numbers too. Every
// other byte separates numbers. Values are rounded to the nearest float;
// beyond the float range they become +-infinity or +-0.
//
// Skips separators from `cursor` to the next number before `end`, parses it
// into `value` and returns the byte after it; returns null (value 0) when
// no number starts before `end`. Never reads at or beyond `end`.
const char* ParseFloatAt(const char* cursor, const char* end, float& value);

// The number with index n (from 0) of `line`; false and 0 when the line
// holds fewer than n + 1 numbers.
bool ParseNthFloat(int n, std::string_view line, float& value);

// The first seven numbers of one data line into `ray` (missing ones 0);
// returns how many were found (at most 7).
int ParseLightToolsLine(const char* begin, const char* end, Ray& ray);
// What the decoder reads as a ray: the line's first seven fields (split at
// blanks, tabs, commas and semicolons) are each one whole number, with an
// optional sign, and finite as floats. Whatever follows the seventh (the
// wavelength column) is not looked at. False for words, broken numbers
// ("1.2.3", "4e"), fewer than seven fields and values beyond the float
// range; `ray` is then unspecified.
bool ParseLightToolsRay(const char* begin, const char* end, Ray& ray);

// ---- Finding the data ----------------------------------------------------

// Offset of the first data byte: the byte after the line that starts (after
// blanks) with "LT_STARTOFDATA" in either case; `size` when that line has no
// line end. -1 when the text holds no such line.
int64_t FindLightToolsDataStart(const char* text, size_t size);

// True when the text (up to its first zero byte) holds the start marker and
// the seventh number of the first data line is greater than 0.
bool IsLightToolsText(const char* bytes, size_t size);
// True when the file opens and its first 10,240 bytes hold the start marker.
bool IsLightToolsFile(const std::string& path);
// Reads `source` from where it stands until the start-marker line has been
// passed; returns the offset of the first data byte counted from where it
// stood, or -1 when the source ended without a marker (or a read failed).
int64_t FindLightToolsData(IByteSource& source);
// Reads from the file's current position to the first data byte and leaves
// the file there. False (file at its end) when there is no start marker.
bool SkipToLightToolsData(CInputFile& file);

// ---- Decoding the data section --------------------------------------------

// Turns the bytes of a data section, fed in pieces of any size, into rays.
// A line cut between two pieces is carried over and parsed whole. Rays go
// to the sink in file order, in batches of at most RecordsPerChunk.
// The whole lines of a large piece are cut into runs of lines parsed on
// helper threads and taken in file order, so rays, counts and line numbers
// are those of one thread reading line after line.
class CLightToolsDecoder {
public:
    // Returns false to stop decoding.
    using Sink = std::function<bool(const Ray* rays, size_t count, int64_t firstIndex)>;
    explicit CLightToolsDecoder(Sink sink);
    ~CLightToolsDecoder();
    CLightToolsDecoder(const CLightToolsDecoder&) = delete;
    CLightToolsDecoder& operator=(const CLightToolsDecoder&) = delete;

    // Whole lines of at least this many bytes in one piece are parsed on
    // helper threads (runs of lines of about `bytes` / the thread count);
    // 0 never. Tests and fuzzing lower it to reach the threads with small
    // texts. Not for a decoder that stops before a ray.
    void SetParallelBytes(size_t bytes) { parallelBytes_ = bytes; }
    static constexpr size_t DefaultParallelBytes = size_t(1) << 20;

    // Decodes the next piece; the sink gets the rays it completed. Returns
    // false once the data ended (end marker), the stop ray was reached or
    // the sink asked to stop: nothing more need be fed.
    bool Feed(const char* data, size_t size);
    // The data ended without a line end after the last line: that line is a
    // ray only when it holds seven numbers (a shorter one was cut off and
    // counts as a line that is no ray).
    // Hands on the last batch. Returns false when the sink asked to stop.
    bool Finish();

    // Stops before ray `index`; StopOffset() is then the offset, in the
    // data section, of the first byte of that ray's line (-1 while the data
    // did not reach it).
    void StopBeforeRay(int64_t index) { stopBeforeRay_ = index; }
    int64_t StopOffset() const { return stopOffset_; }
    bool StoppedBySink() const { return sinkStopped_; }
    bool SawEndMarker() const { return endMarker_; }
    int64_t RayCount() const { return rayCount_; }
    // Lines that are not blank and not rays (ParseLightToolsRay), and the
    // first of them, counted from 0 at the first line fed (-1: none).
    int64_t BadLineCount() const { return badLines_; }
    int64_t FirstBadLine() const { return firstBadLine_; }
    int64_t BytesFed() const { return bytesFed_; }

    // Lines longer than this that straddle two pieces keep only their start.
    static constexpr size_t MaxCarriedLineBytes = 65536;

private:
    // What the lines of one run held, parsed on a helper thread.
    struct LineRun {
        std::vector<Ray> rays;
        int64_t lines = 0;  // lines before the end marker, blank ones too
        int64_t badLines = 0;
        int64_t firstBadLine = -1;  // from 0 at the run's first line
        bool endMarker = false;
    };
    static void ParseRun(const char* begin, const char* end, LineRun& run);
    // Whole lines (`end` follows a line end), parsed on the helpers.
    void TakeLines(const char* begin, const char* end);
    bool UsePool();
    void TakeLine(const char* begin, const char* end, int64_t lineStart);
    bool Flush();

    std::unique_ptr<CWorkerPool> pool_;
    bool poolTried_ = false;
    std::vector<LineRun> runs_;
    size_t parallelBytes_ = DefaultParallelBytes;

    Sink sink_;
    std::vector<Ray> batch_;
    std::string carry_;
    int64_t rayCount_ = 0;
    int64_t flushedCount_ = 0;
    int64_t bytesFed_ = 0;
    int64_t lineStart_ = 0;  // data-section offset of the line being read
    int64_t lineIndex_ = 0;  // of the line being read, from 0
    int64_t badLines_ = 0;
    int64_t firstBadLine_ = -1;
    int64_t stopBeforeRay_ = -1;
    int64_t stopOffset_ = -1;
    bool sinkStopped_ = false;
    bool endMarker_ = false;
    bool done_ = false;
};

// Offset, from the first byte of the data section, of the first byte of the
// data line of ray `line` (counted from 0, as the decoder counts rays): 0 for
// line 0; the length of the data section when it holds fewer rays; -1 when
// the file cannot be opened. 64-bit throughout.
int64_t FindLineOffset(const std::string& path, int64_t line);
