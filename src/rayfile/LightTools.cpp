/*
 * Reads and writes LightTools ray text. On the writing side, header lines are built and each ray
 * becomes seven scientific numbers, using a fast digit path with std::to_chars as the fallback. On
 * the reading side, a byte-by-byte scanner that keeps its state across pieces finds the
 * start-marker line, and CLightToolsDecoder turns the data section into rays. The decoder carries
 * a partial line, running ray and line counters and a batch between Feed calls; the batch is
 * handed to the sink as it fills. Large pieces are split into runs of whole lines that helper
 * threads parse and that are merged in file order; Finish then parses any last unterminated line.
 */
#include "rayfile/LightTools.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "core/ExactPowersOfTen.h"
#include "core/NumberText.h"
#include "core/OrderedBlocks.h"
#include "core/WorkerPool.h"
#include "rayfile/ChunkReader.h"
#include "rayfile/RayStream.h"

namespace {

constexpr char StartMarker[] = "LT_STARTOFDATA";
// Excludes the terminating zero, so the scanner matches exactly the marker's visible characters.
constexpr size_t StartMarkerBytes = sizeof(StartMarker) - 1;
constexpr char ProgramUrl[] = "https://korva.example/lumascope";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Accepts a digit, "-digit", ".digit" or "-.digit", so a lone "-" or "." is a separator. The
// caller must ensure p < end, because *p is read unconditionally.
bool IsNumberStart(const char* p, const char* end) {
    if (IsDigit(*p)) return true;
    const char* q = p;
    if (*q == '-') ++q;
    if (q < end && IsDigit(*q)) return true;
    return q + 1 < end && *q == '.' && IsDigit(q[1]);
}

// Parses the number that starts at `p` (IsNumberStart holds) and returns
// the byte after it.
const char* ParseNumber(const char* p, const char* end, float& value) {
    value = 0;
    // A leading '+' never reaches here: ParseFloatAt treats it as a separator and
    // ParseLightToolsRay skips it.
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Out of the float range: decide between overflow and underflow from
        // the exponent's sign, which is all that from_chars leaves us.
        bool negativeExponent = false;
        // The last 'e' inside the consumed text decides the result: "1e-50" becomes 0 and "-1e50"
        // becomes -infinity.
        for (const char* c = p; c + 1 < result.ptr; ++c)
            if (*c == 'e' || *c == 'E') negativeExponent = c[1] == '-';
        const float magnitude = negativeExponent ? 0.0f : std::numeric_limits<float>::infinity();
        value = *p == '-' ? -magnitude : magnitude;
        return result.ptr;
    }
    // On any other failure the value is 0 and one byte is consumed, so a caller's scanning loop
    // still advances.
    if (result.ec != std::errc()) {
        value = 0;
        return p + 1;
    }
    return result.ptr;
}

// Finds the byte after the start-marker line, fed in pieces.
class CMarkerScanner {
public:
    // Feeds bytes that start at offset `base`; true when the data start was
    // found, with its offset in `dataStart`.
    bool Feed(const char* data, size_t size, int64_t base, int64_t& dataStart) {
        // LineStart skips leading blanks, Matching compares case-insensitively, and MidLine jumps
        // to the next line end. Because state_ and matched_ persist between calls, a marker split
        // across two pieces still matches. Bytes after the full marker, such as "\r" or other
        // text, do not stop the line from counting.
        for (size_t i = 0; i < size; ++i) {
            const char c = data[i];
            switch (state_) {
                case State::LineStart:
                    if (c == ' ' || c == '\t') break;
                    if (AsciiUpper(c) == StartMarker[0]) {
                        matched_ = 1;
                        state_ = State::Matching;
                    } else if (c != '\n') {
                        state_ = State::MidLine;
                    }
                    break;
                case State::Matching:
                    if (AsciiUpper(c) == StartMarker[matched_]) {
                        if (++matched_ == StartMarkerBytes) state_ = State::MarkerLine;
                    } else {
                        // A line end inside a partial match returns to LineStart, so the following
                        // line is still tested.
                        state_ = c == '\n' ? State::LineStart : State::MidLine;
                    }
                    break;
                case State::MidLine:
                case State::MarkerLine: {
                    const void* newline = std::memchr(data + i, '\n', size - i);
                    // The line end lies in a later piece; the state is kept and the next Feed goes
                    // on looking for it.
                    if (!newline) return false;
                    // The loop's ++i steps past the newline. For example, base 100 with the
                    // newline at i = 5 gives a data start of 106.
                    i = size_t(static_cast<const char*>(newline) - data);
                    if (state_ == State::MarkerLine) {
                        dataStart = base + int64_t(i) + 1;
                        return true;
                    }
                    state_ = State::LineStart;
                    break;
                }
            }
        }
        return false;
    }
    // True when the text ended on the marker line (no line end after it).
    bool OnMarkerLine() const { return state_ == State::MarkerLine; }

private:
    enum class State { LineStart, Matching, MidLine, MarkerLine };
    State state_ = State::LineStart;
    size_t matched_ = 0;
};

