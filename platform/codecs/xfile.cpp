// DirectX text models (.x, "xof 0302txt" / "0303txt", 32- or 64-bit floats):
// Frame and FrameTransformMatrix, Mesh, MeshNormals, MeshTextureCoords,
// MeshMaterialList, Material and TextureFilename. Everything else (templates,
// animation, skinning) is skipped. Binary and compressed files are refused.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "platform/codecs/model.h"
#include "platform/codecs/model_text.h"

namespace {

using namespace modeltext;

// Row-vector 4x4 as the format writes it: p' = p * M.
struct Matrix {
    // Defaults to the identity matrix, stored row-major.
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Row-major product. With row vectors, p * (A * B) applies A first and then B.
    Matrix operator*(const Matrix& b) const {
        Matrix r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double s = 0;
                for (int k = 0; k < 4; ++k) s += m[i * 4 + k] * b.m[k * 4 + j];
                r.m[i * 4 + j] = s;
            }
        return r;
    }
    // Row vector times the matrix; the translation sits in m[12..14].
    V3 Point(V3 p) const {
        return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
    }
    // Determinant of the upper-left 3x3 part only, ignoring translation.
    double Det3() const {
        return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
               m[2] * (m[4] * m[9] - m[5] * m[8]);
    }
    // Normals go through the inverse transpose of the 3x3 part.
    V3 Normal(V3 n) const {
        const double d = Det3();
        // A singular or NaN determinant leaves the normal as it is; the negated comparison also
        // catches NaN.
        if (!(std::fabs(d) > 1e-20)) return n;
        // Cofactors of the 3x3 part; n * (A^-1)^T = (cofactor matrix applied) / det.
        const double c00 = m[5] * m[10] - m[6] * m[9], c01 = m[6] * m[8] - m[4] * m[10], c02 = m[4] * m[9] - m[5] * m[8];
        const double c10 = m[2] * m[9] - m[1] * m[10], c11 = m[0] * m[10] - m[2] * m[8], c12 = m[1] * m[8] - m[0] * m[9];
        const double c20 = m[1] * m[6] - m[2] * m[5], c21 = m[2] * m[4] - m[0] * m[6], c22 = m[0] * m[5] - m[1] * m[4];
        V3 r{n.x * c00 + n.y * c10 + n.z * c20, n.x * c01 + n.y * c11 + n.z * c21, n.x * c02 + n.y * c12 + n.z * c22};
        return Normalized({r.x / d, r.y / d, r.z / d}, n);
    }
};

// Recursive-descent reader over the token list. Mesh corners are transformed into world space as
// they are read and handed to mb, and materials are appended to out.materials and referred to by
// index.
struct XReader {
    Cursor c;
    const char* modelPath;
    ModelMesh& out;
    std::string* error;
    MeshBuilder mb;
    // Filled only by Material objects parsed through ParseObject; a later one with the same name
    // replaces the entry.
    std::map<std::string, int> named;   // top-level materials by name
    // -1 until a face or an empty model needs it; then it is the index of the one shared default
    // material.
    int defaultMaterial = -1;
    // Nesting level of ParseObject calls, capped at 64.
    int depth = 0;

    XReader(const std::vector<Token>& t, const char* path, ModelMesh& o, std::string* e)
        : c(t), modelPath(path), out(o), error(e), mb(o) {}

    bool Bad(const std::string& why) { return Fail(error, why); }

    int DefaultMaterial() {
        if (defaultMaterial < 0) {
            ModelMaterial m;
            m.name = "(default)";
            defaultMaterial = static_cast<int>(out.materials.size());
            out.materials.push_back(m);
        }
        return defaultMaterial;
    }

    // After a data object's type word: its optional name, '{' and optional GUID.
    bool OpenObject(std::string* name) {
        // An object name may be a word or a number token.
        if (const Token* t = c.Peek(); t && (t->kind == Token::Word || t->kind == Token::Number)) {
            if (name) *name = std::string(t->text);
            c.Next();
        }
        if (!c.Accept('{')) return Bad("'{' expected");
        if (c.Accept('<')) {
            // A GUID is skipped token by token up to the closing '>'.
            while (const Token* t = c.Next())
                if (t->Is('>')) return true;
            return Bad("GUID not closed");
        }
        return true;
    }

    bool Floats(int n, double* v) {
        for (int i = 0; i < n; ++i)
            if (!c.Number(v[i]) || !std::isfinite(v[i])) return Bad("number expected");
        return true;
    }

