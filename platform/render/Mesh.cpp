/*
 * Builds meshes from packed binary or JSON resources and derives vertex colours, smooth normals
 * and bounds. Loading prefers the packed file; otherwise it tries a quick reader on the JSON text,
 * and falls back to a full JSON document when that reader gives up. Each successful route ends the
 * same way: it notes whether normals were missing, then has the height field built from the
 * finished positions and indices. Indices are checked against the vertex count before a mesh is
 * returned, which the later code relies on when it reads positions through them.
 */
#include "platform/render/Mesh.h"

#include "platform/core/Portable.h"
#include "platform/data/JsonAsset.h"
#include "platform/render/HeightField.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>
#include <numeric>
#include <optional>
#include <system_error>

namespace gs {

namespace {

// An absent key gives an empty list, which callers take as "not supplied"; nullopt means the key
// is there but malformed, with the reason in err. The length must be a multiple of the group: 7
// numbers in groups of 3 are refused.
std::optional<std::vector<float>> floats(const nlohmann::json& json, const char* key, size_t group,
                                         std::string& err) {
    if (!json.contains(key))
        return std::vector<float>{};
    const auto& a = json[key];
    if (!a.is_array() || a.size() % group != 0) {
        err = std::string("'") + key + "' is not a list of " + std::to_string(group) +
              "-number groups";
        return std::nullopt;
    }
    std::vector<float> out;
    out.reserve(a.size());
    for (const auto& n : a) {
        if (!n.is_number()) {
            err = std::string("'") + key + "' holds a value that is not a number";
            return std::nullopt;
        }
        out.push_back(n.get<float>());
    }
    return out;
}

// The mesh of flat number lists whose sizes and indices are already checked.
Mesh meshOf(const std::vector<float>& pos, const std::vector<float>& nrm,
            const std::vector<float>& uv, const std::vector<float>& rgba,
            const std::vector<uint64_t>& indices) {
    // Divides each flat list by its group size: 12 position numbers make 4 vertices. An absent
    // optional list simply leaves its vector empty.
    Mesh m;
    const size_t count = pos.size() / 3;
    m.positions.reserve(count);
    for (size_t i = 0; i < count; ++i)
        m.positions.push_back({pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]});
    m.normals.reserve(nrm.size() / 3);
    for (size_t i = 0; i < nrm.size() / 3; ++i)
        m.normals.push_back({nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]});
    m.uvs.reserve(uv.size() / 2);
    for (size_t i = 0; i < uv.size() / 2; ++i)
        m.uvs.push_back({uv[i * 2], uv[i * 2 + 1]});
    m.colors.reserve(rgba.size() / 4);
    for (size_t i = 0; i < rgba.size() / 4; ++i)
        m.colors.push_back(
            VertexColor::of({rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]}));
    // Narrowing to 32 bits loses nothing as long as callers have compared the 64-bit values with
    // the vertex count first.
    m.indices.reserve(indices.size());
    for (uint64_t i : indices)
        m.indices.push_back(static_cast<uint32_t>(i));
    m.normalsFromFaces = m.normals.empty();
    // Comes after the positions and indices are filled, because the check reads both. It leaves
    // null for a mesh that is not a sheet.
    m.heightField = HeightField::of(m);
    return m;
}

// The mesh files are one object of number lists, the terrain's a megabyte of them; building
// the JSON document for that takes about eight times as long as reading the numbers straight
// off the text. This reads exactly that shape, each number converted as the document would
// (integers through their integer value, others correctly rounded), and gives up on anything
// else, or on a mesh that fails a check, so the document's way says what is wrong.
class NumberListsReader {
public:
    // Keeps pointers into the text instead of a copy, so the text must outlive the reader.
    explicit NumberListsReader(std::string_view text) : p(text.data()), end(p + text.size()) {}

