/*
 * Builds the background's meshes from one source line each and writes them as Metasequoia (.mqo)
 * or DirectX text (.x) files. A Mesh is a list of triangles, each holding three corners (position
 * and texture coordinate) and an index into the mesh's materials. The shape helpers (Box, Prism,
 * Blob, StandingQuad) append triangles and take their texture coordinates from the regions in
 * model_uv. BuildModels reads each line's kind and parameters, builds the mesh, and rejects one
 * over its triangle budget; the writers then turn a mesh into text with CRLF line ends and fixed
 * decimals, so the same mesh always gives the same bytes.
 */
#include "content_models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "content_model_uv.h"
#include "content_synth.h"

namespace content {

// Corners are stored in the order given, so the caller's winding decides which side the triangle
// faces.
void Mesh::Triangle(const MeshCorner& a, const MeshCorner& b, const MeshCorner& c, int material) {
    Tri t;
    t.c[0] = a;
    t.c[1] = b;
    t.c[2] = c;
    t.material = material;
    tris.push_back(t);
}

// The quad is split along the diagonal a–c, so a, b, c and d must go round the quad in order.
void Mesh::Quad(const MeshCorner& a, const MeshCorner& b, const MeshCorner& c, const MeshCorner& d,
                int material) {
    Triangle(a, b, c, material);
    Triangle(a, c, d, material);
}

// With no triangles, lo stays at 1e300 and hi at -1e300, so lo > hi marks an empty mesh.
void Mesh::Bounds(double lo[3], double hi[3]) const {
    for (int k = 0; k < 3; ++k) { lo[k] = 1e300; hi[k] = -1e300; }
    for (const auto& t : tris)
        for (const auto& c : t.c) {
            double p[3] = {c.x, c.y, c.z};
            for (int k = 0; k < 3; ++k) { lo[k] = std::min(lo[k], p[k]); hi[k] = std::max(hi[k], p[k]); }
        }
}

// ---- writers -----------------------------------------------------------------------

static std::string Num(double v, int decimals = 4) {
    char buf[64];
    // Any value that rounds to zero is printed as plain zero. With 4 decimals the cut-off is
    // 0.00005, so -0.00003 prints "0.0000", not "-0.0000".
    if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0;   // no "-0.0000"
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Vertices are shared by exact position only, because .mqo keeps texture coordinates per face
// corner. Two positions that differ only past the printed decimals still become separate vertices.
std::string WriteMqo(const Mesh& m) {
    // The modeller's axes: z negated, and each face's corners reversed with it.
    std::vector<std::tuple<double, double, double>> verts;
    std::map<std::tuple<double, double, double>, int> index;
    struct Face { int v[3]; double uv[6]; int material; };
    std::vector<Face> faces;
    for (const auto& t : m.tris) {
        Face f;
        f.material = t.material;
        for (int j = 0; j < 3; ++j) {
            // Walking the corners backwards makes up for the mirrored z. Without it, every face
            // would turn its back after the flip.
            const MeshCorner& c = t.c[2 - j];
            auto key = std::make_tuple(c.x, c.y, -c.z);
            auto it = index.find(key);
            if (it == index.end()) {
                it = index.emplace(key, static_cast<int>(verts.size())).first;
                verts.push_back(key);
            }
            f.v[j] = it->second;
            f.uv[2 * j] = c.u;
            f.uv[2 * j + 1] = c.v;
        }
        faces.push_back(f);
    }
    // The header and every line below end in CRLF.
    std::string s = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n";
    s += "Material " + std::to_string(m.materials.size()) + " {\r\n";
    for (const auto& mat : m.materials) {
        s += "\t\"" + mat.name + "\" col(" + Num(mat.r, 3) + " " + Num(mat.g, 3) + " " + Num(mat.b, 3) + " " +
             Num(mat.a, 3) + ") dif(" + Num(mat.diffuse, 3) + ") amb(" + Num(mat.ambient, 3) + ") emi(" +
             Num(mat.emissive, 3) + ") spc(" + Num(mat.specular, 3) + ") power(" + Num(mat.power, 2) + ")";
        if (!mat.texture.empty()) s += " tex(\"" + mat.texture + "\")";
        s += "\r\n";
    }
    s += "}\r\nObject \"mesh\" {\r\n\tvisible 15\r\n\tshading 1\r\n\tfacet 59.5\r\n";
    s += "\tvertex " + std::to_string(verts.size()) + " {\r\n";
    for (const auto& v : verts)
        s += "\t\t" + Num(std::get<0>(v)) + " " + Num(std::get<1>(v)) + " " + Num(std::get<2>(v)) + "\r\n";
    s += "\t}\r\n\tface " + std::to_string(faces.size()) + " {\r\n";
    for (const auto& f : faces) {
        s += "\t\t3 V(" + std::to_string(f.v[0]) + " " + std::to_string(f.v[1]) + " " + std::to_string(f.v[2]) +
             ") M(" + std::to_string(f.material) + ") UV(";
        // Texture coordinates get 5 decimals; positions get the default 4.
        for (int k = 0; k < 6; ++k) s += (k ? " " : "") + Num(f.uv[k], 5);
        s += ")\r\n";
    }
    s += "\t}\r\n}\r\nEof\r\n";
    return s;
}

// .x keeps one texture coordinate per vertex, so a position used with two different coordinates
// becomes two vertices. Each face has its own normal, and its three normal indices all point to
// that one normal (face i uses normal i).
std::string WriteX(const Mesh& m) {
    // One vertex per distinct position and texture coordinate; flat normals.
    std::vector<MeshCorner> verts;
    std::map<std::tuple<double, double, double, double, double>, int> index;
    std::vector<std::array<int, 3>> faces;
    std::vector<std::array<double, 3>> normals;
    for (const auto& t : m.tris) {
        std::array<int, 3> f{};
        for (int j = 0; j < 3; ++j) {
            const MeshCorner& c = t.c[j];
            auto key = std::make_tuple(c.x, c.y, c.z, c.u, c.v);
            auto it = index.find(key);
            if (it == index.end()) {
                it = index.emplace(key, static_cast<int>(verts.size())).first;
                verts.push_back(c);
            }
            f[j] = it->second;
        }
        faces.push_back(f);
        const MeshCorner &a = t.c[0], &b = t.c[1], &c = t.c[2];
        double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        // The face normal is (b − a) × (c − a), which follows the triangle's winding.
        double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        // A degenerate triangle has zero length here and keeps a zero normal, because there is
        // nothing to divide by.
        if (len > 0) { nx /= len; ny /= len; nz /= len; }
        normals.push_back({nx, ny, nz});
    }
    std::string s = "xof 0303txt 0032\r\n\r\nMesh mesh {\r\n";
    s += " " + std::to_string(verts.size()) + ";\r\n";
    for (size_t i = 0; i < verts.size(); ++i)
        s += " " + Num(verts[i].x) + ";" + Num(verts[i].y) + ";" + Num(verts[i].z) + ";" +
             (i + 1 < verts.size() ? "," : ";") + "\r\n";
    s += " " + std::to_string(faces.size()) + ";\r\n";
    for (size_t i = 0; i < faces.size(); ++i)
        s += " 3;" + std::to_string(faces[i][0]) + "," + std::to_string(faces[i][1]) + "," +
             std::to_string(faces[i][2]) + ";" + (i + 1 < faces.size() ? "," : ";") + "\r\n";
    s += "\r\n MeshNormals {\r\n  " + std::to_string(normals.size()) + ";\r\n";
    for (size_t i = 0; i < normals.size(); ++i)
        s += "  " + Num(normals[i][0]) + ";" + Num(normals[i][1]) + ";" + Num(normals[i][2]) + ";" +
             (i + 1 < normals.size() ? "," : ";") + "\r\n";
    s += "  " + std::to_string(faces.size()) + ";\r\n";
    for (size_t i = 0; i < faces.size(); ++i)
        s += "  3;" + std::to_string(i) + "," + std::to_string(i) + "," + std::to_string(i) + ";" +
             (i + 1 < faces.size() ? "," : ";") + "\r\n";
    s += " }\r\n\r\n MeshTextureCoords {\r\n  " + std::to_string(verts.size()) + ";\r\n";
    for (size_t i = 0; i < verts.size(); ++i)
        s += "  " + Num(verts[i].u, 5) + ";" + Num(verts[i].v, 5) + ";" + (i + 1 < verts.size() ? "," : ";") + "\r\n";
    // The list holds the number of materials, then the number of faces, then each face's material
    // index, in triangle order.
    s += " }\r\n\r\n MeshMaterialList {\r\n  " + std::to_string(m.materials.size()) + ";\r\n  " +
         std::to_string(m.tris.size()) + ";\r\n";
    for (size_t i = 0; i < m.tris.size(); ++i)
        s += "  " + std::to_string(m.tris[i].material) + (i + 1 < m.tris.size() ? "," : ";") + "\r\n";
    for (const auto& mat : m.materials) {
        // Face colour, power, specular, emissive (the emissive level scales the colour).
        s += "\r\n  Material " + mat.name + " {\r\n   " + Num(mat.r * mat.diffuse, 3) + ";" +
             Num(mat.g * mat.diffuse, 3) + ";" + Num(mat.b * mat.diffuse, 3) + ";" + Num(mat.a, 3) + ";;\r\n   " +
             Num(mat.power, 2) + ";\r\n   " + Num(mat.specular, 3) + ";" + Num(mat.specular, 3) + ";" +
             Num(mat.specular, 3) + ";;\r\n   " + Num(mat.r * mat.emissive, 3) + ";" + Num(mat.g * mat.emissive, 3) +
             ";" + Num(mat.b * mat.emissive, 3) + ";;\r\n";
        if (!mat.texture.empty()) s += "   TextureFilename {\r\n    \"" + mat.texture + "\";\r\n   }\r\n";
        s += "  }\r\n";
    }
    s += " }\r\n}\r\n";
    return s;
}

// ---- generators ----------------------------------------------------------------------

namespace {

// A smoothstep from 0 at e0 to 1 at e1, clamped outside that range. For example, Smooth(150, 550,
// 350) has t = 0.5 and gives 0.5. e0 and e1 must differ.
double Smooth(double e0, double e1, double x) {
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// s and t run from 0 to 1 across the region and are clamped to it. For example, on kTreeBark with
// t = 0.5, v = 0.75 + 0.25 × 0.5 = 0.875.
MeshCorner In(const model_uv::Region& r, double x, double y, double z, double s, double t) {
    return MeshCorner{x, y, z, r.u0 + (r.u1 - r.u0) * std::clamp(s, 0.0, 1.0),
                      r.v0 + (r.v1 - r.v0) * std::clamp(t, 0.0, 1.0)};
}

// Orders a triangle so that its front faces away from `inside`.
void Outward(Mesh& m, MeshCorner a, MeshCorner b, MeshCorner c, const double inside[3], int material) {
    // The winding normal is compared with the direction from `inside` to the centroid. When they
    // point apart, swapping b and c flips the face. A zero dot product, from a degenerate triangle
    // or a plane through `inside`, keeps the order as given.
    double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    double cx = (a.x + b.x + c.x) / 3 - inside[0], cy = (a.y + b.y + c.y) / 3 - inside[1],
           cz = (a.z + b.z + c.z) / 3 - inside[2];
    if (nx * cx + ny * cy + nz * cz < 0) std::swap(b, c);
    m.Triangle(a, b, c, material);
}

// A box from lo to hi, every face showing the whole region, fronts outward.
void Box(Mesh& m, const double lo[3], const double hi[3], const model_uv::Region& r, int material,
         bool top = true, bool bottom = false) {
    // The box's centre is the inside point, so each face ends up facing outward whatever order its
    // corners are listed in.
    double mid[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    auto face = [&](MeshCorner a, MeshCorner b, MeshCorner c, MeshCorner d) {
        Outward(m, a, b, c, mid, material);
        Outward(m, a, c, d, mid, material);
    };
    double x0 = lo[0], y0 = lo[1], z0 = lo[2], x1 = hi[0], y1 = hi[1], z1 = hi[2];
    // Sides: x across, y down the region.
    face(In(r, x0, y1, z0, 0, 0), In(r, x1, y1, z0, 1, 0), In(r, x1, y0, z0, 1, 1), In(r, x0, y0, z0, 0, 1));
    face(In(r, x1, y1, z1, 0, 0), In(r, x0, y1, z1, 1, 0), In(r, x0, y0, z1, 1, 1), In(r, x1, y0, z1, 0, 1));
    face(In(r, x0, y1, z1, 0, 0), In(r, x0, y1, z0, 1, 0), In(r, x0, y0, z0, 1, 1), In(r, x0, y0, z1, 0, 1));
    face(In(r, x1, y1, z0, 0, 0), In(r, x1, y1, z1, 1, 0), In(r, x1, y0, z1, 1, 1), In(r, x1, y0, z0, 0, 1));
    // Tops are on by default and bottoms off, since boxes stand on the ground. Posts also turn the
    // top off because the roof hides it. A box with the defaults has 10 triangles.
    if (top) face(In(r, x0, y1, z1, 0, 0), In(r, x1, y1, z1, 1, 0), In(r, x1, y1, z0, 1, 1), In(r, x0, y1, z0, 0, 1));
    if (bottom) face(In(r, x0, y0, z0, 0, 0), In(r, x1, y0, z0, 1, 0), In(r, x1, y0, z1, 1, 1), In(r, x0, y0, z1, 0, 1));
}

// An upright prism of n sides around (cx, cz) from y0 to y1, radii r0 at the
// bottom and r1 at the top; u goes round once, v from top to bottom.
void Prism(Mesh& m, double cx, double cz, double y0, double y1, double r0, double r1, int n,
           const model_uv::Region& reg, int material, bool caps) {
    for (int i = 0; i < n; ++i) {
        // Side i spans the fractions i/n to (i+1)/n of the way round. The x offset uses
        // SinTurns(s) and the z offset uses the same function a quarter turn later.
        double s0 = static_cast<double>(i) / n, s1 = static_cast<double>(i + 1) / n;
        double inside[3] = {cx, (y0 + y1) / 2, cz};
        MeshCorner tl = In(reg, cx + r1 * SinTurns(s0), y1, cz + r1 * SinTurns(s0 + 0.25), s0, 0);
        MeshCorner tr = In(reg, cx + r1 * SinTurns(s1), y1, cz + r1 * SinTurns(s1 + 0.25), s1, 0);
        MeshCorner br = In(reg, cx + r0 * SinTurns(s1), y0, cz + r0 * SinTurns(s1 + 0.25), s1, 1);
        MeshCorner bl = In(reg, cx + r0 * SinTurns(s0), y0, cz + r0 * SinTurns(s0 + 0.25), s0, 1);
        Outward(m, tl, tr, br, inside, material);
        Outward(m, tl, br, bl, inside, material);
        if (caps) {
            // The top cap is oriented away from a point below the prism and the bottom cap away
            // from a point above it. Each side adds 2 triangles without caps and 4 with them, so a
            // 6-sided trunk is 12 triangles.
            double below[3] = {cx, y0 - 1, cz}, above[3] = {cx, y1 + 1, cz};
            Outward(m, In(reg, cx, y1, cz, 0.5, 0.5), tl, tr, below, material);
            Outward(m, In(reg, cx, y0, cz, 0.5, 0.5), bl, br, above, material);
        }
    }
}

// A lumpy ball: an icosahedron (20 faces), split `splits` times (each split
// makes every face four), each vertex pushed in or out a little, mapped onto
// the region from above.
void Blob(Mesh& m, double cx, double cy, double cz, double radius, double lump, uint32_t seed,
          const model_uv::Region& reg, int material, int splits) {
    // These are the icosahedron's 12 corners built from the golden ratio. The loop below pushes
    // them onto the unit sphere.
    const double p = (1 + std::sqrt(5.0)) / 2;
    std::vector<std::array<double, 3>> v = {
        {-1, p, 0}, {1, p, 0}, {-1, -p, 0}, {1, -p, 0}, {0, -1, p}, {0, 1, p},
        {0, -1, -p}, {0, 1, -p}, {p, 0, -1}, {p, 0, 1}, {-p, 0, -1}, {-p, 0, 1}};
    std::vector<std::array<int, 3>> f = {
        {0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
        {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    for (auto& x : v) {
        double l = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
        for (double& k : x) k /= l;
    }
    std::map<std::pair<int, int>, int> mids;
    // Midpoints are cached by the sorted pair of ends, so two faces sharing an edge reuse one new
    // vertex and leave no crack. Each midpoint is pushed out onto the sphere.
    auto mid = [&](int a, int b) {
        auto key = std::minmax(a, b);
        auto it = mids.find(key);
        if (it != mids.end()) return it->second;
        std::array<double, 3> c{v[a][0] + v[b][0], v[a][1] + v[b][1], v[a][2] + v[b][2]};
        double l = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        for (double& k : c) k /= l;
        v.push_back(c);
        mids[key] = static_cast<int>(v.size()) - 1;
        return static_cast<int>(v.size()) - 1;
    };
    std::vector<std::array<int, 3>> g = f;
    // Every split makes each face four: 20 faces, then 80, then 320.
    for (int split = 0; split < splits; ++split) {
        std::vector<std::array<int, 3>> finer;
        for (auto& t : g) {
            int a = mid(t[0], t[1]), b = mid(t[1], t[2]), c = mid(t[2], t[0]);
            finer.push_back({t[0], a, c});
            finer.push_back({t[1], b, a});
            finer.push_back({t[2], c, b});
            finer.push_back({a, b, c});
        }
        g = std::move(finer);
    }
    Noise n(seed);
    std::vector<double> scale(v.size());
    // Each vertex gets a single scale, so a vertex shared by several faces moves once and the
    // surface stays closed.
    for (double& s : scale) s = 1 + lump * n.Next();
    auto corner = [&](int i) {
        // Height is squashed to 0.85 of the radius.
        double x = cx + v[i][0] * radius * scale[i], y = cy + v[i][1] * radius * scale[i] * 0.85,
               z = cz + v[i][2] * radius * scale[i];
        // Texture coordinates are projected: u comes mostly from x with a little z, and v from
        // height, so the top of the ball maps toward the region's top edge.
        return In(reg, x, y, z, 0.5 + v[i][0] * 0.5 + v[i][2] * 0.15, 0.5 - v[i][1] * 0.5);
    };
    double inside[3] = {cx, cy, cz};
    for (auto& t : g) Outward(m, corner(t[0]), corner(t[1]), corner(t[2]), inside, material);
}

// ---- the model kinds -----------------------------------------------------------------

const model_uv::GroundTiling* TilingFor(const std::string& texture) {
    // Only these three ground textures have a known tiling. Any other name gives nullptr, and
    // Ground refuses it.
    if (texture == "field_main.png") return &model_uv::kFieldMain;
    if (texture == "field2_all.png") return &model_uv::kField2All;
    if (texture == "field2_2.png") return &model_uv::kField2_2;
    return nullptr;
}

// Diffuse, ambient and emissive can be overridden on the line within 0..1. The kind supplies the
// default emissive, and every other field keeps MeshMaterial's defaults.
MeshMaterial Material(const Params& p, const std::string& name, const std::string& texture, double emissive) {
    MeshMaterial m;
    m.name = name;
    m.texture = texture;
    m.diffuse = p.Number("diffuse", 0.8, 0, 1);
    m.ambient = p.Number("ambient", 0.6, 0, 1);
    m.emissive = p.Number("emissive", emissive, 0, 1);
    return m;
}

Mesh Ground(const SourceLine& l, const Params& p, const std::string& texture) {
    const model_uv::GroundTiling* tile = TilingFor(texture);
    if (!tile) l.Fail("a ground texture is field_main.png, field2_all.png or field2_2.png");
    double length = p.Number("length", 1000, 50, 20000);
    double half = p.Number("halfwidth", 1600, 100, 10000);
    std::vector<double> cells = p.List("cells", 1, 200);
    if (cells.size() != 2 || cells[0] != std::floor(cells[0]) || cells[1] != std::floor(cells[1]))
        l.Fail("cells=<across>,<along> (whole numbers)");
    double hills = p.Number("hills", 0, 0, 1000);
    double path = p.Number("path", 150, 0, 5000);
    int mounds = p.Int("mounds", 0, 0, 40);
    double moundHeight = p.Number("moundheight", 40, 0, 500);
    // The length must be a whole number of tiles. For example, on field_main.png (tileZ 300) a
    // length of 1200 is 4 tiles and passes, while 1000 is 3.33 and fails.
    double along = length / tile->tileZ;
    if (std::fabs(along - std::round(along)) > 1e-9)
        l.Fail("the length must hold whole texture tiles along z (" + Num(tile->tileZ, 0) +
               " units each), so pieces meet without a seam");
    // Heights repeat along z with the piece, so a piece's far edge meets the next
    // piece's near edge.
    Noise rng(static_cast<uint32_t>(l.number * 977 + 5));
    struct Mound { double x, z, r; };
    std::vector<Mound> ms;
    for (int i = 0; i < mounds; ++i) {
        double r = 120 + 80 * (rng.Next() + 1);
        double side = rng.Next() < 0 ? -1 : 1;
        // Each mound's centre is placed on one side of the path, using (Next() + 1) / 2 as a
        // fraction between path + r and half − r out from the middle.
        double x = side * (path + r + (half - path - 2 * r) * (rng.Next() + 1) * 0.5);
        // Centres stay at least r from both ends of the piece, so no mound reaches z = 0 or z =
        // length, where pieces meet.
        double z = r + (length - 2 * r) * (rng.Next() + 1) * 0.5;
        ms.push_back({x, z, r});
    }
    auto height = [&](double x, double z) {
        // `away` is 0 on the path and rises smoothly to 1 at 400 units past its edge. For example,
        // with path 150 the ground is flat for |x| ≤ 150 and hills reach full height from |x| =
        // 550.
        double away = Smooth(path, path + 400, std::fabs(x));
        double wave = 0.5 + 0.3 * SinTurns(x / 900 + 0.1) + 0.2 * SinTurns(2 * z / length + x / 1300);
        double h = hills * away * wave;
        for (const auto& mo : ms) {
            double d = std::sqrt((x - mo.x) * (x - mo.x) + (z - mo.z) * (z - mo.z)) / mo.r;
            // Inside a mound's radius, a smooth dome adds moundHeight at its centre, falling to 0
            // at its rim.
            if (d < 1) h += moundHeight * (1 - Smooth(0, 1, d));
        }
        return h;
    };
    Mesh m;
    m.materials.push_back(Material(p, "ground", texture, 0.3));
    // The grid has nx × nz quads, so cells=20,10 gives 400 triangles. The 2000-triangle budget
    // allows at most 1000 cells.
    int nx = static_cast<int>(cells[0]), nz = static_cast<int>(cells[1]);
    auto corner = [&](int i, int k) {
        double x = -half + 2 * half * i / nx, z = length * k / nz;
        // u = x/tileX + 0.5 puts x = 0 on the tile's centre column. For example, on field_main.png
        // x = 200 gives u = 1.0. v = z/tileZ is whole at both ends of a valid piece.
        return MeshCorner{x, height(x, z), z, x / tile->tileX + 0.5, z / tile->tileZ};
    };
    for (int k = 0; k < nz; ++k)
        for (int i = 0; i < nx; ++i)
            m.Quad(corner(i, k + 1), corner(i + 1, k + 1), corner(i + 1, k), corner(i, k), 0);
    return m;
}

// Leaves and bark share one material (one texture, its two regions), so a tree
// is one draw.
Mesh Tree(const Params& p, const std::string& texture) {
    double height = p.Number("height", 220, 50, 2000);
    double trunk = p.Number("trunk", 100, 10, 2000);
    double radius = p.Number("radius", 70, 10, 1000);
    // Detail is capped at 1: three 80-face blobs plus the 12-face trunk make 252 triangles, under
    // the 300 allowed for scenery. A second split would give 972.
    int detail = p.Int("detail", 1, 0, 1);
    Mesh m;
    m.materials.push_back(Material(p, "tree", texture, 0.25));
    // The trunk rises 0.3 of the radius above `trunk`, into the lowest foliage, so no gap shows
    // under the leaves.
    Prism(m, 0, 0, 0, trunk + radius * 0.3, radius * 0.2, radius * 0.13, 6, model_uv::kTreeBark, 0, false);
    double top = height - radius * 0.85;
    Blob(m, 0, top, 0, radius, 0.12, 11, model_uv::kTreeFoliage, 0, detail);
    Blob(m, -radius * 0.6, top - radius * 0.45, radius * 0.25, radius * 0.72, 0.12, 23, model_uv::kTreeFoliage, 0, detail);
    Blob(m, radius * 0.62, top - radius * 0.5, -radius * 0.2, radius * 0.68, 0.12, 37, model_uv::kTreeFoliage, 0, detail);
    return m;
}

// Vertical quads standing on the ground through the origin, turned by `angle`
// turns about y, facing -z at angle 0.
void StandingQuad(Mesh& m, double width, double height, double angle, int material) {
    // At angle 0, c is SinTurns(0.25) and s is SinTurns(0). The corner mapping below scales x by c
    // and sends it along −z by s.
    double c = SinTurns(angle + 0.25), s = SinTurns(angle);
    double hw = width / 2;
    // At angle 0 the quad lies in x-y; turning moves +x toward -z.
    auto at = [&](double x, double y, double u, double v) { return MeshCorner{x * c, y, -x * s, u, v}; };
    // u runs 0 to 1 across the quad and v runs from 0 at its top to 1 at the ground, matching the
    // picture's bottom edge on the ground.
    m.Quad(at(-hw, height, 0, 0), at(hw, height, 1, 0), at(hw, 0, 1, 1), at(-hw, 0, 0, 1), material);
}

Mesh Billboard(const Params& p, const std::string& texture) {
    Mesh m;
    m.materials.push_back(Material(p, "billboard", texture, 1.0));
    StandingQuad(m, p.Number("width", 160, 1, 5000), p.Number("height", 240, 1, 5000), 0, 0);
    return m;
}

Mesh Clump(const Params& p, const std::string& texture) {
    Mesh m;
    m.materials.push_back(Material(p, "blades", texture, 0.8));
    int blades = p.Int("blades", 3, 1, 12);
    double w = p.Number("width", 40, 1, 1000), h = p.Number("height", 50, 1, 1000);
    // Blades are spread over half a turn, because a quad turned half a turn lies in its own plane
    // again. For example, 3 blades stand at 0, 1/6 and 1/3 of a turn.
    for (int i = 0; i < blades; ++i) StandingQuad(m, w, h, 0.5 * i / blades, 0);
    return m;
}

Mesh Stall(const Params& p, const std::string& texture) {
    double w = p.Number("width", 120, 20, 2000), h = p.Number("height", 150, 20, 2000),
           d = p.Number("depth", 80, 10, 2000);
    Mesh m;
    // The push order fixes the material numbers used below: 0 wood, 1 roof, 2 lantern, 3 cloth.
    m.materials.push_back(Material(p, "wood", texture, 0.25));
    m.materials.push_back(Material(p, "roof", texture, 0.2));
    m.materials.push_back(Material(p, "lantern", texture, 1.0));
    m.materials.push_back(Material(p, "cloth", texture, 0.35));
    double hw = w / 2, hd = d / 2;
    double eave = h * 0.78, counter = h * 0.45;
    // Counter, back wall, bench and four posts.
    double c0[3] = {-hw * 0.92, 0, -hd * 0.9}, c1[3] = {hw * 0.92, counter, -hd * 0.3};
    Box(m, c0, c1, model_uv::kStallWood, 0);
    double w0[3] = {-hw * 0.92, 0, hd * 0.78}, w1[3] = {hw * 0.92, eave, hd * 0.9};
    Box(m, w0, w1, model_uv::kStallWood, 0);
    double s0[3] = {-hw * 0.85, counter * 1.35, hd * 0.45}, s1[3] = {hw * 0.85, counter * 1.42, hd * 0.78};
    Box(m, s0, s1, model_uv::kStallWood, 0);
    double post = w * 0.04;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sz = -1; sz <= 1; sz += 2) {
            // The posts stand at the four corners, inset by their own half-width so they stay
            // inside w × d.
            double px = sx * (hw - post), pz = sz * (hd - post);
            double a[3] = {px - post, 0, pz - post}, b[3] = {px + post, eave, pz + post};
            Box(m, a, b, model_uv::kStallWood, 0, false);
        }
    // A gabled roof over everything, overhanging.
    double rx = hw * 1.1, rz = hd * 1.2;
    const auto& R = model_uv::kStallRoof;
    double inside[3] = {0, eave, 0};
    MeshCorner ridgeL = In(R, -rx, h, 0, 0, 0), ridgeR = In(R, rx, h, 0, 1, 0);
    MeshCorner frontL = In(R, -rx, eave - h * 0.04, -rz, 0, 1), frontR = In(R, rx, eave - h * 0.04, -rz, 1, 1);
    MeshCorner backL = In(R, -rx, eave - h * 0.04, rz, 0, 1), backR = In(R, rx, eave - h * 0.04, rz, 1, 1);
    // The two roof slopes run from the ridge at full height down to just below the eaves. The
    // inside point sits at eave height, so both slopes face up and outward.
    Outward(m, ridgeL, ridgeR, frontR, inside, 1);
    Outward(m, ridgeL, frontR, frontL, inside, 1);
    Outward(m, ridgeL, backR, ridgeR, inside, 1);
    Outward(m, ridgeL, backL, backR, inside, 1);
    // The gable triangle at each end fills the gap between the eave and the ridge, in wood.
    for (int sx = -1; sx <= 1; sx += 2) {
        MeshCorner top = In(model_uv::kStallWood, sx * hw, h * 0.97, 0, 0.5, 0);
        MeshCorner f = In(model_uv::kStallWood, sx * hw, eave, -hd, 0, 1);
        MeshCorner b = In(model_uv::kStallWood, sx * hw, eave, hd, 1, 1);
        Outward(m, top, f, b, inside, 0);
    }
    // A paper lantern hanging at the front corner, and a cloth over the counter.
    Prism(m, hw * 0.7, -hd * 1.05, eave - h * 0.22, eave - h * 0.06, w * 0.07, w * 0.07, 6,
          model_uv::kStallLantern, 2, true);
    const auto& C = model_uv::kStallCloth;
    // The cloth is one quad with no Outward call, so its facing comes from the corner order alone.
    // It sits just in front of the counter.
    m.Quad(In(C, -hw * 0.8, eave, -hd * 1.02, 0, 0), In(C, hw * 0.35, eave, -hd * 1.02, 1, 0),
           In(C, hw * 0.35, eave - h * 0.16, -hd * 1.02, 1, 1), In(C, -hw * 0.8, eave - h * 0.16, -hd * 1.02, 0, 1), 3);
    return m;
}

}  // namespace

std::vector<ModelSpec> BuildModels(const std::vector<SourceLine>& src) {
    std::vector<ModelSpec> out;
    for (const auto& l : src) {
        ModelSpec spec;
        spec.path = l.Name(0, "model file");
        spec.line = l.number;
        for (const auto& o : out)
            if (o.path == spec.path) l.Fail(spec.path + " is already made on line " + std::to_string(o.line));
        bool base = spec.path.rfind("model_base\\", 0) == 0, object = spec.path.rfind("model_object\\", 0) == 0;
        if (!base && !object) l.Fail("a model lives in model_base\\ or model_object\\");
        std::string ext = spec.path.size() > 4 ? spec.path.substr(spec.path.size() - 4) : "";
        if (ext != ".mqo" && spec.path.substr(spec.path.size() - 2) != ".x") l.Fail("a model file ends in .mqo or .x");
        const std::string& kind = l.Name(1, "kind");
        // The shared keys are followed by the kind's own keys. Params receives this list and the
        // position of the line's first parameter.
        std::vector<std::string> keys = {"texture", "diffuse", "ambient", "emissive"};
        std::vector<std::string> more;
        if (kind == "ground") more = {"length", "halfwidth", "cells", "hills", "path", "mounds", "moundheight"};
        else if (kind == "tree") more = {"height", "trunk", "radius", "detail"};
        else if (kind == "billboard") more = {"width", "height"};
        else if (kind == "clump") more = {"width", "height", "blades"};
        else if (kind == "stall") more = {"width", "height", "depth"};
        else l.Fail("unknown model kind '" + kind + "' (ground tree billboard clump stall)");
        keys.insert(keys.end(), more.begin(), more.end());
        Params p(l, 2, keys);
        std::string texture = p.Str("texture", "");
        // The texture is a bare file name with no folder part, so a name with a slash or backslash
        // is refused.
        if (texture.empty() || texture.find('\\') != std::string::npos || texture.find('/') != std::string::npos)
            l.Fail("texture=<file name in the model's own folder>");
        if (kind == "ground") {
            if (!base) l.Fail("ground pieces live in model_base\\");
            spec.mesh = Ground(l, p, texture);
            spec.triangleBudget = 2000;
        } else {
            if (!object) l.Fail("scenery lives in model_object\\");
            spec.mesh = kind == "tree" ? Tree(p, texture)
                      : kind == "billboard" ? Billboard(p, texture)
                      : kind == "clump" ? Clump(p, texture)
                                        : Stall(p, texture);
            spec.triangleBudget = 300;
        }
        // The count is checked after the mesh is built. Parameters that push it over the budget,
        // such as too many ground cells, are reported on the model's own line.
        if (static_cast<int>(spec.mesh.tris.size()) > spec.triangleBudget)
            l.Fail("the model has " + std::to_string(spec.mesh.tris.size()) + " triangles; the background draws at most " +
                   std::to_string(spec.triangleBudget) + " for it");
        out.push_back(std::move(spec));
    }
    return out;
}

}  // namespace content