    // perItem is the least number of tokens each item takes. A count that cannot fit in the
    // remaining tokens fails before any vector is sized from it; for example, 1000 vertices at 3
    // each need at least 3000 left. A perItem of 0 turns the check off.
    bool Count(long long& n, size_t perItem) {
        if (!c.Int(n, 0, 1LL << 31)) return Bad("count expected");
        if (static_cast<size_t>(n) * perItem > c.Remaining()) return Bad("a list runs past the end of the file");
        return true;
    }

    // Skips data objects and references up to the closing '}' of the current one.
    bool SkipRestOfObject() {
        if (!c.SkipBlock()) return Bad("block not closed");
        return true;
    }

    bool ParseMaterial(ModelMaterial& m) {
        // File order: face colour RGBA, specular power, specular RGB, emissive RGB.
        double face[4], power, spec[3], emis[3];
        if (!Floats(4, face) || !Floats(1, &power) || !Floats(3, spec) || !Floats(3, emis)) return false;
        auto f = [](double v) { return static_cast<float>(v); };
        m.diffuse = {f(face[0]), f(face[1]), f(face[2]), f(face[3])};
        // Ambient copies the diffuse colour, with alpha 1.
        m.ambient = {f(face[0]), f(face[1]), f(face[2]), 1};
        m.power = f(power);
        m.specular = {f(spec[0]), f(spec[1]), f(spec[2]), 1};
        m.emissive = {f(emis[0]), f(emis[1]), f(emis[2]), 1};
        for (;;) {
            const Token* t = c.Next();
            if (!t) return Bad("Material not closed");
            if (t->Is('}')) return true;
            if (t->kind == Token::Word) {
                // Both spellings of the texture object's name are accepted.
                const bool tex = t->text == "TextureFilename" || t->text == "TextureFileName";
                if (!OpenObject(nullptr)) return false;
                if (tex) {
                    const Token* s = c.Next();
                    if (!s || s->kind != Token::String) return Bad("texture file name expected");
                    m.textureName = std::string(s->text);
                    m.texturePath = ResolveTexture(modelPath, m.textureName);
                    if (!c.Accept('}')) return Bad("TextureFilename not closed");
                } else if (!SkipRestOfObject()) {
                    return false;
                }
            } else if (t->Is('{')) {
                if (!c.SkipBlock()) return Bad("block not closed");
            } else {
                return Bad("unexpected text in a Material");
            }
        }
    }

