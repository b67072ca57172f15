#include "geometry/ObjReader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "core/NumberText.h"
#include "core/UserInterface.h"

namespace {
// Longer lines keep only their start: every value the reader needs comes
// within the first few tokens, and a line without an end cannot eat memory.
constexpr std::size_t kMaxKeptLine = 64 * 1024;
constexpr std::size_t kReadBlock = 64 * 1024;
constexpr std::size_t kMaxEntries = std::numeric_limits<std::int32_t>::max();

// Splits a byte stream into lines at "\n", "\r\n" or "\r", decoding UTF-16
// (when a byte-order mark says so) into bytes on the way.
class CLineReader {
public:
    explicit CLineReader(IByteSource& source) : source_(source) {}

    // The next line without its end; false at the end of the data or on a
    // read error (see Failed).
    bool Next(std::string& line) {
        line.clear();
        bool started = false;
        for (;;) {
            if (pos_ == text_.size() && !Fill()) {
                if (failed_ || !started) return false;
                ++lineNumber_;
                return true;
            }
            if (pos_ == text_.size()) continue;
            if (afterCr_) {
                afterCr_ = false;
                if (text_[pos_] == '\n') {
                    ++pos_;
                    continue;
                }
            }
            started = true;
            const std::size_t end = text_.find_first_of("\r\n", pos_);
            const std::size_t stop = end == std::string::npos ? text_.size() : end;
            const std::size_t room = kMaxKeptLine - std::min(kMaxKeptLine, line.size());
            line.append(text_, pos_, std::min(stop - pos_, room));
            pos_ = stop;
            if (end != std::string::npos) {
                afterCr_ = text_[end] == '\r';
                ++pos_;
                ++lineNumber_;
                return true;
            }
        }
    }
    bool Failed() const { return failed_; }
    std::int64_t LineNumber() const { return lineNumber_; }

private:
    enum class Encoding { Unknown, Bytes, Utf16Le, Utf16Be };

    bool Fill() {
        text_.clear();
        pos_ = 0;
        if (end_) return false;
        const std::int64_t got = source_.Read(raw_.get(), static_cast<std::int64_t>(kReadBlock));
        if (got < 0) failed_ = true;
        if (got <= 0) {
            end_ = true;
            // A text shorter than a byte-order mark still counts.
            if (failed_ || encoding_ != Encoding::Unknown || head_.empty()) return false;
            TakeHead();
            return true;
        }
        if (encoding_ != Encoding::Unknown) {
            Decode(raw_.get(), static_cast<std::size_t>(got));
            return true;
        }
        // The byte-order mark may come in more than one read.
        head_.append(raw_.get(), static_cast<std::size_t>(got));
        if (head_.size() >= 3) TakeHead();
        return true;
    }

    // Tells the encoding from the first bytes and decodes them.
    void TakeHead() {
        const auto* bytes = reinterpret_cast<const unsigned char*>(head_.data());
        std::size_t skip = 0;
        encoding_ = Encoding::Bytes;
        if (head_.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            skip = 3;
        } else if (head_.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
            encoding_ = Encoding::Utf16Le;
            skip = 2;
        } else if (head_.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
            encoding_ = Encoding::Utf16Be;
            skip = 2;
        }
        Decode(head_.data() + skip, head_.size() - skip);
        head_ = {};
    }

    void Decode(const char* data, std::size_t count) {
        if (encoding_ == Encoding::Bytes) {
            text_.append(data, count);
            return;
        }
        // UTF-16: everything the reader looks at is ASCII; other characters
        // become '?', which no number or keyword contains.
        const auto* bytes = reinterpret_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < count; ++i) {
            if (oddByte_ < 0) {
                oddByte_ = bytes[i];
                continue;
            }
            const unsigned unit = encoding_ == Encoding::Utf16Le ? unsigned(oddByte_) | unsigned(bytes[i]) << 8
                                                                 : unsigned(oddByte_) << 8 | unsigned(bytes[i]);
            oddByte_ = -1;
            text_.push_back(unit < 0x80 ? char(unit) : '?');
        }
    }

