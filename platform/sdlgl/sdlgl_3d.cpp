// 3D of the SDL/GL kit: camera, fog, light and depth state, the textured
// triangles of the background dome, and the models.
#include <cmath>
#include <map>

#include "platform/sdlgl/driver_threads.h"
#include "platform/sdlgl/sdlgl_backend.h"

namespace sdlgl {

namespace {

// Clamps to 0..255 first, then scales to 0..1, so 300 gives 1.0, -5 gives 0 and 128 gives about
// 0.502.
float Clamp01(int v) { return (v < 0 ? 0 : v > 255 ? 255 : v) / 255.0f; }

// R = Rz * Ry * Rx, positive angles turning y to z, z to x and x to y.
void RotationMatrix(const float a[3], double r[3][3]) {
    // The angles are in radians. The sines and cosines and both products are worked in double.
    const double cx = std::cos(a[0]), sx = std::sin(a[0]);
    const double cy = std::cos(a[1]), sy = std::sin(a[1]);
    const double cz = std::cos(a[2]), sz = std::sin(a[2]);
    const double rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
    const double ry[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
    const double rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
    // Ry*Rx is formed first and Rz is then multiplied on the left, so a column vector is turned
    // about x first, then y, then z.
    double t[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            t[i][j] = 0;
            for (int k = 0; k < 3; ++k) t[i][j] += ry[i][k] * rx[k][j];
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = 0;
            for (int k = 0; k < 3; ++k) r[i][j] += rz[i][k] * t[k][j];
        }
}

// The background's vertices and indices, kept from frame to frame so that
// drawing it allocates nothing once they have grown.
std::vector<Vertex3>& DomeVertices() {
    // The vector is thread_local and keeps its capacity. It is not cleared, because
    // DrawIndexedTriangles2D resizes it and overwrites all nv entries.
    thread_local std::vector<Vertex3> list;
    return list;
}
std::vector<uint32_t>& DomeIndices() {
    thread_local std::vector<uint32_t> list;
    // Cleared on every call, because DrawIndexedTriangles2D appends to it with insert and
    // leftovers from the last draw would otherwise remain.
    list.clear();
    return list;
}

// True only when the image is its whole texture. DrawIndexedTriangles2D turns on repeating only in
// that case.
bool WholeTexture(const Texture& t, int x, int y, int w, int h) {
    return x == 0 && y == 0 && w == t.w && h == t.h;
}

}  // namespace

// Copies the kit-wide filter, cull, alpha-test reference and light flag. Callers fill in the
// matrices, material, texture and depth themselves.
void SdlGlKit::FillDraw3D(Draw3D& d) const {
    d.filter = static_cast<uint8_t>(filter_);
    d.cull = cull_;
    d.alphaRef = static_cast<int16_t>(alphaRef_);
    d.lit = light_;
}

// Returns null for any handle never issued, including image or font handles, since model handles
// start at kModelBase.
SdlGlKit::Model* SdlGlKit::FindModel(int h) {
    auto it = models_.find(h);
    return it == models_.end() ? nullptr : it->second.get();
}

// ---- scene state ---------------------------------------------------------------------

int SdlGlKit::EnableDepthTest3D(int on) {
    // Scene-wide switch. DrawModel also needs the model's own depth flag, which starts off.
    depth3D_ = on != 0;
    return 0;
}

int SdlGlKit::EnableBackfaceCulling(int on) {
    cull_ = on != 0;
    return 0;
}

int SdlGlKit::EnableFog(int on) {
    camera_.fog = on != 0;
    return 0;
}

// Each channel is clamped on its own, so (255, 128, 300) gives (1, 0.502, 1).
int SdlGlKit::SetFogRgb(int r, int g, int b) {
    camera_.fogColour[0] = Clamp01(r);
    camera_.fogColour[1] = Clamp01(g);
    camera_.fogColour[2] = Clamp01(b);
    return 0;
}

// Neither value is checked, and end is not required to exceed start.
int SdlGlKit::SetFogRange(float start, float end) {
    camera_.fogStart = start;
    camera_.fogEnd = end;
    return 0;
}

int SdlGlKit::SetCameraLookAt(Vec3 p, Vec3 t, Vec3 up) {
    // On failure camera_.view keeps its last value. This happens when the target equals the
    // position, or when up is parallel to the view direction.
    double f[3] = {t.x - p.x, t.y - p.y, t.z - p.z};
    double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (fl <= 0) return -1;
    for (double& v : f) v /= fl;
    // r = normalize(up x f), u = f x r
    double r[3] = {up.y * f[2] - up.z * f[1], up.z * f[0] - up.x * f[2], up.x * f[1] - up.y * f[0]};
    double rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    if (rl <= 0) return -1;
    for (double& v : r) v /= rl;
    // Example: p=(0,0,0), t=(0,0,1), up=(0,1,0) gives f=(0,0,1), r=(1,0,0) and u=(0,1,0), so the
    // view matrix is the identity and the camera looks down +z.
    const double u[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
    const double P[3] = {p.x, p.y, p.z};
    const double* rows[3] = {r, u, f};
    float* m = camera_.view;
    IdentityMatrix(m);
    for (int row = 0; row < 3; ++row) {
        // The matrix is column-major: element (row, col) sits at col*4+row, so rows 0..2 of the
        // matrix are r, u and f.
        for (int col = 0; col < 3; ++col) m[col * 4 + row] = static_cast<float>(rows[row][col]);
        // The translation column holds -dot(axis, position). With the axes above and p=(0,0,-5),
        // m[14] becomes 5.
        m[12 + row] = static_cast<float>(-(rows[row][0] * P[0] + rows[row][1] * P[1] + rows[row][2] * P[2]));
    }
    return 0;
}

int SdlGlKit::SetCameraClipPlanes(float nearZ, float farZ) {
    // Written as negated comparisons so that NaN fails as well as zero or reversed planes.
    if (!(nearZ > 0) || !(farZ > nearZ)) return -1;
    camera_.nearZ = nearZ;
    camera_.farZ = farZ;
    return 0;
}

int SdlGlKit::SetPerspectiveFov(float radians) {
    // The angle must lie strictly between 0 and 3.14 radians; NaN is rejected.
    if (!(radians > 0) || !(radians < 3.14f)) return -1;
    camera_.fov = radians;
    return 0;
}

int SdlGlKit::SetProjectionCenter(float x, float y) {
    // Nothing here clears centreSet, so once set the centre stays in use.
    camera_.centreSet = true;
    camera_.cx = x;
    camera_.cy = y;
    return 0;
}

int SdlGlKit::EnableDefaultLight(int on) {
    light_ = on != 0;
    return 0;
}

int SdlGlKit::SetDefaultMaterial(const Material& m) {
    material_ = m;
    return 0;
}

// ---- the dome's triangles ----------------------------------------------------------------

int SdlGlKit::DrawIndexedTriangles2D(const Vertex3D* v, int nv, const uint16_t* idx, int ntri,
                                     int texture, int transparent) {
    // An uninitialised kit or a bad texture handle fails with -1 before empty input is checked.
    if (!initialised_) return -1;
    const Image* im = nullptr;
    if (texture != kNoTexture) {
        im = Drawable(texture);
        if (!im) return -1;
    }
    // Null or empty arrays and an empty clip count as success with nothing drawn.
    if (!v || !idx || nv <= 0 || ntri <= 0 || renderer_.ClipEmpty()) return 0;
    std::vector<Vertex3>& verts = DomeVertices();
    verts.resize(static_cast<size_t>(nv));
    for (int i = 0; i < nv; ++i) {
        const Vertex3D& s = v[i];
        // diffuse is 0xAARRGGBB, so 0x80FF0000 becomes r=255, g=0, b=0, a=128.
        verts[i] = Vertex3{s.x, s.y, s.z, s.nx, s.ny, s.nz, s.u, s.v,
                           static_cast<uint8_t>(s.diffuse >> 16), static_cast<uint8_t>(s.diffuse >> 8),
                           static_cast<uint8_t>(s.diffuse), static_cast<uint8_t>(s.diffuse >> 24)};
    }
    // Triangles that name a vertex outside the array are left out.
    std::vector<uint32_t>& indices = DomeIndices();
    indices.reserve(static_cast<size_t>(ntri) * 3);
    for (int t = 0; t < ntri; ++t) {
        const uint16_t* tri = idx + t * 3;
        // Each index is compared with nv. With nv=4 the triangle (0,3,4) is skipped and later
        // triangles still draw.
        if (tri[0] >= nv || tri[1] >= nv || tri[2] >= nv) continue;
        indices.insert(indices.end(), {tri[0], tri[1], tri[2]});
    }
    if (indices.empty()) return 0;
    Draw3D d;
    FillDraw3D(d);
    IdentityMatrix(d.model);
    // i%4==0 picks entries 0, 4 and 8, which makes the identity 3x3 normal matrix.
    for (int i = 0; i < 9; ++i) d.normal[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    const Material& m = material_;
    const float diffuse[4] = {m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a};
    std::copy(diffuse, diffuse + 4, d.diffuse);
    d.ambient[0] = m.ambient.r, d.ambient[1] = m.ambient.g, d.ambient[2] = m.ambient.b;
    d.emissive[0] = m.emissive.r, d.emissive[1] = m.emissive.g, d.emissive[2] = m.emissive.b;
    // Per-vertex colours are used together with the default material's colours.
    d.vertexColour = true;
    d.opaque = !transparent;
    d.depth = depth3D_;
    if (im) {
        const Texture& t = *im->tex;
        d.texture = &t;
        // The image's rectangle becomes uv fractions of its texture: x=64, w=64 in a 256-wide
        // texture gives 0.25 and 0.25.
        d.rect = TexRect{float(im->x) / t.w, float(im->y) / t.h, float(im->w) / t.w, float(im->h) / t.h};
        d.repeat = WholeTexture(t, im->x, im->y, im->w, im->h);
    }
    // The camera is handed to the renderer on every draw, so camera changes made since the last
    // draw take effect.
    renderer_.SetCamera(camera_);
    renderer_.DrawTriangles3D(d, verts.data(), nv, indices.data(), static_cast<int>(indices.size()));
    return 0;
}

// ---- models ------------------------------------------------------------------------------

void SdlGlKit::PrepareModelFile(const char* path) {
    // A path already being parsed is not started twice. A read failure is ignored here.
    if (!initialised_ || !path || modelsParsing_.count(path)) return;
    std::vector<uint8_t> bytes;
    if (!ReadWholeKitFile(path, bytes)) return;   // LoadModelFile tries again and says why
    auto parse = std::make_unique<ModelParse>();
    ModelParse* p = parse.get();
    // The lambda owns a copy of the path and the moved bytes. p stays valid because the map holds
    // the ModelParse by unique_ptr until the thread is joined.
    p->thread = std::thread([p, path = std::string(path), bytes = std::move(bytes)] {
        LetThreadRoam();
        p->ok = ParseModelMesh(bytes.data(), bytes.size(), path.c_str(), p->mesh, &p->error);
    });
    modelsParsing_[path] = std::move(parse);
}

void SdlGlKit::JoinModelParses() {
    // Every thread is joined before its entry is destroyed, since destroying a joinable
    // std::thread terminates the program.
    for (auto& [path, parse] : modelsParsing_) parse->thread.join();
    modelsParsing_.clear();
}

int SdlGlKit::LoadModelFile(const char* path) {
    if (!initialised_ || !path) return -1;
    ModelMesh mesh;
    std::string error;
    bool parsed;
    // A read-ahead parse is joined and its results are moved out, then removed from the map.
    // Otherwise the file is parsed here, on this thread.
    if (auto ahead = modelsParsing_.find(path); ahead != modelsParsing_.end()) {
        ahead->second->thread.join();
        parsed = ahead->second->ok;
        mesh = std::move(ahead->second->mesh);
        error = std::move(ahead->second->error);
        modelsParsing_.erase(ahead);
    } else {
        parsed = LoadModelMesh(path, mesh, &error);
    }
    if (!parsed) {
        // Nothing is added to models_ on failure.
        AppendLogLine((std::string("Cannot load model ") + path + ": " + error + "\n").c_str());
        return -1;
    }
    auto model = std::make_unique<Model>();
    std::vector<Vertex3> verts;
    verts.reserve(mesh.vertices.size());
    for (const ModelVertex& s : mesh.vertices)
        verts.push_back(Vertex3{s.px, s.py, s.pz, s.nx, s.ny, s.nz, s.u, s.v, 255, 255, 255, 255});
    std::vector<uint32_t> indices;
    for (const ModelGroup& g : mesh.groups) {
        ModelPart part;
        part.material = g.material;
        part.first = static_cast<int>(indices.size());
        // An out-of-range index is replaced by 0 rather than dropped, which keeps each group's
        // count intact. With 10 vertices, index 12 becomes 0.
        for (uint32_t i : g.indices) indices.push_back(i < verts.size() ? i : 0);
        part.count = static_cast<int>(g.indices.size());
        // Groups with fewer than 3 indices or a bad material keep their indices in the buffer but
        // get no part, so they are never drawn.
        if (part.count >= 3 && g.material >= 0 && g.material < static_cast<int>(mesh.materials.size()))
            model->parts.push_back(part);
    }
    // Textures load through the same file access; a missing one leaves its
    // material untextured.
    std::map<std::string, TexturePtr> loaded;
    // loaded shares one texture among materials naming the same path. A failed (null) load is
    // cached too, so it is not retried for this model.
    for (const ModelMaterial& m : mesh.materials) {
        TexturePtr tex;
        if (!m.texturePath.empty()) {
            auto it = loaded.find(m.texturePath);
            if (it != loaded.end()) {
                tex = it->second;
            } else {
                tex = LoadTexture(m.texturePath.c_str(), nullptr, nullptr);
                loaded[m.texturePath] = tex;
            }
        }
        // textures runs parallel to materials, so part.material indexes both.
        model->textures.push_back(tex);
    }
    model->materials = std::move(mesh.materials);
    // With no vertices or indices the mesh stays null, and DrawModel then returns 0 and draws
    // nothing.
    if (!verts.empty() && !indices.empty())
        model->mesh = renderer_.CreateStaticMesh(verts.data(), static_cast<int>(verts.size()),
                                                 indices.data(), static_cast<int>(indices.size()));
    // Handles count up from kModelBase and are never reused.
    const int h = nextModel_++;
    models_[h] = std::move(model);
    return h;
}

int SdlGlKit::DrawModel(int model) {
    Model* m = FindModel(model);
    if (!m || !initialised_) return -1;
    if (!m->mesh || renderer_.ClipEmpty()) return 0;
    // Scale, then turn about x, y and z, then move.
    double r[3][3];
    RotationMatrix(m->rot, r);
    Draw3D base;
    FillDraw3D(base);
    IdentityMatrix(base.model);
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) {
            // The model matrix is R times S: column col of R is scaled by scale[col]. With scale
            // (2,1,1) and no rotation, m[0]=2 and m[5]=m[10]=1.
            base.model[col * 4 + row] = static_cast<float>(r[row][col] * m->scale[col]);
            // R times S inverse equals the inverse transpose of R times S, so normals stay
            // perpendicular under uneven scale. A zero scale gives a zero column instead of
            // dividing by zero.
            base.normal[col * 3 + row] =
                m->scale[col] != 0 ? static_cast<float>(r[row][col] / m->scale[col]) : 0.0f;
        }
        base.model[12 + col] = m->pos[col];
    }
    base.opacity = m->opacity;
    // Depth testing needs both the scene switch and the model's own flag.
    base.depth = depth3D_ && m->depth;
    renderer_.SetCamera(camera_);
    // Each part starts from a copy of base and adds its material's colours and texture. The
    // material index is safe because LoadModelFile kept only parts with valid materials.
    for (const ModelPart& part : m->parts) {
        Draw3D d = base;
        const ModelMaterial& mat = m->materials[static_cast<size_t>(part.material)];
        d.diffuse[0] = mat.diffuse.r, d.diffuse[1] = mat.diffuse.g;
        d.diffuse[2] = mat.diffuse.b, d.diffuse[3] = mat.diffuse.a;
        d.ambient[0] = mat.ambient.r, d.ambient[1] = mat.ambient.g, d.ambient[2] = mat.ambient.b;
        d.emissive[0] = mat.emissive.r, d.emissive[1] = mat.emissive.g, d.emissive[2] = mat.emissive.b;
        d.texture = m->textures[static_cast<size_t>(part.material)].get();
        d.repeat = true;
        renderer_.DrawStatic(d, *m->mesh, part.first, part.count);
    }
    return 0;
}

int SdlGlKit::BeginModelGroup() {
    if (!initialised_) return -1;
    // With groupModels_ off, Begin does nothing, yet EndModelGroup still calls EndGrouped3D.
    if (groupModels_) renderer_.BeginGrouped3D();
    return 0;
}

int SdlGlKit::EndModelGroup() {
    if (!initialised_) return -1;
    renderer_.EndGrouped3D();
    return 0;
}

int SdlGlKit::SetModelPosition(int model, float x, float y, float z) {
    Model* m = FindModel(model);
    if (!m) return -1;
    m->pos[0] = x, m->pos[1] = y, m->pos[2] = z;
    return 0;
}

int SdlGlKit::SetModelScale(int model, float sx, float sy, float sz) {
    Model* m = FindModel(model);
    if (!m) return -1;
    m->scale[0] = sx, m->scale[1] = sy, m->scale[2] = sz;
    return 0;
}

int SdlGlKit::SetModelRotation(int model, float ax, float ay, float az) {
    Model* m = FindModel(model);
    if (!m) return -1;
    m->rot[0] = ax, m->rot[1] = ay, m->rot[2] = az;
    return 0;
}

int SdlGlKit::SetModelOpacity(int model, float opacity) {
    Model* m = FindModel(model);
    if (!m) return -1;
    // Clamped to 0..1, so 1.5 is stored as 1 and -0.2 as 0.
    m->opacity = opacity < 0 ? 0 : opacity > 1 ? 1 : opacity;
    return 0;
}

int SdlGlKit::EnableDepthTest(int model, int on) {
    Model* m = FindModel(model);
    if (!m) return -1;
    // Models start with depth off, so each must enable it to be depth-tested even when
    // EnableDepthTest3D is on.
    m->depth = on != 0;
    return 0;
}

}  // namespace sdlgl