    // An empty result means "not decided here", not "invalid": load then parses the same text as a
    // document, which either accepts it or reports the error. Giving up is therefore a correct
    // answer to any unusual input.
    std::optional<Mesh> read() {
        std::vector<float> pos, nrm, uv, rgba;
        std::vector<uint64_t> indices;
        bool seen[5] = {};
        if (!take('{'))
            return std::nullopt;
        if (!take('}')) {
            do {
                std::string_view key;
                if (!readKey(key) || !take(':'))
                    return std::nullopt;
                const std::string_view keys[] = {"positions", "normals", "uvs", "colors",
                                                 "indices"};
                // The position in keys also indexes seen and lists, so the three must keep the
                // same order. An unknown key gives 5.
                const size_t which = static_cast<size_t>(
                    std::find(std::begin(keys), std::end(keys), key) - std::begin(keys));
                // A key met twice, or one the mesh does not read, is for the document's way.
                if (which == 5 || seen[which])
                    return std::nullopt;
                seen[which] = true;
                // Holds the four float lists; 4 means indices, which the test below sends to
                // readIndices before this array would be read.
                std::vector<float>* lists[] = {&pos, &nrm, &uv, &rgba};
                if (!(which == 4 ? readIndices(indices) : readFloats(*lists[which])))
                    return std::nullopt;
            } while (take(','));
            if (!take('}'))
                return std::nullopt;
        }
        skipSpace();
        // Text after the closing brace, or a missing positions or indices key, ends the quick way.
        // An empty object gets this far and stops here.
        if (p != end || !seen[0] || !seen[4])
            return std::nullopt;
        const size_t count = pos.size() / 3;
        // The same size rules as fromJson: whole groups, and optional lists either empty or as
        // long as the positions.
        if (pos.size() % 3 || nrm.size() % 3 || uv.size() % 2 || rgba.size() % 4 ||
            indices.size() % 3 || (!nrm.empty() && nrm.size() / 3 != count) ||
            (!uv.empty() && uv.size() / 2 != count) || (!rgba.empty() && rgba.size() / 4 != count))
            return std::nullopt;
        // Compared in 64 bits, before meshOf narrows: 4294967296 would otherwise wrap round to
        // vertex 0.
        for (uint64_t i : indices)
            if (i >= count)
                return std::nullopt;
        return meshOf(pos, nrm, uv, rgba, indices);
    }

private:
    void skipSpace() {
        // These four characters are all the whitespace JSON allows.
        while (p != end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
    }
    // Consumes the character when it comes next after any whitespace. On a mismatch p stays at the
    // other character, so the caller can try a different one, as read does with the closing brace.
    bool take(char c) {
        skipSpace();
        if (p == end || *p != c)
            return false;
        ++p;
        return true;
    }
    // Plain keys only: an escape is for the document's way.
    bool readKey(std::string_view& key) {
        if (!take('"'))
            return false;
        const char* start = p;
        while (p != end && *p != '"' && *p != '\\')
            ++p;
        // Stopping at a backslash or at the end of the text makes the key fail; only a closing
        // quote completes it.
        if (p == end || *p != '"')
            return false;
        key = std::string_view(start, static_cast<size_t>(p - start));
        ++p;
        return true;
    }
    // One number by JSON's grammar; `integer` when it has no fraction or exponent.
    bool numberToken(std::string_view& token, bool& integer, bool& negative) {
        // The token is a view of the text from the sign to the last digit: "-0.5e3" comes back
        // whole, with negative true and integer false.
        skipSpace();
        const char* start = p;
        negative = p != end && *p == '-';
        if (negative)
            ++p;
        auto digits = [&] {
            const char* d = p;
            while (p != end && *p >= '0' && *p <= '9')
                ++p;
            return p - d;
        };
        if (p == end || *p < '0' || *p > '9')
            return false;
        // JSON allows no leading zeros. For "012" the token is "0", and the list then finds "1"
        // where a comma or bracket should be and gives up.
        if (*p == '0')
            ++p;
        else
            digits();
        integer = true;
        if (p != end && *p == '.') {
            ++p;
            integer = false;
            // At least one digit must follow the point, so "1." is refused; the exponent has the
            // same rule below.
            if (digits() == 0)
                return false;
        }
        if (p != end && (*p == 'e' || *p == 'E')) {
            ++p;
            integer = false;
            if (p != end && (*p == '+' || *p == '-'))
                ++p;
            if (digits() == 0)
                return false;
        }
        token = std::string_view(start, static_cast<size_t>(p - start));
        return true;
    }
    template <class Each>
    bool readList(Each each) {
        // The empty list is handled first, because after that every round must produce an element.
        // A trailing comma, as in "[1,]", fails when the callback meets the bracket.
        if (!take('['))
            return false;
        if (take(']'))
            return true;
        do {
            if (!each())
                return false;
        } while (take(','));
        return take(']');
    }
    bool readFloats(std::vector<float>& out) {
        return readList([&] {
            std::string_view t;
            bool integer = false, negative = false;
            if (!numberToken(t, integer, negative))
                return false;
            const char* b = t.data();
            const char* e = b + t.size();
            // Whole numbers are parsed as integers and then cast, with the signed type used just
            // for negative ones. "-0" thus becomes plain 0, while "-0.0" takes the branch for
            // fractions.
            if (integer && negative) {
                int64_t v = 0;
                const auto r = std::from_chars(b, e, v);
                if (r.ptr != e || r.ec != std::errc())
                    return false;
                out.push_back(static_cast<float>(v));
            } else if (integer) {
                uint64_t v = 0;
                // An integer too large for 64 bits makes from_chars report a range error, which
                // leaves the number to the document's way.
                const auto r = std::from_chars(b, e, v);
                if (r.ptr != e || r.ec != std::errc())
                    return false;
                out.push_back(static_cast<float>(v));
            } else {
                // Parsed as double and then narrowed, as the document does. Going straight to
                // float could round the last bit differently, and the two ways would no longer
                // give equal meshes.
                double v = 0;
                if (!parseFloat(b, e, v))
                    return false;
                out.push_back(static_cast<float>(v));
            }
            return true;
        });
    }
    bool readIndices(std::vector<uint64_t>& out) {
        return readList([&] {
            std::string_view t;
            bool integer = false, negative = false;
            // A fraction, exponent or minus sign is refused even when the value is whole, so "3.0"
            // is no index; fromJson also insists on unsigned integers.
            if (!numberToken(t, integer, negative) || !integer || negative)
                return false;
            uint64_t v = 0;
            const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
            if (r.ptr != t.data() + t.size() || r.ec != std::errc())
                return false;
            out.push_back(v);
            return true;
        });
    }

    // p moves forward only and is compared with end before each character is read, since the text
    // is handled as a range without relying on a terminator.
    const char* p;
    const char* end;
};

// Reads the packed form's fields in order, each bounds-checked against what is left.
class BinaryReader {
public:
    explicit BinaryReader(std::string_view bytes) : rest(bytes) {}