    // Reads vertex positions and faces, then any optional child objects up to the closing '}'. It
    // then builds per-corner vertices and fans each face into triangles on mb. Faces with fewer
    // than 3 corners are dropped.
    bool ParseMesh(const Matrix& world) {
        long long nv = 0, nf = 0;
        if (!Count(nv, 3)) return false;
        std::vector<V3> pos(static_cast<size_t>(nv));
        for (auto& p : pos) {
            double v[3];
            if (!Floats(3, v)) return false;
            p = world.Point({v[0], v[1], v[2]});
        }
        if (!Count(nf, 1)) return false;
        std::vector<std::vector<uint32_t>> faces(static_cast<size_t>(nf));
        for (auto& f : faces) {
            long long k = 0;
            if (!Count(k, 1)) return false;
            for (long long j = 0; j < k; ++j) {
                long long i = 0;
                // With nv = 0 the range is 0..-1, so any index fails.
                if (!c.Int(i, 0, nv - 1)) return Bad("face vertex out of range");
                f.push_back(static_cast<uint32_t>(i));
            }
        }
        // Optional parts.
        std::vector<V3> normals;
        std::vector<std::vector<uint32_t>> faceNormals;
        std::vector<float> uv;
        std::vector<int> faceMaterial;
        std::vector<int> meshMaterials;   // mesh-local -> out.materials
        for (;;) {
            const Token* t = c.Next();
            if (!t) return Bad("Mesh not closed");
            if (t->Is('}')) break;
            if (t->Is('{')) {   // a reference
                if (!c.SkipBlock()) return Bad("block not closed");
                continue;
            }
            if (t->kind != Token::Word) return Bad("unexpected text in a Mesh");
            if (!OpenObject(nullptr)) return false;
            if (t->text == "MeshNormals") {
                long long nn = 0, nfn = 0;
                if (!Count(nn, 3)) return false;
                normals.resize(static_cast<size_t>(nn));
                for (auto& n : normals) {
                    double v[3];
                    if (!Floats(3, v)) return false;
                    // File normals go into world space through the inverse transpose.
                    n = world.Normal(Normalized({v[0], v[1], v[2]}));
                }
                if (!Count(nfn, 1)) return false;
                // The normal faces must pair one-to-one with the faces, with the same number of
                // corners each.
                if (nfn != nf) return Bad("normal faces do not match the faces");
                faceNormals.resize(static_cast<size_t>(nfn));
                for (size_t f = 0; f < faceNormals.size(); ++f) {
                    long long k = 0;
                    if (!Count(k, 1) || k != static_cast<long long>(faces[f].size()))
                        return Bad("normal face corners do not match the face");
                    for (long long j = 0; j < k; ++j) {
                        long long i = 0;
                        if (nn == 0 || !c.Int(i, 0, nn - 1)) return Bad("normal index out of range");
                        faceNormals[f].push_back(static_cast<uint32_t>(i));
                    }
                }
                if (!c.Accept('}')) return Bad("MeshNormals not closed");
            } else if (t->text == "MeshTextureCoords") {
                long long nt = 0;
                if (!Count(nt, 2)) return false;
                // Exactly one UV pair per vertex.
                if (nt != nv) return Bad("texture coordinates do not match the vertices");
                uv.resize(static_cast<size_t>(2 * nt));
                for (auto& x : uv) {
                    double d;
                    if (!Floats(1, &d)) return false;
                    x = static_cast<float>(d);
                }
                if (!c.Accept('}')) return Bad("MeshTextureCoords not closed");
            } else if (t->text == "MeshMaterialList") {
                long long nm = 0, ni = 0;
                if (!Count(nm, 0) || !Count(ni, 1)) return false;
                if (ni > nf) return Bad("more material indices than faces");
                for (long long j = 0; j < ni; ++j) {
                    long long m = 0;
                    // With nm = 0 no index is accepted, so any material index fails.
                    if (!c.Int(m, 0, nm - 1)) return Bad("face material out of range");
                    faceMaterial.push_back(static_cast<int>(m));
                }
                // The materials: inline Material objects or { Name } references.
                for (;;) {
                    const Token* m = c.Next();
                    if (!m) return Bad("MeshMaterialList not closed");
                    if (m->Is('}')) break;
                    if (m->Is('{')) {
                        // A reference names a Material defined earlier at the top level; forward
                        // and unknown names fail.
                        const Token* ref = c.Next();
                        if (!ref || ref->kind != Token::Word) return Bad("material reference expected");
                        auto it = named.find(std::string(ref->text));
                        if (it == named.end()) return Bad("unknown material " + std::string(ref->text));
                        meshMaterials.push_back(it->second);
                        if (!c.SkipBlock()) return Bad("reference not closed");
                    } else if (m->IsWord("Material")) {
                        ModelMaterial mat;
                        if (!OpenObject(&mat.name) || !ParseMaterial(mat)) return false;
                        meshMaterials.push_back(static_cast<int>(out.materials.size()));
                        out.materials.push_back(std::move(mat));
                    } else if (m->kind == Token::Word) {
                        if (!OpenObject(nullptr) || !SkipRestOfObject()) return false;
                    } else {
                        return Bad("unexpected text in a MeshMaterialList");
                    }
                }
                // Fewer materials than the declared count fails; extra ones are kept but cannot be
                // indexed.
                if (static_cast<long long>(meshMaterials.size()) < nm) return Bad("material missing");
            } else if (!SkipRestOfObject()) {
                return false;
            }
        }

        // Without normals from the file: smooth over the shared vertices.
        const bool fileNormals = !faceNormals.empty();
        std::vector<V3> vertexNormal;
        // A negative determinant means the frame mirrors, so corner order is reversed both for
        // face normals and for output, which keeps winding consistent.
        const bool mirrored = world.Det3() < 0;   // a mirroring frame turns the winding over
        std::vector<V3> faceN(faces.size());
        for (size_t f = 0; f < faces.size(); ++f) {
            std::vector<V3> corners;
            for (uint32_t i : faces[f]) corners.push_back(pos[i]);
            if (mirrored) std::reverse(corners.begin(), corners.end());
            faceN[f] = PolygonNormal(corners);
        }
        // Each vertex sums the normals of every face of 3 or more corners that uses it.
        if (!fileNormals) {
            vertexNormal.assign(pos.size(), V3{});
            for (size_t f = 0; f < faces.size(); ++f)
                if (faces[f].size() >= 3)
                    for (uint32_t i : faces[f]) vertexNormal[i] = vertexNormal[i] + faceN[f];
        }
        for (size_t f = 0; f < faces.size(); ++f) {
            const size_t k = faces[f].size();
            if (k < 3) continue;
            int material;
            if (meshMaterials.empty()) {
                material = DefaultMaterial();
            } else {
                // Faces past the list keep the last index, as the format has it.
                const int local = faceMaterial.empty() ? 0
                                  : f < faceMaterial.size() ? faceMaterial[f] : faceMaterial.back();
                material = meshMaterials[local];
            }
            std::vector<ModelVertex> corners;
            for (size_t j = 0; j < k; ++j) {
                const size_t jj = mirrored ? k - 1 - j : j;
                const uint32_t vi = faces[f][jj];
                // The smoothed vertex normal is passed with faceN[f] as a second argument.
                const V3 n = fileNormals ? normals[faceNormals[f][jj]] : Normalized(vertexNormal[vi], faceN[f]);
                corners.push_back(MakeVertex(pos[vi], n, uv.empty() ? 0.0f : uv[2 * vi],
                                             uv.empty() ? 0.0f : uv[2 * vi + 1]));
            }
            // Fan triangulation: 5 corners give (0,1,2), (0,2,3) and (0,3,4).
            for (size_t j = 1; j + 1 < k; ++j) mb.AddTriangle(material, corners[0], corners[j], corners[j + 1]);
        }
        return true;
    }