    IByteSource& source_;
    // Not zeroed: only the bytes a read delivers are ever touched.
    std::unique_ptr<char[]> raw_ = std::make_unique_for_overwrite<char[]>(kReadBlock);
    std::string head_;  // first bytes, until the encoding is known
    std::string text_;
    std::size_t pos_ = 0;
    Encoding encoding_ = Encoding::Unknown;
    int oddByte_ = -1;
    bool end_ = false, failed_ = false, afterCr_ = false;
    std::int64_t lineNumber_ = 0;
};

std::string_view NextToken(std::string_view& rest) {
    std::size_t i = 0;
    while (i < rest.size() && IsBlankInLine(rest[i])) ++i;
    const std::size_t start = i;
    while (i < rest.size() && !IsBlankInLine(rest[i])) ++i;
    const std::string_view token = rest.substr(start, i - start);
    rest.remove_prefix(i);
    return token;
}

// The characters from_chars should see: it refuses a leading plus sign, so
// one is dropped, but never in front of another sign.
bool StripPlus(const char*& first, const char* last) {
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '+' || *first == '-')) return false;
    }
    return first != last;
}

// The whole token must be one finite number.
bool ParseNumber(std::string_view token, float& value) {
    const char* first = token.data();
    const char* last = first + token.size();
    if (!StripPlus(first, last)) return false;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last && std::isfinite(value);
}

// Reads an index field; negative values are kept so the check can name them.
bool ParseIndex(std::string_view field, std::int64_t& value) {
    const char* first = field.data();
    const char* last = first + field.size();
    if (!StripPlus(first, last)) return false;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last;
}

// A face vertex "v", "v/t", "v//n" or "v/t/n" as read, before the counts of
// the whole file decide what a "v/x" pair means and whether it fits.
struct RawCorner {
    std::int64_t vertex = 0, second = 0, normal = 0;
    bool pair = false;       // written "v/x"
    bool hasSecond = false;  // x of "v/x", t of "v/t/n"
    bool hasNormal = false;  // n of "v/t/n" or "v//n"
};

struct RawFace {
    RawCorner corners[3];
    std::int64_t line = 0;
};

bool ParseCorner(std::string_view token, RawCorner& corner) {
    std::string_view fields[3];
    int count = 0;
    for (;;) {
        if (count == 3) return false;
        const std::size_t slash = token.find('/');
        fields[count++] = token.substr(0, slash);
        if (slash == std::string_view::npos) break;
        token.remove_prefix(slash + 1);
    }
    if (!ParseIndex(fields[0], corner.vertex)) return false;
    corner.pair = count == 2;
    corner.hasSecond = count == 2 || (count == 3 && !fields[1].empty());
    corner.hasNormal = count == 3;
    if (corner.hasSecond && !ParseIndex(fields[1], corner.second)) return false;
    return !corner.hasNormal || ParseIndex(fields[2], corner.normal);
}

class CObjParser {
public:
    explicit CObjParser(std::string name) : name_(std::move(name)) {}

    bool Read(IByteSource& source, CObjMesh& mesh) {
        CLineReader lines(source);
        std::string line;
        while (lines.Next(line))
            if (!ReadLine(line, lines.LineNumber())) return false;
        if (lines.Failed()) return Fail("The mesh file \"" + name_ + "\" could not be read.");
        std::vector<ObjFace> faces;
        faces.reserve(rawFaces_.size());
        for (const RawFace& raw : rawFaces_) {
            ObjFace face;
            for (int k = 0; k < 3; ++k)
                if (!Resolve(raw.corners[k], raw.line, face, k)) return false;
            faces.push_back(face);
        }
        rawFaces_ = {};
        mesh.Assign(std::move(vertices_), std::move(normals_), std::move(texCoords_), std::move(faces));
        return true;
    }

    bool Fail(const std::string& text) {
        ShowError(text);
        return false;
    }

private:
    bool Problem(std::int64_t line, const std::string& text) {
        return Fail("Line " + std::to_string(line) + " of the mesh file \"" + name_ + "\": " + text + ".");
    }