    template <class T>
    bool read(T* out, size_t count) {
        // The division catches a product that wrapped. Where size_t has 32 bits, 1073741824
        // elements of 12 bytes multiply to 0, which would pass the size test alone.
        const size_t size = sizeof(T) * count;
        if (size / sizeof(T) != count || size > rest.size())
            return false;
        // Copying avoids any need for the bytes to be aligned for T. A failed read returns before
        // this, leaving both the output and the remaining bytes as they were.
        std::memcpy(out, rest.data(), size);
        rest.remove_prefix(size);
        return true;
    }
    // Indices stored as u16 or u32, widened.
    bool readIndices(std::vector<uint32_t>& out, size_t count, bool narrow) {
        out.resize(count);
        if (!narrow)
            return read(out.data(), count);
        // Narrow values need their own buffer, as the bytes must be read at their stored width
        // before std::copy widens each one.
        std::vector<uint16_t> small(count);
        if (!read(small.data(), count))
            return false;
        std::copy(small.begin(), small.end(), out.begin());
        return true;
    }
    bool done() const { return rest.empty(); }

private:
    std::string_view rest;
};

}  // namespace

// The packed layout is the magic, four 32-bit header words, the table of distinct positions, one
// table index per vertex, then the optional normals, uvs, colours and indices. The reader has no
// offsets to go by, so the reads below must keep exactly this order.
LoadResult<Mesh> Mesh::fromBinary(std::string_view bytes) {
    static_assert(std::endian::native == std::endian::little, "the packed mesh is little-endian");
    // Whole arrays are copied straight into these types, so padding or an extra member would shift
    // everything read after it.
    static_assert(sizeof(Vec3) == 12 && sizeof(Vec2) == 8 && sizeof(VertexColor) == 4);
    constexpr std::string_view magic = "GSMESH1\n";
    if (!bytes.starts_with(magic))
        return LoadFailure{"not a packed mesh"};
    BinaryReader in(bytes.substr(magic.size()));
    uint32_t head[4];
    if (!in.read(head, 4))
        return LoadFailure{"the header is cut short"};
    const auto [vertices, distinct, indexCount, flags] =
        std::array{head[0], head[1], head[2], head[3]};
    constexpr uint32_t kNormals = 1, kUvs = 2, kColors = 4, kIndices = 8;
    // An unknown bit could announce a list whose length cannot be worked out here, so the file is
    // refused.
    if (flags & ~(kNormals | kUvs | kColors | kIndices))
        return LoadFailure{"unknown flags"};
    // Without an index list the vertices are used three by three in order, which is why the two
    // counts must then agree.
    if (indexCount % 3 != 0 || (!(flags & kIndices) && indexCount != vertices))
        return LoadFailure{"the indices are not a list of triangles"};
    std::vector<Vec3> table(distinct);
    std::vector<uint32_t> which;
    // The width follows from the table size: with 65536 entries the highest index is 65535, which
    // still fits 16 bits; one more entry needs 32.
    if (!in.read(table.data(), distinct) || !in.readIndices(which, vertices, distinct <= 65536))
        return LoadFailure{"the positions are cut short"};
    Mesh m;
    m.positions.reserve(vertices);
    // Expands the table: 4 distinct positions with indices 0, 1, 2, 0, 2, 3 give the 6 vertices of
    // a square. Vertices that share an entry get bit-identical positions, which the height field's
    // edge matching depends on.
    for (uint32_t w : which) {
        if (w >= distinct)
            return LoadFailure{"a vertex names a position that does not exist"};
        m.positions.push_back(table[w]);
    }
    if (flags & kNormals) {
        m.normals.resize(vertices);
        if (!in.read(m.normals.data(), vertices))
            return LoadFailure{"the normals are cut short"};
    }
    if (flags & kUvs) {
        m.uvs.resize(vertices);
        if (!in.read(m.uvs.data(), vertices))
            return LoadFailure{"the uvs are cut short"};
    }
    if (flags & kColors) {
        m.colors.resize(vertices);
        if (!in.read(m.colors.data(), vertices))
            return LoadFailure{"the colours are cut short"};
    }
    if (flags & kIndices) {
        // The width here depends on the vertex count, not on the number of indices or of distinct
        // positions.
        if (!in.readIndices(m.indices, indexCount, vertices <= 65536))
            return LoadFailure{"the indices are cut short"};
        // (A copy: clang 14, the browser build's compiler, cannot capture a structured binding.)
        const uint32_t vertexCount = vertices;
        if (std::any_of(m.indices.begin(), m.indices.end(),
                        [vertexCount](uint32_t i) { return i >= vertexCount; }))
            return LoadFailure{"the indices name a vertex that does not exist"};
    } else {
        // Writes 0, 1, 2 and so on, so code that uses the mesh can go through indices in either
        // case.
        m.indices.resize(vertices);
        std::iota(m.indices.begin(), m.indices.end(), 0u);
    }
    // Leftover bytes mean that the header and the contents disagree, so the mesh is refused even
    // though every list could be read.
    if (!in.done())
        return LoadFailure{"bytes follow the last list"};
    m.normalsFromFaces = m.normals.empty();
    m.heightField = HeightField::of(m);
    return m;
}