// "00", "01", ... "99".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// "%e" of the float's value ("-1.234568e+03"), the bytes std::to_chars
// writes for it (scientific, six decimals), several times faster: the value
// times an exact power of ten is one rounding step from the exact product,
// so its seven digits are those of the exact value unless it lies next to
// a tie, which is left to to_chars, as are values far from 1 and NaN or
// infinity. Every float gives to_chars's bytes (checked for all 2^32 once).
char* AppendNumber(char* out, float value) {
    const double magnitude = std::fabs(double(value));
    if (magnitude >= 1e-15 && magnitude < 1e28) {
        // floor(log10 |value|) from the binary exponent, put right below.
        const int binaryExponent = int((std::bit_cast<uint64_t>(magnitude) >> 52) & 0x7FF) - 1023;
        // Example: for 1234.5 the binary exponent is 10, and 789130 >> 18 = 3, which is the
        // decimal exponent.
        int exponent = (binaryExponent * 78913) >> 18;
        // Each try corrects the estimate by one decade up or down; if it never settles, the code
        // falls through to to_chars.
        for (int tries = 0; tries < 3; ++tries) {
            const int shift = 6 - exponent;
            // Keeps the index within kExactPowersOfTen[0..22].
            if (shift > 22 || shift < -22) break;
            const double scaled = shift >= 0 ? magnitude * kExactPowersOfTen[shift]
                                             : magnitude / kExactPowersOfTen[-shift];
            // Values just under 1e6 stay at this exponent, because they round up to 1000000 here.
            if (scaled < 999999.999) {
                --exponent;
                continue;
            }
            if (scaled >= 1e7) {
                ++exponent;
                continue;
            }
            const uint32_t whole = uint32_t(scaled);
            const double fraction = scaled - double(whole);
            // Near a tie, the single rounding of the product could pick the wrong side, so
            // to_chars decides.
            if (std::fabs(fraction - 0.5) < 1e-7) break;
            // Example: 1234.5 with shift 3 gives 1234500 exactly, written as "1.234500e+03".
            uint32_t digits = whole + (fraction > 0.5 ? 1 : 0);
            // 9999999.5 or more rounds to eight digits; the code rescales to 1.000000 and raises
            // the exponent.
            if (digits == 10000000) {
                digits = 1000000;
                ++exponent;
            }
            if (std::signbit(value)) *out++ = '-';
            // The six decimals are written as three two-digit pairs.
            const uint32_t decimals = digits % 1000000;
            out[0] = char('0' + digits / 1000000);
            out[1] = '.';
            std::memcpy(out + 2, kDigitPairs + 2 * (decimals / 10000), 2);
            std::memcpy(out + 4, kDigitPairs + 2 * (decimals / 100 % 100), 2);
            std::memcpy(out + 6, kDigitPairs + 2 * (decimals % 100), 2);
            out[8] = 'e';
            out[9] = exponent < 0 ? '-' : '+';
            // The fast-path range keeps the exponent between -15 and 27, so two digits always
            // suffice, as they do for "%e".
            std::memcpy(out + 10, kDigitPairs + 2 * (exponent < 0 ? -exponent : exponent), 2);
            return out + 12;
        }
    }
    // 64 bytes is far more than any "%e" of a double needs.
    return std::to_chars(out, out + 64, double(value), std::chars_format::scientific, 6).ptr;
}

}  // namespace

