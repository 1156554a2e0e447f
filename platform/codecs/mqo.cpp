// Metasequoia text models (.mqo): materials and objects (vertices, faces with
// material and texture coordinates, visibility, shading and facet angle). The
// modeller's right-handed coordinates come into the left-handed world with z
// negated and every face's winding reversed.
#include <cmath>
#include <string>

#include "platform/codecs/model.h"
#include "platform/codecs/model_text.h"

namespace {

using namespace modeltext;

// The modeller's axes are right-handed: z is negated on load, and every face's
// winding reversed with it, so fronts stay fronts.
constexpr double kZSign = -1.0;

// The file's corner drawn j-th of a face of k corners.
size_t CornerOrder(size_t j, size_t k) { return kZSign < 0 ? k - 1 - j : j; }

// key(arg arg ...) as the file writes material and face attributes.
struct Group {
    // The word before '(', such as "col" or "V".
    std::string_view key;
    // Only Number or String tokens, pointing into the Cursor's token vector.
    std::vector<const Token*> args;
};

// A group starts at a Word directly followed by '(': "col(1 1 1 1)" tokenizes as "col", "(", four
// numbers and ")".
bool StartsGroup(const Cursor& c) {
    const Token* k = c.Peek();
    const Token* p = c.Peek(1);
    return k && p && k->kind == Token::Word && p->Is('(');
}

// Precondition: StartsGroup was true, so the first two Next calls return the key and '('. Any
// token other than a number or string, such as a nested bracket, fails the group, and so does
// running out of tokens before ')'.
bool ReadGroup(Cursor& c, Group& g) {
    g.key = c.Next()->text;
    c.Next();   // '('
    g.args.clear();
    while (const Token* t = c.Next()) {
        if (t->Is(')')) return true;
        if (t->kind != Token::Number && t->kind != Token::String) return false;
        g.args.push_back(t);
    }
    return false;
}

// Succeeds only with exactly n arguments, all finite numbers; a string argument or a wrong count
// fails.
bool Numbers(const Group& g, size_t n, double* out) {
    if (g.args.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (g.args[i]->kind != Token::Number || !std::isfinite(g.args[i]->number)) return false;
        out[i] = g.args[i]->number;
    }
    return true;
}

// Skips the rest of a line that starts an attribute this reader does not use,
// and the block it opens, if any.
bool SkipLine(Cursor& c, int line) {
    // The caller has already consumed the keyword. Every remaining token on its line is consumed
    // too, so a line like "depth 0" disappears. A line ending in '{' also takes its whole block,
    // up to the matching '}'.
    const Token* last = nullptr;
    while (const Token* t = c.Peek()) {
        if (t->line != line) break;
        last = c.Next();
    }
    if (last && last->Is('{')) return c.SkipBlock();
    return true;
}

struct MqoFace {
    // Vertex indices in file order, each checked against the object's vertices when read.
    std::vector<long long> v;
    std::vector<float> uv;   // 2 per corner, or empty
    // -1 (no material, or one out of range) sends the face to the default material.
    long long material = -1;
};

struct MqoObject {
    bool visible = true;
    // 0 means flat shading; any other value means smooth within facet, which is an angle in
    // degrees.
    int shading = 1;
    double facet = 59.5;
    std::vector<V3> verts;
    std::vector<MqoFace> faces;
};

// Each material line is a quoted name followed by key(args) groups. The number of lines read must
// equal the count given before '{'.
bool ParseMaterials(Cursor& c, const char* modelPath, std::vector<ModelMaterial>& out, std::string* error) {
    long long count = 0;
    if (!c.Int(count, 0, 1 << 20) || !c.Accept('{')) return Fail(error, "bad Material chunk");
    while (!c.Accept('}')) {
        const Token* name = c.Next();
        if (!name || name->kind != Token::String) return Fail(error, "bad material line");
        ModelMaterial m;
        m.name = std::string(name->text);
        // The values used when a key is absent.
        double col[4] = {1, 1, 1, 1}, dif = 0.8, amb = 0.6, emi = 0, spc = 0, power = 5;
        double ambCol[3], emiCol[3], spcCol[3];
        bool haveAmbCol = false, haveEmiCol = false, haveSpcCol = false;
        // Unlisted keys leave ok true and are ignored. amb_col, emi_col or spc_col sets its flag
        // only when it parses, and then overrides the colour otherwise derived from col.
        while (StartsGroup(c)) {
            Group g;
            if (!ReadGroup(c, g)) return Fail(error, "bad material attribute");
            bool ok = true;
            if (g.key == "col") ok = Numbers(g, 4, col);
            else if (g.key == "dif") ok = Numbers(g, 1, &dif);
            else if (g.key == "amb") ok = Numbers(g, 1, &amb);
            else if (g.key == "emi") ok = Numbers(g, 1, &emi);
            else if (g.key == "spc") ok = Numbers(g, 1, &spc);
            else if (g.key == "power") ok = Numbers(g, 1, &power);
            else if (g.key == "amb_col") ok = haveAmbCol = Numbers(g, 3, ambCol);
            else if (g.key == "emi_col") ok = haveEmiCol = Numbers(g, 3, emiCol);
            else if (g.key == "spc_col") ok = haveSpcCol = Numbers(g, 3, spcCol);
            else if (g.key == "tex") {
                ok = g.args.size() == 1 && g.args[0]->kind == Token::String;
                if (ok) m.textureName = std::string(g.args[0]->text);
            }
            if (!ok) return Fail(error, "bad material attribute " + std::string(g.key));
        }
        auto f = [](double v) { return static_cast<float>(v); };
        // For example, col(1 0.5 0 1) dif(0.8) gives a diffuse of 0.8, 0.4, 0, 1. With the default
        // amb of 0.6, the ambient is 0.6, 0.3, 0, 1.
        m.diffuse = {f(col[0] * dif), f(col[1] * dif), f(col[2] * dif), f(col[3])};
        m.ambient = haveAmbCol ? ColorF{f(ambCol[0]), f(ambCol[1]), f(ambCol[2]), 1}
                               : ColorF{f(col[0] * amb), f(col[1] * amb), f(col[2] * amb), 1};
        m.emissive = haveEmiCol ? ColorF{f(emiCol[0]), f(emiCol[1]), f(emiCol[2]), 1}
                                : ColorF{f(col[0] * emi), f(col[1] * emi), f(col[2] * emi), 1};
        // Without spc_col the specular is a grey at strength spc, untinted by col.
        m.specular = haveSpcCol ? ColorF{f(spcCol[0]), f(spcCol[1]), f(spcCol[2]), 1}
                                : ColorF{f(spc), f(spc), f(spc), 1};
        m.power = f(power);
        m.texturePath = ResolveTexture(modelPath, m.textureName);
        out.push_back(std::move(m));
        // Running out of tokens after a material means the closing '}' is missing. Checking here
        // also stops the loop from testing Accept against the end forever.
        if (c.AtEnd()) return Fail(error, "Material chunk not closed");
    }
    if (static_cast<long long>(out.size()) != count) return Fail(error, "material count does not match");
    return true;
}

bool ParseVertices(Cursor& c, MqoObject& o, std::string* error) {
    long long count = 0;
    if (!c.Int(count, 0, 1LL << 31) || !c.Accept('{')) return Fail(error, "bad vertex chunk");
    // Each vertex needs three tokens, so a count the remaining tokens cannot hold is refused
    // before anything is stored. For example, count 10 needs 30 tokens.
    if (static_cast<size_t>(count) * 3 > c.Remaining()) return Fail(error, "vertex chunk cut short");
    for (long long i = 0; i < count; ++i) {
        double x, y, z;
        if (!c.Number(x) || !c.Number(y) || !c.Number(z) || !std::isfinite(x) || !std::isfinite(y) ||
            !std::isfinite(z))
            return Fail(error, "bad vertex");
        // The z negation here goes with the reversed corner order in BuildObject.
        o.verts.push_back({x, y, kZSign * z});   // into the left-handed world
    }
    if (!c.Accept('}')) return Fail(error, "vertex count does not match");
    return true;
}

bool ParseFaces(Cursor& c, MqoObject& o, std::string* error) {
    long long count = 0;
    if (!c.Int(count, 0, 1LL << 31) || !c.Accept('{')) return Fail(error, "bad face chunk");
    for (long long i = 0; i < count; ++i) {
        long long k = 0;
        // A face line begins with its corner count, from 1 to 65536, before any groups.
        if (!c.Int(k, 1, 1 << 16)) return Fail(error, "bad face");
        MqoFace f;
        bool haveV = false;
        while (StartsGroup(c)) {
            Group g;
            if (!ReadGroup(c, g)) return Fail(error, "bad face attribute");
            if (g.key == "V") {
                // Indices are checked against the vertices read so far, so the vertex chunk must
                // come before the face chunk.
                if (g.args.size() != static_cast<size_t>(k)) return Fail(error, "face corner count does not match");
                for (const Token* t : g.args) {
                    const double d = t->number;
                    if (t->kind != Token::Number || d != std::floor(d) || d < 0 ||
                        d >= static_cast<double>(o.verts.size()))
                        return Fail(error, "face vertex out of range");
                    f.v.push_back(static_cast<long long>(d));
                }
                haveV = true;
            } else if (g.key == "M") {
                double m;
                if (!Numbers(g, 1, &m) || m != std::floor(m)) return Fail(error, "bad face material");
                // Whole values below 0 or above 1e9 become -1, the default material, rather than
                // failing.
                f.material = m < 0 || m > 1e9 ? -1 : static_cast<long long>(m);
            } else if (g.key == "UV") {
                std::vector<double> uv(g.args.size());
                // UV needs two numbers per corner, in the same file order as V.
                if (g.args.size() != static_cast<size_t>(2 * k) || !Numbers(g, uv.size(), uv.data()))
                    return Fail(error, "bad face texture coordinates");
                for (double d : uv) f.uv.push_back(static_cast<float>(d));
            }
        }
        // V is required, M and UV are optional, and other keys are read and ignored.
        if (!haveV) return Fail(error, "face without vertices");
        o.faces.push_back(std::move(f));
    }
    if (!c.Accept('}')) return Fail(error, "face count does not match");
    return true;
}

bool ParseObject(Cursor& c, MqoObject& o, std::string* error) {
    if (!c.Accept('{')) return Fail(error, "bad Object chunk");
    for (;;) {
        const Token* t = c.Peek();
        if (!t) return Fail(error, "Object chunk not closed");
        if (t->Is('}')) {
            c.Next();
            return true;
        }
        // Each object line must start with a keyword; for example, a bare number there fails.
        if (t->kind != Token::Word) return Fail(error, "unexpected text in an object");
        const int line = t->line;
        c.Next();
        double v = 0;
        if (t->text == "vertex") {
            // A second vertex chunk fails only when the first one added vertices.
            if (!o.verts.empty()) return Fail(error, "two vertex chunks in one object");
            if (!ParseVertices(c, o, error)) return false;
        } else if (t->text == "face") {
            if (!ParseFaces(c, o, error)) return false;
        } else if (t->text == "BVertex") {
            return Fail(error, "binary vertex data is not read");
        } else if (t->text == "visible") {
            if (!c.Number(v)) return Fail(error, "bad visible");
            o.visible = v != 0;
        } else if (t->text == "shading") {
            if (!c.Number(v)) return Fail(error, "bad shading");
            // Any nonzero shading value means smooth.
            o.shading = v == 0 ? 0 : 1;
        } else if (t->text == "facet") {
            if (!c.Number(v) || !std::isfinite(v)) return Fail(error, "bad facet");
            o.facet = v;
        } else if (!SkipLine(c, line)) {
            return Fail(error, "block not closed");
        }
    }
}

// Adds one object's faces: winding reversed, normals smooth within the facet
// angle (or flat), polygons split into fans.
void BuildObject(const MqoObject& o, int materialCount, int defaultMaterial, MeshBuilder& mb) {
    // The first pass computes every face normal in drawing order and lists, for each vertex, the
    // faces that use it. The second pass builds the corners and triangles.
    const size_t nf = o.faces.size();
    std::vector<V3> faceNormal(nf);
    std::vector<std::vector<size_t>> facesOf(o.verts.size());
    for (size_t f = 0; f < nf; ++f) {
        const MqoFace& face = o.faces[f];
        if (face.v.size() < 3) continue;   // points and lines draw nothing
        std::vector<V3> corners;
        // CornerOrder reverses the corners, so for k = 4 the file's corners 3, 2, 1, 0 are drawn.
        for (size_t j = 0; j < face.v.size(); ++j) corners.push_back(o.verts[face.v[CornerOrder(j, face.v.size())]]);
        faceNormal[f] = PolygonNormal(corners);
        for (long long vi : face.v) facesOf[vi].push_back(f);
    }
    const double pi = 3.14159265358979323846;
    // The default facet of 59.5 degrees gives about 0.508. The 1e-9 lets faces lying exactly at
    // the facet angle still count as smooth.
    const double cosFacet = std::cos(o.facet * pi / 180.0) - 1e-9;
    for (size_t f = 0; f < nf; ++f) {
        const MqoFace& face = o.faces[f];
        const size_t k = face.v.size();
        if (k < 3) continue;
        // Face materials outside the file's materials go to the default material, which
        // ParseMqoInto appended.
        const int material =
            face.material >= 0 && face.material < materialCount ? static_cast<int>(face.material) : defaultMaterial;
        std::vector<ModelVertex> corners;
        for (size_t jj = 0; jj < k; ++jj) {
            const size_t j = CornerOrder(jj, k);
            const long long vi = face.v[j];
            V3 n = faceNormal[f];
            // The vertex normal sums the normals of faces at this vertex that lie within the facet
            // angle of this face, this face included. If they cancel to zero, Normalized falls
            // back to the face normal.
            if (o.shading != 0) {
                V3 sum;
                for (size_t g : facesOf[vi])
                    if (Dot(faceNormal[f], faceNormal[g]) >= cosFacet) sum = sum + faceNormal[g];
                n = Normalized(sum, faceNormal[f]);
            }
            // UVs are indexed by the file corner j, so each one follows its own corner through the
            // reversal.
            const float u = face.uv.empty() ? 0.0f : face.uv[2 * j];
            const float v = face.uv.empty() ? 0.0f : face.uv[2 * j + 1];
            corners.push_back(MakeVertex(o.verts[vi], n, u, v));
        }
        // A fan from the first drawn corner: k corners give k - 2 triangles. A quad gives (0,1,2)
        // and (0,2,3).
        for (size_t j = 1; j + 1 < k; ++j) mb.AddTriangle(material, corners[0], corners[j], corners[j + 1]);
    }
}

bool ParseMqoInto(const uint8_t* data, size_t size, const char* modelPath, ModelMesh& out,
                  std::string* error) {
    std::vector<Token> tokens;
    // Tokenizing without xStyle keeps ';' and ',' inside words and treats no comments.
    if (!data || !Tokenize(data, size, false, tokens)) return Fail(error, "unreadable text");
    Cursor c(tokens);
    // "Metasequoia Document" / "Format Text Ver 1.x"
    const Token* t0 = c.Next();
    const Token* t1 = c.Next();
    const Token* t2 = c.Next();
    const Token* t3 = c.Next();
    const Token* t4 = c.Next();
    const Token* t5 = c.Next();
    // Next hands out tokens in order, so a non-null t5 means t0 to t4 exist as well.
    if (!t5 || !t0->IsWord("Metasequoia") || !t1->IsWord("Document") || !t2->IsWord("Format") ||
        !t4->IsWord("Ver") || t5->kind != Token::Number)
        return Fail(error, "not a Metasequoia document");
    if (!t3->IsWord("Text")) return Fail(error, "only the text format is read");

    std::vector<MqoObject> objects;
    bool sawEof = false;
    while (const Token* t = c.Peek()) {
        if (t->kind != Token::Word) return Fail(error, "unexpected text at the top level");
        const int line = t->line;
        c.Next();
        if (t->text == "Material") {
            if (!out.materials.empty()) return Fail(error, "two Material chunks");
            if (!ParseMaterials(c, modelPath, out.materials, error)) return false;
        } else if (t->text == "Object") {
            const Token* name = c.Next();
            if (!name || name->kind != Token::String) return Fail(error, "object without a name");
            MqoObject o;
            if (!ParseObject(c, o, error)) return false;
            objects.push_back(std::move(o));
        } else if (t->text == "Eof") {
            sawEof = true;
            break;
        } else if (!SkipLine(c, line)) {
            return Fail(error, "block not closed");
        }
    }
    if (!sawEof) return Fail(error, "the file ends early");

    const int materialCount = static_cast<int>(out.materials.size());
    // A file without materials always gets the default material.
    bool needsDefault = materialCount == 0;
    for (const MqoObject& o : objects)
        for (const MqoFace& f : o.faces)
            if (o.visible && (f.material < 0 || f.material >= materialCount)) needsDefault = true;
    // The default material sits right after the file's own, at index materialCount.
    const int defaultMaterial = materialCount;
    if (needsDefault) {
        ModelMaterial m;
        m.name = "(default)";
        out.materials.push_back(m);
    }
    MeshBuilder mb(out);
    for (const MqoObject& o : objects)
        if (o.visible) BuildObject(o, materialCount, defaultMaterial, mb);
    return true;
}

}  // namespace

bool ParseMqo(const uint8_t* data, size_t size, const char* modelPath, ModelMesh& out, std::string* error) {
    out = ModelMesh{};
    if (ParseMqoInto(data, size, modelPath, out, error)) return true;
    // Cleared again on failure, so partly read materials or groups never reach the caller.
    out = ModelMesh{};
    return false;
}