LoadResult<Mesh> Mesh::fromJson(const nlohmann::json& json) {
    if (!json.is_object())
        return LoadFailure{"expected an object"};
    std::string err;
    // Missing positions come back as an empty list rather than an error. The count is then 0 and
    // any index fails below, so such an object loads only with an empty index list.
    auto pos = floats(json, "positions", 3, err);
    if (!pos)
        return LoadFailure{err};
    auto nrm = floats(json, "normals", 3, err);
    if (!nrm)
        return LoadFailure{err};
    auto uv = floats(json, "uvs", 2, err);
    if (!uv)
        return LoadFailure{err};
    auto rgba = floats(json, "colors", 4, err);
    if (!rgba)
        return LoadFailure{err};
    const size_t count = pos->size() / 3;
    if (!nrm->empty() && nrm->size() / 3 != count)
        return LoadFailure{"'normals' and 'positions' differ in count"};
    if (!uv->empty() && uv->size() / 2 != count)
        return LoadFailure{"'uvs' and 'positions' differ in count"};
    if (!rgba->empty() && rgba->size() / 4 != count)
        return LoadFailure{"'colors' and 'positions' differ in count"};
    if (!json.contains("indices") || !json["indices"].is_array() || json["indices"].size() % 3 != 0)
        return LoadFailure{"'indices' is not a list of triangles"};
    std::vector<uint64_t> indices;
    indices.reserve(json["indices"].size());
    for (const auto& n : json["indices"]) {
        // The type test comes first, so negative or fractional values are turned away before the
        // conversion to unsigned.
        if (!n.is_number_unsigned() || n.get<uint64_t>() >= count)
            return LoadFailure{"'indices' names a vertex that does not exist"};
        indices.push_back(n.get<uint64_t>());
    }
    return meshOf(*pos, *nrm, *uv, *rgba, indices);
}