// ---- Writing -------------------------------------------------------------

std::string FormatLightToolsFlux(double flux) {
    // The word is padded with blanks to the ten-byte field.
    if (!std::isfinite(flux)) {
        std::string text = std::isnan(flux) ? "nan" : (flux > 0 ? "inf" : "-inf");
        text.resize(LightToolsFluxFieldBytes, ' ');
        return text;
    }
    // One decimal less for the minus sign keeps the field at ten characters.
    const int precision = flux < 0 ? 3 : 4;
    char buffer[64];
    // Precision 4 gives "d.dddde+XX" and precision 3 with a sign gives "-d.ddde+XX"; both are ten
    // bytes.
    char* end = std::to_chars(buffer, buffer + sizeof buffer, flux, std::chars_format::scientific, precision).ptr;
    std::string text(buffer, end);
    // A length other than ten happens only with a three-digit exponent. For example, 1e-120 gives
    // "1.0000e-120", which is clamped to "0.0000e+00".
    if (text.size() != size_t(LightToolsFluxFieldBytes)) {
        // A three-digit exponent: clamp rather than let the field grow.
        const bool tiny = text.find("e-") != std::string::npos;
        if (tiny) text = flux < 0 ? "-0.000e+00" : "0.0000e+00";
        else text = flux < 0 ? "-9.999e+99" : "9.9999e+99";
    }
    return text;
}

// The flux offset is taken just before the field is appended, so it points at the field's first
// byte. The ten-byte field can then be overwritten later without moving the bytes after it.
std::string FormatLightToolsHeader(const std::string& dataName, const std::string& fluxField, int64_t* fluxOffset) {
    // Line ends in the name would split the DATANAME line, so they become blanks.
    std::string name = dataName;
    std::replace(name.begin(), name.end(), '\r', ' ');
    std::replace(name.begin(), name.end(), '\n', ' ');
    std::string text;
    text += "# LightTools Ray Source File\r\n";
    text += "# Exported with KORVA LumaScope, ";
    text += ProgramUrl;
    text += " \r\n";
    text += "DATANAME: " + name + "\r\n";
    text += "LT_FAR_FIELD_DATA: NO\r\n";
    text += "LT_DATA_ORIGIN: 0\t0\t0\r\n";
    text += "LT_RADIANT_FLUX: ";
    if (fluxOffset) *fluxOffset = int64_t(text.size());
    text += fluxField;
    text += "\r\n";
    text += StartMarker;
    text += "\r\n";
    return text;
}

// Each number takes at most 13 bytes ("-d.dddddde+dd", since a float's decimal exponent has at
// most two digits). Seven numbers, six tabs and CRLF therefore total at most 99 bytes, within
// LightToolsMaxLineBytes.
size_t FormatLightToolsRay(const Ray& ray, char* out) {
    char* p = out;
    const float values[7] = {ray.x, ray.y, ray.z, ray.l, ray.m, ray.n, ray.flux};
    for (int i = 0; i < 6; ++i) {
        p = AppendNumber(p, values[i]);
        *p++ = '\t';
    }
    p = AppendNumber(p, values[6]);
    *p++ = '\r';
    *p++ = '\n';
    return size_t(p - out);
}

// ---- Number parsing ------------------------------------------------------

const char* ParseFloatAt(const char* cursor, const char* end, float& value) {
    // Any byte that cannot start a number is skipped, including '+', letters and a bare "e". For
    // example, "x+5" yields 5.
    value = 0;
    while (cursor < end && !IsNumberStart(cursor, end)) ++cursor;
    if (cursor >= end) return nullptr;
    return ParseNumber(cursor, end, value);
}