    // One data object whose type word has just been read.
    bool ParseObject(std::string_view type, const Matrix& parent) {
        // depth counts every nested object, not only frames, and is decremented on every path out.
        if (++depth > 64) return Bad("frames nested too deep");
        std::string name;
        if (!OpenObject(&name)) return false;
        bool ok = true;
        if (type == "Mesh") {
            ok = ParseMesh(parent);
        } else if (type == "Material") {
            ModelMaterial m;
            m.name = name;
            ok = ParseMaterial(m);
            if (ok) {
                named[name] = static_cast<int>(out.materials.size());
                out.materials.push_back(std::move(m));
            }
        } else if (type == "Frame") {
            Matrix world = parent;
            for (;;) {
                const Token* t = c.Next();
                if (!t) {
                    ok = Bad("Frame not closed");
                    break;
                }
                if (t->Is('}')) break;
                if (t->Is('{')) {
                    if (!c.SkipBlock()) ok = Bad("block not closed");
                } else if (t->IsWord("FrameTransformMatrix")) {
                    Matrix local;
                    ok = OpenObject(nullptr) && Floats(16, local.m);
                    if (ok && !c.Accept('}')) ok = Bad("FrameTransformMatrix not closed");
                    // local comes first and then parent. Children read before this matrix used
                    // parent, and children after it use world.
                    world = local * parent;
                } else if (t->kind == Token::Word) {
                    // Nested objects are parsed with this frame's world matrix as their parent.
                    ok = ParseObject(t->text, world);
                } else {
                    ok = Bad("unexpected text in a Frame");
                }
                if (!ok) break;
            }
        } else {
            // Unknown data objects are skipped whole, including any nested frames or meshes inside
            // them.
            ok = SkipRestOfObject();   // templates, animation and the rest
        }
        --depth;
        return ok;
    }

    bool Run() {
        Matrix identity;
        while (const Token* t = c.Next()) {
            if (t->kind == Token::Word) {
                if (t->text == "template") {
                    // Template definitions are skipped; their content is never used.
                    if (!OpenObject(nullptr) || !SkipRestOfObject()) return false;
                } else if (!ParseObject(t->text, identity)) {
                    return false;
                }
            } else if (t->Is('{')) {
                if (!c.SkipBlock()) return Bad("block not closed");
            } else {
                return Bad("unexpected text at the top level");
            }
        }
        // A model with no materials still gets one, so out.materials is never empty on success.
        if (out.materials.empty()) DefaultMaterial();
        return true;
    }
};

}  // namespace

bool ParseXFile(const uint8_t* data, size_t size, const char* modelPath, ModelMesh& out, std::string* error) {
    out = ModelMesh{};
    // The 16-byte header is "xof ", a 4-character version, the format "txt " and the float size
    // "0032" or "0064".
    if (!data || size < 16 || std::memcmp(data, "xof ", 4) != 0) return Fail(error, "not a DirectX model");
    if (std::memcmp(data + 8, "txt ", 4) != 0) return Fail(error, "binary and compressed .x files are not read");
    // Only the major version "03" is checked; any minor version passes.
    if (std::memcmp(data + 4, "03", 2) != 0) return Fail(error, "unknown .x version");
    if (std::memcmp(data + 12, "0032", 4) != 0 && std::memcmp(data + 12, "0064", 4) != 0)
        return Fail(error, "unknown .x float size");
    std::vector<Token> tokens;
    if (!Tokenize(data + 16, size - 16, true, tokens)) return Fail(error, "unreadable text");
    XReader r(tokens, modelPath, out, error);
    if (!r.Run()) {
        // A partly built mesh is discarded on failure.
        out = ModelMesh{};
        return false;
    }
    return true;
}