std::shared_ptr<Mesh> Mesh::load(const std::string& path) {
    // A packed file decides the outcome once it exists: if it is unreadable or malformed the
    // result is null, and the JSON file is not tried.
    if (Resources::exists(path, "mesh")) {
        auto bytes = Resources::readText(path, "mesh");
        if (!bytes)
            return nullptr;
        auto mesh = fromBinary(*bytes);
        if (!mesh) {
            log::error("mesh load failed: {}: {}", Resources::displayName(path, "mesh"),
                       mesh.error());
            return nullptr;
        }
        return std::make_shared<Mesh>(std::move(*mesh));
    }
    auto text = Resources::readText(path, "json");
    if (!text)
        return nullptr;
    // No error is logged when the quick reader gives up, because the line after it parses the text
    // again and settles whether it is valid.
    if (auto mesh = NumberListsReader(*text).read())
        return std::make_shared<Mesh>(std::move(*mesh));
    return parseJsonAsset<Mesh>(*text, path, "mesh", &Mesh::fromJson);
}

VertexColor VertexColor::of(const Color& c) {
    auto byte = [](float v) {
        // Adding 0.5 before the cast rounds to the nearest step: 0.5 becomes 127.5, then 128.
        // Clamping first keeps values such as 1.2 at 255 instead of overflowing the byte.
        return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

std::vector<Vec3> Mesh::smoothNormals() const {
    // One sum per vertex, not per position: corners at the same place under different indices are
    // not blended, so a seam between them stays visible.
    std::vector<Vec3> smooth(positions.size(), Vec3{});
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Left-handed: clockwise triangles seen from the front face the viewer.
        Vec3 n = cross(positions[b] - positions[a], positions[c] - positions[a]);
        // The normal is added at its full length, twice the triangle's area, so large triangles
        // pull the result more and one without area adds nothing.
        smooth[a] += n;
        smooth[b] += n;
        smooth[c] += n;
    }
    for (Vec3& n : smooth)
        n = n.normalized();
    return smooth;
}

// Takes in every position, including ones that no triangle uses. An empty mesh gives a default
// Vec3.
Vec3 Mesh::boundsMin() const {
    if (positions.empty())
        return {};
    // Starting from a real vertex matters: for x values from 5 to 8, starting at 0 would give a
    // minimum of 0 instead of 5.
    Vec3 lo = positions.front();
    for (const Vec3& p : positions)
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    return lo;
}

Vec3 Mesh::boundsMax() const {
    if (positions.empty())
        return {};
    // Starts from a vertex for the same reason: a mesh lying wholly at negative x must not report
    // 0 as its maximum.
    Vec3 hi = positions.front();
    for (const Vec3& p : positions)
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    return hi;
}

}  // namespace gs