bool ParseNthFloat(int n, std::string_view line, float& value) {
    const char* cursor = line.data();
    const char* end = cursor + line.size();
    // Parses n + 1 numbers and keeps the last; n = 6 returns the seventh, the flux.
    for (int i = 0; i <= n; ++i) {
        cursor = ParseFloatAt(cursor, end, value);
        if (!cursor) {
            value = 0;
            return false;
        }
    }
    return true;
}

// This is the lenient reading, in which any byte separates numbers ("a1b2" gives 1 and 2). The
// decoder uses the stricter ParseLightToolsRay instead.
int ParseLightToolsLine(const char* begin, const char* end, Ray& ray) {
    float* fields[7] = {&ray.x, &ray.y, &ray.z, &ray.l, &ray.m, &ray.n, &ray.flux};
    int found = 0;
    const char* cursor = begin;
    for (; found < 7; ++found) {
        cursor = ParseFloatAt(cursor, end, *fields[found]);
        if (!cursor) break;
    }
    for (int i = found; i < 7; ++i) *fields[i] = 0;
    return found;
}

namespace {
bool IsFieldSeparator(char c) { return IsBlankBeforeLf(c) || c == ',' || c == ';'; }

// The whole marker, in either case: a line of words that merely starts with
// an "l" is a line that is no ray, not the end of the data.
bool IsEndMarker(const char* begin, const char* end) {
    constexpr std::string_view marker = "LT_ENDOFDATA";
    // Only the prefix is compared, so bytes after the marker on the same line are ignored.
    if (size_t(end - begin) < marker.size()) return false;
    for (size_t i = 0; i < marker.size(); ++i)
        if (AsciiUpper(begin[i]) != marker[i]) return false;
    return true;
}
}  // namespace

bool ParseLightToolsRay(const char* begin, const char* end, Ray& ray) {
    float* fields[7] = {&ray.x, &ray.y, &ray.z, &ray.l, &ray.m, &ray.n, &ray.flux};
    const char* p = begin;
    for (float* field : fields) {
        while (p < end && IsFieldSeparator(*p)) ++p;
        if (p < end && *p == '+') ++p;
        // A field that cannot begin a number, such as a word, rejects the line.
        if (p >= end || !IsNumberStart(p, end)) return false;
        p = ParseNumber(p, end, *field);
        // The number must end at a separator or at the line end. "1.2.3" stops at the second '.'
        // and "4e" stops at 'e', so both fail, and so does an overflow to infinity.
        if ((p < end && !IsFieldSeparator(*p)) || !std::isfinite(*field)) return false;
    }
    return true;
}

// ---- Finding the data ----------------------------------------------------

int64_t FindLightToolsDataStart(const char* text, size_t size) {
    CMarkerScanner scanner;
    int64_t dataStart = -1;
    if (scanner.Feed(text, size, 0, dataStart)) return dataStart;
    // If the text ends on the marker line, the data starts at the end of the text.
    return scanner.OnMarkerLine() ? int64_t(size) : -1;
}

bool IsLightToolsText(const char* bytes, size_t size) {
    if (size == 0) return false;
    // Only the bytes before the first zero byte are examined.
    if (const void* zero = std::memchr(bytes, '\0', size)) size = size_t(static_cast<const char*>(zero) - bytes);
    const int64_t start = FindLightToolsDataStart(bytes, size);
    if (start < 0) return false;
    const char* line = bytes + start;
    const char* end = bytes + size;
    if (const void* newline = std::memchr(line, '\n', size_t(end - line))) end = static_cast<const char*>(newline);
    float flux = 0;
    // Index 6 is the seventh number, the flux; when the data start has no line end after it, the
    // line runs to the end of the text.
    return ParseNthFloat(6, std::string_view(line, size_t(end - line)), flux) && flux > 0;
}

