// Model files: loading by signature, and the pieces both text readers share.
#include <charconv>
#include <cstring>

#include "platform/codecs/model.h"
#include "platform/codecs/model_text.h"

// Each group holds three indices per triangle, so the count is the sum of index counts divided by
// three.
size_t ModelMesh::TriangleCount() const {
    size_t n = 0;
    for (const ModelGroup& g : groups) n += g.indices.size() / 3;
    return n;
}

std::string GamePathFolder(const char* path) {
    if (!path) return {};
    std::string p = path;
    // Either separator counts. A path with none, such as "a.mqo", has no folder and gives an empty
    // string.
    const size_t cut = p.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

bool LoadModelMesh(const char* path, ModelMesh& out, std::string* error) {
    out = ModelMesh{};
    std::vector<uint8_t> bytes;
    // out was already cleared, so a read failure leaves an empty mesh.
    if (!path || !ReadWholeKitFile(path, bytes)) return modeltext::Fail(error, "cannot read the file");
    return ParseModelMesh(bytes.data(), bytes.size(), path, out, error);
}

bool ParseModelMesh(const uint8_t* data, size_t size, const char* path, ModelMesh& out, std::string* error) {
    out = ModelMesh{};
    const uint8_t* d = data;
    size_t n = size;
    // A UTF-8 byte order mark is dropped before the signature check, and the parsers receive the
    // shortened range.
    if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) d += 3, n -= 3;   // UTF-8 mark
    static const char kMqo[] = "Metasequoia Document";
    // sizeof kMqo - 1 leaves out the terminating zero, so only the 20 signature characters are
    // compared.
    if (n >= sizeof kMqo - 1 && std::memcmp(d, kMqo, sizeof kMqo - 1) == 0)
        return ParseMqo(d, n, path, out, error);
    if (n >= 4 && std::memcmp(d, "xof ", 4) == 0) return ParseXFile(d, n, path, out, error);
    return modeltext::Fail(error, "neither a Metasequoia nor a DirectX model");
}

namespace modeltext {

// Tokens hold string_views into data, so those bytes must outlive out. Line numbers start at 1 and
// rise with each '\n'.
bool Tokenize(const uint8_t* data, size_t size, bool xStyle, std::vector<Token>& out) {
    out.clear();
    const char* s = reinterpret_cast<const char*>(data);
    size_t i = 0;
    int line = 1;
    auto isPunct = [&](char c) {
        return c == '{' || c == '}' || c == '(' || c == ')' || c == '<' || c == '>' ||
               (xStyle && (c == ';' || c == ','));
    };
    // A zero byte counts as space, so a stray NUL separates tokens instead of ending the text.
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == 0; };
    while (i < size) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (isSpace(c)) {
            ++i;
            continue;
        }
        // The comment skip stops before the newline, which leaves it for the line counter above.
        if (xStyle && (c == '#' || (c == '/' && i + 1 < size && s[i + 1] == '/'))) {
            while (i < size && s[i] != '\n') ++i;
            continue;
        }
        if (xStyle && (c == ';' || c == ',')) {
            ++i;
            continue;
        }
        if (isPunct(c)) {
            out.push_back({Token::Punct, std::string_view(s + i, 1), 0, line});
            ++i;
            continue;
        }
        if (c == '"') {
            size_t j = i + 1;
            while (j < size && s[j] != '"' && s[j] != '\n') ++j;
            // A string may not span lines: a newline, or the end of the data, before the closing
            // quote fails the whole tokenizing.
            if (j >= size || s[j] != '"') return false;
            out.push_back({Token::String, std::string_view(s + i + 1, j - i - 1), 0, line});
            i = j + 1;
            continue;
        }
        size_t j = i;
        // A word runs up to space, punctuation, a quote or, with xStyle, a separator. It is never
        // empty, because every such first character was handled above.
        while (j < size && !isSpace(s[j]) && !isPunct(s[j]) && s[j] != '"' &&
               !(xStyle && (s[j] == ';' || s[j] == ','))) ++j;
        std::string_view w(s + i, j - i);
        Token t{Token::Word, w, 0, line};
        // A number only when the whole word is one.
        const char* b = w.data();
        const char* e = w.data() + w.size();
        // std::from_chars rejects a leading '+', so it is skipped. A lone "+" then leaves b equal
        // to e and stays a Word.
        if (b < e && *b == '+') ++b;
        double v = 0;
        auto r = std::from_chars(b, e, v);
        // The number must use up the whole word, so "12abc" stays a Word. from_chars also accepts
        // "inf" and "nan", which is why Cursor::Float and the readers check finiteness.
        if (b < e && r.ec == std::errc() && r.ptr == e) {
            t.kind = Token::Number;
            t.number = v;
        }
        out.push_back(t);
        i = j;
    }
    return true;
}

V3 PolygonNormal(const std::vector<V3>& c) {
    V3 sum;
    // Over a fan from c[0], each cross product is twice that triangle's area along its normal, so
    // larger triangles weigh more. With fewer than three corners the sum stays zero, and
    // Normalized returns its fallback {0, 1, 0}.
    for (size_t i = 1; i + 1 < c.size(); ++i) sum = sum + Cross(c[i] - c[0], c[i + 1] - c[0]);
    return Normalized(sum);
}

void MeshBuilder::AddTriangle(int material, const ModelVertex& a, const ModelVertex& b,
                              const ModelVertex& c) {
    // A negative material is put into material 0's group.
    if (material < 0) material = 0;
    // groupOf_ grows on demand with new entries at -1, so groups appear in the order their
    // materials are first used.
    if (static_cast<size_t>(material) >= groupOf_.size()) groupOf_.resize(material + 1, -1);
    if (groupOf_[material] < 0) {
        groupOf_[material] = static_cast<int>(mesh_.groups.size());
        mesh_.groups.push_back(ModelGroup{material, {}});
    }
    ModelGroup& g = mesh_.groups[groupOf_[material]];
    // No vertex is shared: each triangle appends its own three, so a mesh built only here has
    // three vertices per triangle.
    const uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
    mesh_.vertices.push_back(a);
    mesh_.vertices.push_back(b);
    mesh_.vertices.push_back(c);
    g.indices.push_back(base);
    g.indices.push_back(base + 1);
    g.indices.push_back(base + 2);
}

std::string ResolveTexture(const char* modelPath, std::string_view name) {
    if (name.empty()) return {};
    std::string n(name);
    // A leading slash or backslash, or a drive letter such as "C:", marks a name as absolute.
    const bool absolute = n[0] == '/' || n[0] == '\\' || (n.size() > 1 && n[1] == ':');
    if (absolute) {
        const size_t cut = n.find_last_of("\\/");
        // Only the file name is kept. "C:\tex\a.bmp" becomes "a.bmp", and "C:a.bmp", which has no
        // separator, loses its first two characters to give "a.bmp".
        n = cut == std::string::npos ? n.substr(2) : n.substr(cut + 1);
    }
    // A name that ended in a separator is now empty and resolves to no texture.
    if (n.empty()) return {};
    // For example, model "model\a.mqo" with texture "a.bmp" gives "model\a.bmp".
    return GamePathFolder(modelPath) + n;
}

}  // namespace modeltext