    bool ReadLine(std::string_view rest, std::int64_t line) {
        if (rest.empty() || IsBlankInLine(rest[0])) return true;
        const std::string_view keyword = NextToken(rest);
        if (keyword == "v") return ReadVector(rest, line, vertices_, 3, "a vertex needs three numbers");
        if (keyword == "vn") return ReadVector(rest, line, normals_, 3, "a normal needs three numbers");
        if (keyword == "vt") return ReadVector(rest, line, texCoords_, 1, "a texture coordinate needs a number");
        if (keyword == "f") return ReadFace(rest, line);
        return true;
    }

    // Up to three numbers; fewer than `needed` is a fault, missing ones after
    // those are 0, and anything after the third is not read.
    bool ReadVector(std::string_view rest, std::int64_t line, std::vector<Vector3f>& into, int needed,
                    const char* tooFew) {
        float values[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const std::string_view token = NextToken(rest);
            if (token.empty()) {
                if (k < needed) return Problem(line, tooFew);
                break;
            }
            if (!ParseNumber(token, values[k]))
                return Problem(line, "\"" + std::string(token) + "\" is not a finite number");
        }
        if (into.size() >= kMaxEntries) return Problem(line, "the file holds too many entries of this kind");
        into.push_back({values[0], values[1], values[2]});
        return true;
    }

    bool ReadFace(std::string_view rest, std::int64_t line) {
        RawFace face;
        face.line = line;
        for (RawCorner& corner : face.corners) {
            const std::string_view token = NextToken(rest);
            if (token.empty()) return Problem(line, "a face needs three vertices");
            if (!ParseCorner(token, corner))
                return Problem(line, "\"" + std::string(token) + "\" is not a face vertex");
        }
        if (rawFaces_.size() >= kMaxEntries) return Problem(line, "the file holds too many faces");
        rawFaces_.push_back(face);
        return true;
    }

    bool CheckIndex(std::int64_t index, std::size_t count, const char* what, std::int64_t line) {
        if (index < 0) return Problem(line, "negative (relative) indices are not supported");
        if (index >= 1 && std::uint64_t(index) <= count) return true;
        return Problem(line, "the face refers to " + std::string(what) + " " + std::to_string(index) +
                                 ", but the file has " + std::to_string(count));
    }

    bool Resolve(const RawCorner& raw, std::int64_t line, ObjFace& face, int k) {
        if (!CheckIndex(raw.vertex, vertices_.size(), "vertex", line)) return false;
        // "v/x" names a texture coordinate, unless the file has normals and
        // no texture coordinates: then it names a normal.
        const bool pairIsNormal = raw.pair && texCoords_.empty() && !normals_.empty();
        const bool hasTexCoord = raw.hasSecond && !pairIsNormal, hasNormal = raw.hasNormal || pairIsNormal;
        const std::int64_t texCoord = hasTexCoord ? raw.second : 0;
        const std::int64_t normal = pairIsNormal ? raw.second : hasNormal ? raw.normal : 0;
        if (hasTexCoord && !CheckIndex(texCoord, texCoords_.size(), "texture coordinate", line)) return false;
        if (hasNormal && !CheckIndex(normal, normals_.size(), "normal", line)) return false;
        face.vertexIndex[k] = static_cast<std::uint32_t>(raw.vertex);
        face.texCoordIndex[k] = static_cast<std::uint32_t>(texCoord);
        face.normalIndex[k] = static_cast<std::uint32_t>(normal);
        const Vector3f& v = vertices_[std::size_t(raw.vertex - 1)];
        face.corners[k] = {v.x, v.y, v.z, 1};
        return true;
    }

    std::string name_;
    std::vector<Vector3f> vertices_, normals_, texCoords_;
    std::vector<RawFace> rawFaces_;
};
}  // namespace

bool ReadObjMesh(IByteSource& source, const std::string& name, CObjMesh& mesh) {
    CObjParser parser(name);
    try {
        return parser.Read(source, mesh);
    } catch (const std::bad_alloc&) {
        return parser.Fail("Not enough memory to read the mesh file \"" + name + "\".");
    }
}

bool LoadObjMesh(const std::string& path, CObjMesh& mesh) {
    CInputFile file;
    if (!file.Open(path)) {
        ShowError("The mesh file \"" + path + "\" could not be opened.");
        return false;
    }
    return ReadObjMesh(file, path, mesh);
}