bool IsLightToolsFile(const std::string& path) {
    // A marker that lies beyond this many bytes is not found.
    constexpr int64_t SniffBytes = 10240;
    CInputFile file;
    if (!file.Open(path)) return false;
    std::string bytes(SniffBytes, '\0');
    const int64_t got = file.Read(bytes.data(), SniffBytes);
    if (got <= 0) return false;
    bytes.resize(size_t(got));
    if (const size_t zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
    return FindLightToolsDataStart(bytes.data(), bytes.size()) >= 0;
}

int64_t FindLightToolsData(IByteSource& source) {
    constexpr int64_t BlockBytes = 65536;
    CMarkerScanner scanner;
    std::unique_ptr<char[]> block(new char[BlockBytes]);
    int64_t offset = 0;
    for (;;) {
        const int64_t got = source.Read(block.get(), BlockBytes);
        // A clean end while still on the marker line puts the data start at the end; a read
        // failure (negative count) gives -1.
        if (got <= 0) return got == 0 && scanner.OnMarkerLine() ? offset : -1;
        int64_t dataStart = -1;
        // dataStart is counted from where reading began, because offset holds the bytes of the
        // earlier blocks.
        if (scanner.Feed(block.get(), size_t(got), offset, dataStart)) return dataStart;
        offset += got;
    }
}

bool SkipToLightToolsData(CInputFile& file) {
    // The scan reads past the data start, so the file is moved back to start + offset.
    const int64_t start = file.Tell();
    if (start < 0) return false;
    const int64_t offset = FindLightToolsData(file);
    return offset >= 0 && file.Seek(start + offset);
}

// ---- Decoding the data section --------------------------------------------

CLightToolsDecoder::CLightToolsDecoder(Sink sink) : sink_(std::move(sink)) { batch_.reserve(4096); }

CLightToolsDecoder::~CLightToolsDecoder() = default;

namespace {
enum class LineKind { EndMarker, Blank, Ray, Bad };

// The one reading of a data line, on whichever thread parses it.
LineKind ClassifyLine(const char* begin, const char* end, Ray& ray) {
    while (begin < end && IsBlankBeforeLf(*begin)) ++begin;
    // Leading blanks are skipped first, so an indented end marker is still recognised.
    if (IsEndMarker(begin, end)) return LineKind::EndMarker;
    if (ParseLightToolsRay(begin, end, ray)) return LineKind::Ray;
    // A line with nothing left after its blanks is Blank; anything else that is not a ray is Bad.
    return begin < end ? LineKind::Bad : LineKind::Blank;
}
}  // namespace

void CLightToolsDecoder::TakeLine(const char* begin, const char* end, int64_t lineStart) {
    Ray ray;
    const LineKind kind = ClassifyLine(begin, end, ray);
    if (kind == LineKind::EndMarker) {
        endMarker_ = true;
        done_ = true;
        return;
    }
    // Every line except the end marker gets an index, blank lines included, so FirstBadLine counts
    // blank lines as well.
    const int64_t line = lineIndex_++;
    if (kind != LineKind::Ray) {
        if (kind == LineKind::Bad && badLines_++ == 0) firstBadLine_ = line;
        return;
    }
    // The check runs before the ray is taken. With StopBeforeRay(3), rays 0 to 2 are taken and the
    // fourth ray's line start becomes the stop offset.
    if (rayCount_ == stopBeforeRay_) {
        stopOffset_ = lineStart;
        done_ = true;
        return;
    }
    batch_.push_back(ray);
    ++rayCount_;
    if (batch_.size() >= size_t(RecordsPerChunk)) Flush();
}

// Writes only into its own LineRun, so different runs can be parsed on separate threads at once.
void CLightToolsDecoder::ParseRun(const char* begin, const char* end, LineRun& run) {
    run.rays.clear();
    run.lines = run.badLines = 0;
    run.firstBadLine = -1;
    run.endMarker = false;
    while (begin < end) {
        const char* newline = static_cast<const char*>(std::memchr(begin, '\n', size_t(end - begin)));
        if (!newline) newline = end;
        Ray ray;
        const LineKind kind = ClassifyLine(begin, newline, ray);
        // Lines after the end marker in this run are not looked at.
        if (kind == LineKind::EndMarker) {
            run.endMarker = true;
            return;
        }
        if (kind == LineKind::Ray) run.rays.push_back(ray);
        else if (kind == LineKind::Bad && run.badLines++ == 0) run.firstBadLine = run.lines;
        ++run.lines;
        begin = newline + 1;
    }
}

bool CLightToolsDecoder::UsePool() {
    // The pool is tried only once. Zero helpers or a thread-creation failure leaves pool_ null,
    // and every later call returns false.
    if (!poolTried_) {
        poolTried_ = true;
        try {
            if (const int helpers = CWorkerPool::DefaultHelpers(); helpers > 0)
                pool_ = std::make_unique<CWorkerPool>(helpers);
        } catch (const std::system_error&) {
            // No threads to be had: this thread parses every line.
        }
    }
    return pool_ != nullptr;
}

void CLightToolsDecoder::TakeLines(const char* begin, const char* end) {
    // Runs of whole lines, a few per helper so that none waits long for
    // the slowest; each starts after a line end.
    const size_t wanted = size_t(pool_->Helpers()) * 3;
    const size_t bytes = size_t(end - begin);
    std::vector<const char*> starts{begin};
    for (size_t k = 1; k < wanted; ++k) {
        const char* at = begin + bytes / wanted * k;
        // Probes that fall inside the previous run are skipped, so no run is empty or repeated.
        if (at <= starts.back()) continue;
        const void* newline = std::memchr(at, '\n', size_t(end - at));
        // Splitting stops when no line end follows, or when it is the last byte and would leave an
        // empty final run.
        if (!newline || static_cast<const char*>(newline) + 1 >= end) break;
        starts.push_back(static_cast<const char*>(newline) + 1);
    }
    starts.push_back(end);
    const size_t count = starts.size() - 1;
    // runs_ only grows, so the vectors inside each run keep their capacity across calls.
    if (runs_.size() < count) runs_.resize(count);
    // The first callback parses run i; the second merges run i into the counters and batch, and
    // returns false once decoding is done.
    RunInOrder(
        pool_.get(), count, count, [&](size_t i) { ParseRun(starts[i], starts[i + 1], runs_[i]); },
        [&](size_t i) {
            const LineRun& run = runs_[i];
            // Run-relative indices are shifted by the lines taken so far. For example, lineIndex_
            // 1000 with run.firstBadLine 5 gives 1005.
            if (run.badLines > 0 && badLines_ == 0) firstBadLine_ = lineIndex_ + run.firstBadLine;
            badLines_ += run.badLines;
            lineIndex_ += run.lines;
            // The rays are copied in slices that just fill batch_ to RecordsPerChunk, and each
            // full batch is flushed. Copying ends if the sink stops.
            for (size_t done = 0; done < run.rays.size() && !sinkStopped_;) {
                const size_t n = std::min(run.rays.size() - done, size_t(RecordsPerChunk) - batch_.size());
                batch_.insert(batch_.end(), run.rays.begin() + ptrdiff_t(done), run.rays.begin() + ptrdiff_t(done + n));
                rayCount_ += int64_t(n);
                done += n;
                if (batch_.size() >= size_t(RecordsPerChunk)) Flush();
            }
            if (run.endMarker) endMarker_ = done_ = true;
            return !done_;
        });
}

bool CLightToolsDecoder::Flush() {
    if (sinkStopped_) return false;
    if (batch_.empty()) return true;
    // flushedCount_ is the index of the batch's first ray. A null sink, as in FindLineOffset,
    // always continues.
    const bool more = sink_ ? sink_(batch_.data(), batch_.size(), flushedCount_) : true;
    flushedCount_ += int64_t(batch_.size());
    batch_.clear();
    if (!more) {
        sinkStopped_ = true;
        done_ = true;
    }
    return more;
}

bool CLightToolsDecoder::Feed(const char* data, size_t size) {
    // After the end marker, the stop ray or a sink stop, nothing more is read.
    if (done_) return false;
    if (size == 0) return true;
    const char* p = data;
    const char* const end = data + size;
    // base is the data-section offset of data[0] and is used to derive each line's start offset.
    const int64_t base = bytesFed_;
    bytesFed_ += int64_t(size);
    auto lineStartOf = [&](const char* at) { return base + int64_t(at - data); };

    // A line carried from the previous piece is completed first.
    if (!carry_.empty()) {
        const void* found = std::memchr(p, '\n', size);
        const char* newline = found ? static_cast<const char*>(found) : end;
        // The carry is capped at MaxCarriedLineBytes, and the excess is dropped, so an overlong
        // line is judged by its start only.
        const size_t room = MaxCarriedLineBytes - std::min(MaxCarriedLineBytes, carry_.size());
        carry_.append(p, std::min(room, size_t(newline - p)));
        // No line end yet: the whole piece lies inside the carried line.
        if (!found) return true;
        TakeLine(carry_.data(), carry_.data() + carry_.size(), lineStart_);
        carry_.clear();
        p = newline + 1;
        lineStart_ = lineStartOf(p);
    }
    while (!done_ && p < end) {
        // The parallel path is skipped when a stop ray is set, because runs bypass TakeLine's
        // per-ray stop check.
        if (parallelBytes_ > 0 && size_t(end - p) >= parallelBytes_ && stopBeforeRay_ < 0 && UsePool()) {
            // Runs cover everything up to the last line end in the piece; the partial line after
            // it is carried by the serial code below.
            if (const void* last = memrchr(p, '\n', size_t(end - p))) {
                const char* next = static_cast<const char*>(last) + 1;
                TakeLines(p, next);
                p = next;
                lineStart_ = lineStartOf(p);
                continue;
            }
        }
        const void* found = std::memchr(p, '\n', size_t(end - p));
        if (!found) {
            // The tail without a line end waits for the next piece, truncated to the carry limit.
            carry_.assign(p, std::min(MaxCarriedLineBytes, size_t(end - p)));
            break;
        }
        const char* newline = static_cast<const char*>(found);
        TakeLine(p, newline, lineStart_);
        p = newline + 1;
        lineStart_ = lineStartOf(p);
    }
    // The rays completed by each piece are handed on, even when the batch is not full.
    Flush();
    return !done_;
}

bool CLightToolsDecoder::Finish() {
    // A last line without a line end is parsed only here; the decoder stays finished afterwards.
    if (!done_ && !carry_.empty()) TakeLine(carry_.data(), carry_.data() + carry_.size(), lineStart_);
    carry_.clear();
    const bool more = Flush();
    done_ = true;
    return more;
}

int64_t FindLineOffset(const std::string& path, int64_t line) {
    CInputFile file;
    if (!file.Open(path)) return -1;
    // Ray 0 starts at the data section's first byte, so its offset is 0 and nothing needs to be
    // read.
    if (line <= 0) return 0;
    // Without a start marker the offset is 0.
    if (!SkipToLightToolsData(file)) return 0;
    const int64_t dataStart = file.Tell();
    const int64_t dataBytes = std::max<int64_t>(0, file.Length() - dataStart);
    // A null sink makes the decoder only count rays and locate the stop line.
    CLightToolsDecoder decoder(nullptr);
    decoder.StopBeforeRay(line);
    StreamChunks(file, StreamChunkBytes(TextChunkBytes, 1, dataBytes), dataBytes, nullptr,
                 [&](const RayChunk& chunk) { return decoder.Feed(chunk.data.get(), size_t(chunk.bytes)); });
    decoder.Finish();
    // StopOffset is already relative to the data section; when the file holds fewer rays, the
    // result is the section's length.
    return decoder.StopOffset() >= 0 ? decoder.StopOffset() : dataBytes;
}
