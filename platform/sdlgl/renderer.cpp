#include "platform/sdlgl/renderer.h"

#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <cstring>

#include <time.h>

#include "platform/kit.h"

namespace sdlgl {

namespace {

// Enables attributes 0..n-1 of the bound vertex array over one interleaved buffer;
// byte attributes are normalised colours.
struct VertexAttribute {
    GLint count;
    GLenum type;
    size_t offset;
};
void SetVertexAttributes(GLsizei stride, std::initializer_list<VertexAttribute> attributes) {
    GLuint index = 0;
    for (const VertexAttribute& a : attributes) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, a.count, a.type, a.type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE,
                              stride, reinterpret_cast<void*>(a.offset));
        ++index;
    }
}


// The live GL context's generation; 0 while none is live. Objects made under an
// older context are not deleted through a newer one.
unsigned g_liveContext = 0;
unsigned g_contextCounter = 0;

constexpr size_t kMaxBatchVertices = 1u << 16;
constexpr size_t kMaxBatchIndices = 3u << 16;
constexpr size_t kFlushEveryVertices = 24000;
constexpr double kFlushEveryPixels = 1200000;

// The pixels a batch's triangles cover, overlaps counted again (the area of
// each, wherever it lies).
double CoveredPixels(const Vertex* v, const uint32_t* idx, size_t ni) {
    double twice = 0;
    for (size_t i = 0; i + 2 < ni; i += 3) {
        const Vertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
        twice += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    }
    return twice / 2;
}
constexpr size_t kMax3DVertices = 1u << 17;   // in one 3D draw
constexpr size_t kMax3DIndices = 1u << 18;
// The first segment sizes of the streams: a busy frame's 2D draws (8,000
// sprites) fill about one segment; the background's 3D draws are small.
constexpr size_t kSegment2DVertices = 1u << 15;   // 1.3 MB
constexpr size_t kSegment2DIndices = 3u << 14;    // 6 indices to 4 vertices, as sprites
constexpr size_t kSegment3DVertices = 1u << 12;
constexpr size_t kSegment3DIndices = 1u << 13;

// The 2D shader comes in variants by #define: WRAP (coordinates repeat inside
// the image's rectangle), ALPHA_TEST, MULTIPLY (output for the multiply
// blend), TRIMMED (a rectangle texture holding the picture's top left) and
// SMOOTH_COLOUR (vertex colours blended across a triangle; without it each
// triangle takes one vertex's colour, which a software GL then need not set
// up and interpolate: every draw but a vertex array of several colours gives
// its triangles one colour).
// Without WRAP the texture coordinate is interpolated directly and only
// clamped per fragment. A trimmed picture is read at the clamped coordinate
// times the picture's whole size: the same product a whole texture's read
// forms, so the same texels with the same weights.
const char* kVertex2D = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_rect;
layout(location = 3) in vec4 a_colour;
layout(location = 4) in vec4 a_flags;
uniform vec4 u_proj;
uniform vec2 u_texSize;   // the whole picture's
#if WRAP
noperspective out vec2 v_uv;
flat out vec4 v_rect;
#else
noperspective out vec2 v_tc;
flat out vec4 v_clamp;
#endif
#if SMOOTH_COLOUR
noperspective out vec4 v_colour;
#else
flat out vec4 v_colour;
#endif
flat out float v_opaque;
void main() {
    gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
#if WRAP
    v_uv = a_uv;
    v_rect = a_rect;
#else
    v_tc = a_rect.xy + a_uv * a_rect.zw;
    // Samples stay at least half a texel inside the image's own rectangle, so
    // neighbouring cells of a sheet never bleed in.
    vec2 halfTexel = 0.5 / u_texSize;
    vec2 lo = a_rect.xy + halfTexel;
    vec2 hi = max(lo, a_rect.xy + a_rect.zw - halfTexel);
    v_clamp = vec4(lo, hi);
#endif
    v_colour = a_colour;
    v_opaque = a_flags.x;
}
)";

const char* kFragment2D = R"(
#if TRIMMED
uniform sampler2DRect u_tex;
uniform vec2 u_texSize;
uniform vec2 u_origin;    // the texel the texture's first one is in the picture
#else
uniform sampler2D u_tex;
#endif
uniform float u_alphaRef;
#if WRAP
noperspective in vec2 v_uv;
flat in vec4 v_rect;
#else
noperspective in vec2 v_tc;
flat in vec4 v_clamp;
#endif
#if SMOOTH_COLOUR
noperspective in vec4 v_colour;
#else
flat in vec4 v_colour;
#endif
flat in float v_opaque;
out vec4 o_colour;
void main() {
#if WRAP
    vec4 t = texture(u_tex, v_rect.xy + fract(v_uv) * v_rect.zw);
#elif TRIMMED
    vec4 t = texture(u_tex, clamp(v_tc, v_clamp.xy, v_clamp.zw) * u_texSize - u_origin);
#else
    vec4 t = texture(u_tex, clamp(v_tc, v_clamp.xy, v_clamp.zw));
#endif
    t.a = max(t.a, v_opaque);
#if ALPHA_TEST
    if (t.a * 255.0 <= u_alphaRef) discard;
#endif
    vec4 p = t * v_colour;
#if MULTIPLY
    p = vec4(vec3(1.0 - p.a) + p.rgb, 1.0);
#endif
    o_colour = p;
}
)";

// The 3D shaders. With GROUPED defined (to the number of instances) a draw's
// own matrices and material come from arrays, one entry an instance, and reach
// the fragments unchanged: a grouped draw computes exactly what its draws would
// have one by one. The fragment shader comes in variants by what the draw
// uses (LIT, VERTEX_COLOUR, OPAQUE, ALPHA_TEST, FOG): a software GL runs both
// sides of a branch on a uniform for every pixel, so each variant does only
// its own draw's work, with the same arithmetic in the same order. An
// untextured draw reads a white texel: Mesa 22's llvmpipe draws a rectangle
// whose colour comes from uniforms alone by a quick way that leaves blending
// out (a half-faded model came out whole).
const char* kVertex3D = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_colour;
uniform mat4 u_view;
uniform mat4 u_proj;
#ifdef GROUPED
uniform mat4 u_model[GROUPED];
uniform mat3 u_normal[GROUPED];
uniform vec4 u_diffuse[GROUPED];
uniform vec3 u_ambient[GROUPED];
uniform vec3 u_emissive[GROUPED];
uniform float u_opacity[GROUPED];
flat out vec4 v_diffuse;
flat out vec3 v_ambient;
flat out vec3 v_emissive;
flat out float v_opacity;
#define MODEL u_model[gl_InstanceID]
#define NORMAL u_normal[gl_InstanceID]
#else
uniform mat4 u_model;
uniform mat3 u_normal;
#define MODEL u_model
#define NORMAL u_normal
#endif
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_colour;
out float v_depth;
void main() {
    vec4 view = u_view * (MODEL * vec4(a_pos, 1.0));
    gl_Position = u_proj * view;
    v_depth = view.z;
    v_normal = NORMAL * a_normal;
    v_uv = a_uv;
    v_colour = a_colour;
#ifdef GROUPED
    v_diffuse = u_diffuse[gl_InstanceID];
    v_ambient = u_ambient[gl_InstanceID];
    v_emissive = u_emissive[gl_InstanceID];
    v_opacity = u_opacity[gl_InstanceID];
#endif
}
)";

const char* kFragment3D = R"(
uniform sampler2D u_tex;
uniform vec4 u_rect;
#ifdef GROUPED
flat in vec4 v_diffuse;
flat in vec3 v_ambient;
flat in vec3 v_emissive;
flat in float v_opacity;
#define DIFFUSE v_diffuse
#define AMBIENT v_ambient
#define EMISSIVE v_emissive
#define OPACITY v_opacity
#else
uniform vec4 u_diffuse;
uniform vec3 u_ambient;
uniform vec3 u_emissive;
uniform float u_opacity;
#define DIFFUSE u_diffuse
#define AMBIENT u_ambient
#define EMISSIVE u_emissive
#define OPACITY u_opacity
#endif
uniform float u_alphaRef;
uniform vec3 u_fogColour;
uniform vec2 u_fogRange;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_colour;
in float v_depth;
out vec4 o_colour;
void main() {
    vec4 t = texture(u_tex, u_rect.xy + v_uv * u_rect.zw);
    // Straight colour of the texel (textures hold premultiplied colour).
    vec3 tc = t.a > 0.0 ? t.rgb / t.a : vec3(0.0);
#if VERTEX_COLOUR
    float a = t.a * v_colour.a;
#else
    float a = t.a * DIFFUSE.a;
#endif
#if OPAQUE
    a = 1.0;
#endif
#if ALPHA_TEST
    if (a * 255.0 <= u_alphaRef) discard;
#endif
#if LIT
    vec3 n = normalize(v_normal);
    float d = max(0.0, dot(n, -normalize(vec3(1.0, -1.0, 1.0))));
    vec3 k = clamp(EMISSIVE + 0.33 * AMBIENT + DIFFUSE.rgb * d, 0.0, 1.0);
#elif VERTEX_COLOUR
    vec3 k = v_colour.rgb;
#else
    vec3 k = DIFFUSE.rgb;
#endif
    vec3 c = tc * k;
#if FOG
    float f = clamp((u_fogRange.y - v_depth) / (u_fogRange.y - u_fogRange.x), 0.0, 1.0);
    c = f * c + (1.0 - f) * u_fogColour;
#endif
    a *= OPACITY;
    o_colour = vec4(c * a, a);
}
)";

GLuint Compile(GLenum type, const char* src, std::string* error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vs, const char* fs, std::string* error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Projection for a draw target: pixel (0, 0) is the texture's first row.
void TargetProjection(int w, int h, float proj[4]) {
    proj[0] = 2.0f / static_cast<float>(w);
    proj[1] = 2.0f / static_cast<float>(h);
    proj[2] = -1.0f;
    proj[3] = -1.0f;
}

}  // namespace

namespace {

// A triangle across the warm-up's scratch target, in front of a camera at the origin.
constexpr Vertex3 kWarmUpTriangle[3] = {{-3, -3, 500, 0, 0, -1, 0, 0, 255, 255, 255, 255},
                                        {3, -3, 500, 0, 0, -1, 1, 0, 255, 255, 255, 255},
                                        {0, 3, 500, 0, 0, -1, 0, 1, 255, 255, 255, 255}};
constexpr uint32_t kWarmUpOrder[3] = {0, 1, 2};

}  // namespace

// The warm-up's textures, made at its first step and dropped after its last.
// The kinds of texture a software GL builds apart: whole power-of-two and
// other sizes, stored as pictures are or as targets and solid pictures are,
// and a trimmed picture's rectangle texture.
struct Renderer::WarmUpKit {
    TexturePtr pot, npot, potWindow, npotWindow, rect, scratch;
    std::unique_ptr<StaticMesh> triangle;
    // One step: a 2D draw (at two sizes) or a 3D one.
    struct Step {
        const Texture* tex;
        bool is3D;
        uint8_t wrap = 0;
        int16_t alphaRef = -1;
        Blend blend = Blend::Over;
        uint8_t filter = 1;
        uint8_t opaque = 0;
        bool grouped = false, depth = false;
        bool lit = false, fog = false;   // a 3D step's light and fog; opaque: the dome's way
        bool covers = false;             // a 3D step as a solid picture's model draws
        // A 2D step's draw: a texel on a pixel's centre (1), or stretched over
        // two pixels (2): a bilinear draw is read both ways, each its own code.
        uint8_t size = 1;
        bool operator==(const Step&) const = default;
    };
    std::vector<Step> steps;
};

void IdentityMatrix(float m[16]) {
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = m[5] = m[10] = m[15] = 1;
}

bool OnTexelCentres(const Texture& tex, const Vertex* v, const uint32_t* idx, size_t ni) {
    if (tex.w == 1 && tex.h == 1) return true;
    const float W = static_cast<float>(tex.w), H = static_cast<float>(tex.h);
    // Far below the 1/256 of a texel that would move a bilinear weight.
    constexpr float kSlack = 1.0f / 2048;
    for (size_t i = 0; i + 2 < ni; i += 3) {
        // The texel position less the pixel position: a whole number, the same
        // at all three corners.
        const Vertex& a = v[idx[i]];
        const float sx = (a.rx + a.u * a.rw) * W - a.x, sy = (a.ry + a.v * a.rh) * H - a.y;
        if (std::fabs(sx - std::round(sx)) > kSlack || std::fabs(sy - std::round(sy)) > kSlack) return false;
        for (size_t k = 1; k < 3; ++k) {
            const Vertex& b = v[idx[i + k]];
            if (std::fabs((b.rx + b.u * b.rw) * W - b.x - sx) > kSlack ||
                std::fabs((b.ry + b.v * b.rh) * H - b.y - sy) > kSlack)
                return false;
        }
    }
    return true;
}

void MapColourless(Texture& t, const uint8_t* pixels) {
    // What the texture holds, from its top left; the dropped margins are empty.
    // A block's texels of a row at a time, skipping blocks known to have colour.
    const int k = Texture::kBlock, bw = (t.w + k - 1) / k, bh = (t.h + k - 1) / k;
    t.colourless.assign(static_cast<size_t>(bw) * bh, 1);
    const int blocks = (t.storedW + k - 1) / k;
    for (int y = 0; y < t.storedH; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * t.storedW * 4;
        uint8_t* flags = &t.colourless[static_cast<size_t>(y / k) * bw];
        for (int b = 0; b < blocks; ++b) {
            if (!flags[b]) continue;
            const int n = std::min(k, t.storedW - b * k);
            uint32_t any = 0;
            for (int i = 0; i < n; ++i) {
                uint32_t texel;
                std::memcpy(&texel, row + static_cast<size_t>(b * k + i) * 4, 4);
                any |= texel;
            }
            uint8_t rgba[4];
            std::memcpy(rgba, &any, 4);
            if (rgba[0] | rgba[1] | rgba[2]) flags[b] = 0;
        }
    }
}

Texture::~Texture() {
    if (context == 0 || context != g_liveContext) return;
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (depth) glDeleteRenderbuffers(1, &depth);
    if (id) glDeleteTextures(1, &id);
}

StaticMesh::~StaticMesh() {
    if (context == 0 || context != g_liveContext) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
}

unsigned Renderer::ContextGeneration() { return g_liveContext; }

Renderer::Renderer() = default;
Renderer::~Renderer() { Shutdown(); }

bool Renderer::Init(std::string* error) {
    Shutdown();
    g_liveContext = ++g_contextCounter;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture_);

    // The plain 2D variant now, as a check of the context; the others when first used.
    if (!Program2DFor(0, error)) {
        Shutdown();
        return false;
    }
    if (!Program3DFor(false, 0, error)) {
        Shutdown();
        return false;
    }
    // Grouped draws need room for their arrays; without it (or should the
    // program not build) every draw goes out on its own.
    GLint vertexUniforms = 0;
    glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &vertexUniforms);
    canGroup3D_ = vertexUniforms >= kInstances3D * 48 + 64 && Program3DFor(true, 0, nullptr);

    // 2D stream.
    glGenVertexArrays(1, &vao2d_);
    glBindVertexArray(vao2d_);
    OpenStream(idx2d_, GL_ELEMENT_ARRAY_BUFFER, 4, kSegment2DIndices, kMaxBatchIndices);
    OpenStream(verts2d_, GL_ARRAY_BUFFER, sizeof(Vertex), kSegment2DVertices, kMaxBatchVertices);
    SetVertexAttributes(sizeof(Vertex), {{2, GL_FLOAT, offsetof(Vertex, x)},
                                         {2, GL_FLOAT, offsetof(Vertex, u)},
                                         {4, GL_FLOAT, offsetof(Vertex, rx)},
                                         {4, GL_UNSIGNED_BYTE, offsetof(Vertex, r)},
                                         {4, GL_UNSIGNED_BYTE, offsetof(Vertex, opaque)}});

    // 3D stream.
    glGenVertexArrays(1, &vao3d_);
    glBindVertexArray(vao3d_);
    OpenStream(idx3d_, GL_ELEMENT_ARRAY_BUFFER, 4, kSegment3DIndices, kMax3DIndices);
    OpenStream(verts3d_, GL_ARRAY_BUFFER, sizeof(Vertex3), kSegment3DVertices, kMax3DVertices);
    SetVertexAttributes(sizeof(Vertex3), {{3, GL_FLOAT, offsetof(Vertex3, x)},
                                          {3, GL_FLOAT, offsetof(Vertex3, nx)},
                                          {2, GL_FLOAT, offsetof(Vertex3, u)},
                                          {4, GL_UNSIGNED_BYTE, offsetof(Vertex3, r)}});
    glBindVertexArray(0);

    glGenSamplers(4, samplers_);
    for (int i = 0; i < 4; ++i) {
        GLint filter = (i & 1) ? GL_LINEAR : GL_NEAREST;
        GLint wrap = (i & 2) ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, wrap);
    }

    const uint8_t white[4] = {255, 255, 255, 255};
    white_ = CreateTexture(1, 1, white, true);

    glEnable(GL_BLEND);
    blending_ = true;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFrontFace(GL_CCW);   // clockwise on our y-down screen
    glCullFace(GL_BACK);

    IdentityMatrix(camera_.view);
    if (!verts_) verts_.reset(new Vertex[kMaxBatchVertices]);
    if (!idx_) idx_.reset(new uint32_t[kMaxBatchIndices]);
    nVerts_ = nIdx_ = 0;
    target_ = nullptr;
    boundFbo_ = ~0u;
    batchOpen_ = false;
    if (glGetError() != GL_NO_ERROR) {
        if (error) *error = "the GL context refused the renderer's set-up";
        Shutdown();
        return false;
    }
    ready_ = true;
    return true;
}

void Renderer::Shutdown() {
    if (g_liveContext == 0) return;
    warm_.reset();
    warmNext_ = 0;
    waysMet_.clear();
    firstUses_ = 0;
    white_.reset();
    for (TexturePtr& t : batchTargets_) t.reset();
    for (Program2D& p : prog2d_) {
        if (p.id) glDeleteProgram(p.id);
        p = Program2D{};
    }
    for (auto& programs : prog3d_)
        for (Program3D& p : programs) {
            if (p.id) glDeleteProgram(p.id);
            p = Program3D{};
        }
    canGroup3D_ = false;
    held3D_.clear();
    DropHeldBatches();
    fill_.on = false;
    copyFrom_ = nullptr;
    copyTo_ = nullptr;
    grouping3D_ = false;
    if (vao2d_) glDeleteVertexArrays(1, &vao2d_);
    if (vao3d_) glDeleteVertexArrays(1, &vao3d_);
    for (Stream* s : {&verts2d_, &idx2d_, &verts3d_, &idx3d_}) CloseStream(*s);
    if (samplers_[0]) glDeleteSamplers(4, samplers_);
    vao2d_ = vao3d_ = 0;
    std::memset(samplers_, 0, sizeof samplers_);
    nVerts_ = nIdx_ = 0;
    batchOpen_ = false;
    target_ = nullptr;
    ready_ = false;
    g_liveContext = 0;
}

// ---- textures and targets ---------------------------------------------------

TexturePtr Renderer::CreateTexture(int w, int h, const uint8_t* pixels, bool alpha) {
    return MakeTexture(w, h, pixels, alpha, false);
}

TexturePtr Renderer::MakeTexture(int w, int h, const uint8_t* pixels, bool alpha, bool windowOrder) {
    if (w <= 0 || h <= 0 || w > maxTexture_ || h > maxTexture_) return nullptr;
    auto t = std::make_shared<Texture>();
    t->w = t->storedW = w;
    t->h = t->storedH = h;
    t->alpha = alpha;
    t->windowOrder = windowOrder;
    t->context = g_liveContext;
    glGenTextures(1, &t->id);
    glBindTexture(GL_TEXTURE_2D, t->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (windowOrder) {
        // Unsized, and specified as BGRA bytes: a GL free to choose keeps it
        // in the window's own byte order (Mesa does), so presenting it and
        // copying between targets are plain copies of memory instead of
        // drawn passes. Read and drawn, it is RGBA8 like any other.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    if (glGetError() != GL_NO_ERROR) return nullptr;
    if (!pixels) {
        // Cleared by the GL: cheaper than uploading a picture of zeros.
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        boundFbo_ = ~0u;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->id, 0);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, alpha ? 0.0f : 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glDeleteFramebuffers(1, &fbo);
    }
    return t;
}

TexturePtr Renderer::CreatePicture(std::shared_ptr<PictureJob> job) {
    if (!job || job->w() <= 0 || job->h() <= 0 || job->w() > maxTexture_ || job->h() > maxTexture_)
        return nullptr;
    auto t = std::make_shared<Texture>();
    t->w = job->w();
    t->h = job->h();
    t->context = g_liveContext;
    t->pending = std::move(job);
    return t;
}

namespace {

// The pixels of a pending picture; a damaged one is logged once and read as empty.
const PictureJob& Decoded(const Texture& t) {
    PictureJob& job = *t.pending;
    job.Wait();
    if (!job.ok && !job.error.empty()) {
        AppendLogLine(("Cannot load picture " + job.path() + ": " + job.error + "\n").c_str());
        job.error.clear();
    }
    return job;
}

}  // namespace

bool Renderer::Release(Texture& t) {
    if (t.source.empty() || t.changed || t.isTarget) return false;
    if (t.released) return true;
    Flush();   // nothing queued may still read it
    if (t.context == g_liveContext) {
        // A picture that shows whole has a framebuffer of its own (for copies),
        // which would keep the texture's storage alive.
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.id) glDeleteTextures(1, &t.id);
    }
    if (t.fbo && boundFbo_ == t.fbo) boundFbo_ = ~0u;
    t.fbo = 0;
    t.solid = false;
    t.windowOrder = false;
    t.id = 0;
    t.pending.reset();
    t.glTarget = GL_TEXTURE_2D;
    t.storedX = t.storedY = 0;
    t.storedW = t.w;
    t.storedH = t.h;
    t.part = {};
    t.keptColumns = t.keptRows = {};
    t.released = true;
    return true;
}

void Renderer::Restore(Texture& t, std::shared_ptr<PictureJob> job) {
    if (!t.released) return;
    if (!job) {
        std::vector<uint8_t> bytes;
        ReadWholeKitFile(t.source.c_str(), bytes);   // a file gone now decodes as damaged
        job = std::make_shared<PictureJob>(t.source, t.w, t.h, std::move(bytes));
    }
    t.part = job->parts();
    if (t.part.rects.size() > 1) KeptColumnsAndRows(t.part, t.w, t.h, t.keptColumns, t.keptRows);
    t.pending = std::move(job);
    t.context = g_liveContext;
    t.released = false;
}

void Renderer::Realize(const Texture& ct) {
    Texture& t = const_cast<Texture&>(ct);   // the picture itself is never const
    if (t.released) Restore(t, nullptr);
    if (!t.pending) return;
    const PictureJob& job = Decoded(t);
    const uint8_t empty[4] = {0, 0, 0, 0};
    const uint8_t* pixels = job.pixels.data();
    if (!job.ok) {
        pixels = empty;   // one empty texel: nothing shows
        t.storedX = t.storedY = 0;
        t.storedW = t.storedH = 1;
        t.coverage.Reset(t.w, t.h);
    } else {
        t.storedX = job.storedX;
        t.storedY = job.storedY;
        t.storedW = job.storedW;
        t.storedH = job.storedH;
        t.coverage = std::move(t.pending->coverage);   // the same map again after a release
    }
    t.colourless.clear();
    if (job.ok && job.parts().Whole() && t.storedX == 0 && t.storedY == 0 &&
        static_cast<long>(t.w) * t.h >= Texture::kColourlessFrom)
        MapColourless(t, pixels);
    t.glTarget = t.Trimmed() ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D;
    glGenTextures(1, &t.id);
    glBindTexture(t.glTarget, t.id);
    glTexParameteri(t.glTarget, GL_TEXTURE_MAX_LEVEL, 0);
    // A picture that shows whole (no coverage mask: no texel lets anything
    // through) is kept as the targets are, so that drawing it unblended at
    // its own size (a backdrop) is a copy of memory rather than a filled pass.
    if (job.ok && !t.coverage.Known() && !t.Trimmed()) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.w, t.h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.w, t.h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        t.solid = AttachFramebuffer(t);
        t.windowOrder = true;
    } else {
        glTexImage2D(t.glTarget, 0, GL_RGBA8, t.storedW, t.storedH, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        t.windowOrder = false;
    }
    t.pending.reset();
}

bool Renderer::AttachFramebuffer(Texture& t) {
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    boundFbo_ = t.fbo;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.id, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    glDeleteFramebuffers(1, &t.fbo);
    t.fbo = 0;
    boundFbo_ = ~0u;
    return false;
}

void Renderer::CopyTexture(const Texture& from, const Texture& to) {
    if (&from == target_ || &to == target_) SendFill();
    Reading(&from);
    SettleCopyFor(to, false);
    GLuint fbos[2] = {};
    glGenFramebuffers(2, fbos);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos[0]);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, from.glTarget, from.id, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbos[1]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, to.glTarget, to.id, 0);
    const int w = std::min(from.storedW, to.storedW), h = std::min(from.storedH, to.storedH);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glEnable(GL_SCISSOR_TEST);
    glDeleteFramebuffers(2, fbos);
    boundFbo_ = ~0u;
}

void Renderer::HoldWhole(Texture& t) {
    if (!t.part.Whole() && Release(t)) Restore(t, nullptr);
    Realize(t);
    if (!t.Trimmed()) return;
    if (heldCount_ > 0 || (batchOpen_ && state_.texture == &t)) Flush();
    // A cleared texture of the whole size takes what was held into its top
    // left, and its name; it leaves with the old one.
    TexturePtr whole = CreateTexture(t.w, t.h, nullptr, true);
    if (!whole) return;   // the picture's own size: not to be expected
    CopyTexture(t, *whole);
    std::swap(t.id, whole->id);
    t.windowOrder = false;
    t.glTarget = GL_TEXTURE_2D;
    t.storedW = t.w;
    t.storedH = t.h;
}

TexturePtr Renderer::CreateTarget(int w, int h, bool alpha) {
    TexturePtr t = MakeTexture(w, h, nullptr, alpha, true);
    if (!t) return nullptr;
    t->isTarget = true;
    if (!AttachFramebuffer(*t)) return nullptr;
    return t;
}

void Renderer::EnsureDepth(Texture& t) {
    if (t.depth || !t.fbo) return;
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.w, t.h);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    boundFbo_ = t.fbo;
    // A new depth buffer starts at far.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    if (target_) glBindFramebuffer(GL_FRAMEBUFFER, target_->fbo), boundFbo_ = target_->fbo;
}

void Renderer::Upload(Texture& t, int x, int y, int w, int h, const uint8_t* pixels) {
    Realize(t);
    t.changed = true;
    if (!t.part.Whole() || x + w > t.storedW || y + h > t.storedH) HoldWhole(t);
    // Pending draws that sample this texture or draw into it go out first.
    if (!held3D_.empty() || heldCount_ > 0 || (batchOpen_ && (state_.texture == &t || target_ == &t))) Flush();
    if (&t == target_) SendFill();
    SettleCopyFor(t, false);
    glBindTexture(t.glTarget, t.id);
    glTexSubImage2D(t.glTarget, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    t.solid = false;   // the new pixels may let something through
}

void Renderer::UploadUnused(Texture& t, int x, int y, int w, int h, const uint8_t* pixels) {
    t.solid = false;
    glBindTexture(GL_TEXTURE_2D, t.id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

bool Renderer::Read(const Texture& t, int x, int y, int w, int h, std::vector<uint8_t>& pixels) {
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > t.w || y + h > t.h) return false;
    if (t.released) Restore(const_cast<Texture&>(t), nullptr);
    if (!t.part.Whole()) HoldWhole(const_cast<Texture&>(t));
    pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    // Only what the texture holds is read; its dropped margins stay empty.
    if (t.pending) {   // nothing has drawn into it: the decoded pixels are the texture's
        const PictureJob& job = Decoded(t);
        const int heldW = std::min(job.storedW, x + w) - x, heldH = std::min(job.storedH, y + h) - y;
        if (job.ok && heldW > 0)
            for (int row = 0; row < heldH; ++row)
                std::memcpy(&pixels[static_cast<size_t>(row) * w * 4],
                            &job.pixels[(static_cast<size_t>(y + row) * job.storedW + x) * 4],
                            static_cast<size_t>(heldW) * 4);
        return true;
    }
    const int rw = std::min(x + w, t.storedW) - x, rh = std::min(y + h, t.storedH) - y;
    if (rw <= 0 || rh <= 0) return true;
    Flush();
    if (&t == target_) SendFill();
    Reading(&t);
    GLuint fbo = t.fbo, temp = 0;
    if (!fbo) {
        glGenFramebuffers(1, &temp);
        glBindFramebuffer(GL_FRAMEBUFFER, temp);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, t.glTarget, t.id, 0);
        fbo = temp;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    }
    glPixelStorei(GL_PACK_ROW_LENGTH, w);
    glReadPixels(x, y, rw, rh, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (temp) glDeleteFramebuffers(1, &temp);
    boundFbo_ = ~0u;
    return glGetError() == GL_NO_ERROR;
}

void Renderer::Blit(const Texture& src, int sx, int sy, int w, int h, int dx, int dy) {
    Flush();
    if (!target_ || !src.CopiesAsDrawn() || ClipEmpty() || w <= 0 || h <= 0) return;
    // Cut to the clip here rather than by the scissor: an unscissored copy of
    // the same size is a plain copy of memory to the GL, not a draw.
    const int x0 = std::max(dx, clip_[0]), y0 = std::max(dy, clip_[1]);
    const int x1 = std::min(dx + w, clip_[2]), y1 = std::min(dy + h, clip_[3]);
    if (x1 <= x0 || y1 <= y0) return;
    sx += x0 - dx, sy += y0 - dy;
    const bool whole = x0 == 0 && y0 == 0 && x1 == target_->w && y1 == target_->h;
    // A copy over the whole target covers a clear not yet sent; from a whole
    // target of its size it waits until either is used otherwise (the screen
    // image copied to the back buffer and presented).
    if (whole) DropFill();
    else SendFill();
    Reading(&src);
    SettleCopyFor(*target_, whole);
    if (whole && src.isTarget && sx == 0 && sy == 0 && src.w == target_->w && src.h == target_->h) {
        if (copyTo_) SettleCopyFor(*copyTo_, false);   // one copy waits at a time
        copyFrom_ = &src;
        copyTo_ = target_;
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_->fbo);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(sx, sy, sx + x1 - x0, sy + y1 - y0, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glEnable(GL_SCISSOR_TEST);
    boundFbo_ = ~0u;
    ++drawCalls;
    pixelsCopied += static_cast<double>(x1 - x0) * (y1 - y0);
}

void Renderer::SetTarget(Texture* t) {
    if (t == target_) return;
    Flush();
    SendFill();
    target_ = t;
}

void Renderer::ApplyTarget() {
    GLuint fbo = target_ ? target_->fbo : 0;
    if (fbo != boundFbo_) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        boundFbo_ = fbo;
    }
    if (target_) glViewport(0, 0, target_->w, target_->h);
}

void Renderer::SetClip(int x1, int y1, int x2, int y2) {
    if (clip_[0] == x1 && clip_[1] == y1 && clip_[2] == x2 && clip_[3] == y2) return;
    Flush();
    clip_[0] = x1;
    clip_[1] = y1;
    clip_[2] = x2;
    clip_[3] = y2;
}

void Renderer::Clear(bool colour, bool depth) {
    // Every queued draw is for this target (a change of target sends them) and
    // is 2D, colour only: a colour clear of the whole target covers it all.
    if (colour && batchOpen_) {
        batchOpen_ = false;
        nVerts_ = nIdx_ = 0;
    }
    if (colour) DropHeldBatches();
    Flush();
    if (!target_) return;
    if (colour && !depth && !target_->depth) {
        HoldFill(0, 0, 0, target_->alpha ? 0.0f : 1.0f);
        return;
    }
    if (colour) {
        DropFill();   // this clear covers it
        SettleCopyFor(*target_, true);
    } else {
        SendFill();
    }
    if (depth) EnsureDepth(*target_);
    ApplyTarget();
    glDisable(GL_SCISSOR_TEST);
    GLbitfield bits = 0;
    if (colour) {
        glClearColor(0, 0, 0, target_->alpha ? 0.0f : 1.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((depth || colour) && target_->depth) {
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits) glClear(bits);
    glEnable(GL_SCISSOR_TEST);
    if (colour) pixelsCopied += static_cast<double>(target_->w) * target_->h;
}

void Renderer::Fill(uint8_t r, uint8_t g, uint8_t b) {
    // Queued draws are covered: dropped as a clear drops them. Held 3D draws
    // go out (their depth stays).
    batchOpen_ = false;
    nVerts_ = nIdx_ = 0;
    DropHeldBatches();
    Flush();
    if (!target_) return;
    // k / 255 comes back as k, as the shaded colour does.
    HoldFill(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
}

void Renderer::HoldFill(float r, float g, float b, float a) {
    SettleCopyFor(*target_, true);
    DropFill();   // this one covers it
    fill_ = HeldFill{true, {r, g, b, a}};
    pixelsCopied += static_cast<double>(target_->w) * target_->h;
}

void Renderer::DropFill() {
    if (!fill_.on) return;
    fill_.on = false;
    if (target_) pixelsCopied -= static_cast<double>(target_->w) * target_->h;
}

void Renderer::SendFill() {
    if (!fill_.on) return;
    fill_.on = false;
    if (!target_) return;
    ApplyTarget();
    glDisable(GL_SCISSOR_TEST);
    glClearColor(fill_.rgba[0], fill_.rgba[1], fill_.rgba[2], fill_.rgba[3]);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
}

void Renderer::SettleCopyFor(const Texture& t, bool wholeColour) {
    if (!copyTo_ || (&t != copyTo_ && &t != copyFrom_)) return;
    Texture& to = *copyTo_;
    Texture& from = const_cast<Texture&>(*copyFrom_);   // a target, never const itself
    copyTo_ = nullptr;
    copyFrom_ = nullptr;
    if (wholeColour && &t == &to) return;   // what it would have held is covered
    if (wholeColour && !to.depth && !from.depth && to.isTarget && to.w == from.w && to.h == from.h &&
        to.alpha == from.alpha && to.windowOrder == from.windowOrder && to.glTarget == from.glTarget) {
        // The source is about to be covered whole: the destination takes its
        // storage as it stands, and it takes the destination's.
        std::swap(to.id, from.id);
        std::swap(to.fbo, from.fbo);
        boundFbo_ = ~0u;
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.fbo);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, to.w, to.h, 0, 0, to.w, to.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glEnable(GL_SCISSOR_TEST);
    boundFbo_ = ~0u;
    ++drawCalls;
    pixelsCopied += static_cast<double>(to.w) * to.h;
}

void Renderer::SendHeld() {
    Flush();
    SendFill();
}

void Renderer::Finish() {
    SendHeld();
    glFinish();
}

void Renderer::LetGoOfFinishedBatches() {
    // Mesa's software GL keeps its batches of draws in a pool and, for each
    // new one, takes up the first that is free; only a batch taken up again
    // lets go of the textures, draw targets and memory it was drawn with.
    // After a busy scene the next one's few batches come from the front of
    // the pool, and those further back go on holding the scene before's
    // pictures and targets (10-15 MB on the title after a stage, and into the
    // next stage). Small clears sent one after another, each a batch of its
    // own (a change of draw target ends one), outrun the GL's threads: each
    // takes up the next batch of the pool while those before it are still
    // being done, and every batch taken up lets go of what it held.
    constexpr int kBatches = 16, kSide = 256;
    for (TexturePtr& t : batchTargets_)
        if (!t) t = CreateTarget(kSide, kSide, false);
    Texture* const selected = target_;
    if (batchTargets_[0] && batchTargets_[1])
        for (int i = 0; i < kBatches; ++i) {
            SetTarget(batchTargets_[i % 2].get());
            Clear(true, false);
        }
    SetTarget(selected);
    Finish();
}

void Renderer::Reading(const Texture* t) {
    if (t && t == copyTo_) SettleCopyFor(*t, false);
}

void Renderer::Dropping(const Texture& t) {
    Flush();
    if (&t == target_) DropFill();
    if (&t == copyTo_) copyTo_ = nullptr, copyFrom_ = nullptr;   // nobody will see it
    else SettleCopyFor(t, false);                        // the copy's source: its destination takes it now
}

// ---- batcher ------------------------------------------------------------------

Vertex* Renderer::Begin(const BatchState& state, int nv, int ni, uint32_t** indices,
                        uint32_t* base) {
    if (static_cast<size_t>(nv) > kMaxBatchVertices || static_cast<size_t>(ni) > kMaxBatchIndices)
        return nullptr;
    if (!held3D_.empty()) SendHeld3D();
    if (state.texture) {
        Texture& t = const_cast<Texture&>(*state.texture);   // the picture itself is never const
        Realize(t);
        // A trimmed picture is read in texels by plain bilinear draws only;
        // wrapping and nearest draws read it whole.
        if (t.Trimmed() && state.wrap) HoldWhole(t);
    }
    if (batchOpen_ && !(state == state_))
        HoldBatch();
    else if (batchOpen_ && (nVerts_ + nv > kMaxBatchVertices || nIdx_ + ni > kMaxBatchIndices))
        Flush();
    if (!batchOpen_) {
        state_ = state;
        batchOpen_ = true;
    }
    *base = static_cast<uint32_t>(nVerts_);
    *indices = idx_.get() + nIdx_;
    Vertex* v = verts_.get() + nVerts_;
    nVerts_ += static_cast<size_t>(nv);
    nIdx_ += static_cast<size_t>(ni);
    return v;
}

bool Renderer::WarmUpStep() {
    if (!ready_) return false;
    Flush();
    if (!warm_) {
        auto w = std::make_unique<WarmUpKit>();
        const uint8_t texels[4 * 4 * 4] = {};
        w->pot = CreateTexture(4, 4, texels, true);
        w->npot = CreateTexture(3, 3, texels, true);
        w->potWindow = MakeTexture(4, 4, nullptr, true, true);
        w->npotWindow = MakeTexture(3, 3, nullptr, true, true);
        w->rect = std::make_shared<Texture>();
        Texture& rect = *w->rect;
        rect.w = rect.h = 4;
        rect.storedW = rect.storedH = 3;
        rect.glTarget = GL_TEXTURE_RECTANGLE;
        rect.context = g_liveContext;
        glGenTextures(1, &rect.id);
        glBindTexture(GL_TEXTURE_RECTANGLE, rect.id);
        glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, 3, 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        w->scratch = CreateTarget(4, 4, true);
        if (!w->pot || !w->npot || !w->potWindow || !w->npotWindow || !w->scratch) return false;
        w->triangle = CreateStaticMesh(kWarmUpTriangle, 3, kWarmUpOrder, 3);

        using Step = WarmUpKit::Step;
        struct Use {
            const Texture* tex;
            uint8_t wrap;
            int16_t alphaRef;
            std::initializer_list<Blend> blends;
        };
        // First the way the caution fades in (an opaque picture kept as
        // targets are, drawn unblended over the screen at its own size):
        // start-up readies it with one step before the fade's first picture.
        const Step fade{w->npotWindow.get(), false, 0, -1, Blend::Over, 1, 255};
        w->steps.push_back(fade);
        const std::initializer_list<Blend> all = {Blend::Over, Blend::Add, Blend::Sub};
        const Use uses[] = {
            {white_.get(), 0, -1, all},   // shapes
            {w->pot.get(), 0, -1, all},   // pictures and text
            {w->npot.get(), 0, -1, all},
            {w->rect.get(), 0, -1, all},
            {w->potWindow.get(), 0, -1, all},
            {w->npotWindow.get(), 0, -1, all},
            {w->pot.get(), 1, -1, all},   // the ripple
            {w->potWindow.get(), 1, -1, all},
            {w->pot.get(), 0, 128, {Blend::Over}},   // the background's cut-outs
            {w->npot.get(), 0, 128, {Blend::Over}},
            {white_.get(), 0, -1, {Blend::Multiply}},
            {w->pot.get(), 0, -1, {Blend::Multiply}},
        };
        for (const Use& use : uses)
            for (Blend blend : use.blends)
                for (uint8_t filter : {0, 1})
                    for (uint8_t opaque : {0, 255})
                        for (uint8_t size : {1, 2}) {
                            if (opaque && blend != Blend::Over) continue;   // only over skips blending
                            Step step{use.tex, false, use.wrap, use.alphaRef, blend, filter, opaque};
                            step.size = size;
                            if (!(step == fade)) w->steps.push_back(step);
                        }
        // The 3D background as the stage draws it, over pictures stored either
        // way: its dome one draw at a time, unlit and unfogged, in its
        // vertices' colours; its models grouped, lit and cut out, with fog and
        // depth or without.
        for (const Texture* tex : {w->potWindow.get(), w->pot.get()}) {
            Step dome{tex, true};
            dome.opaque = 255;
            w->steps.push_back(dome);
            for (bool fog : {false, true})
                for (bool depth : {false, true})
                    for (bool covers : {false, true}) {
                        Step model{tex, true};
                        model.alphaRef = 128;
                        model.grouped = true;
                        model.depth = depth;
                        model.lit = true;
                        model.fog = fog;
                        model.covers = covers;
                        w->steps.push_back(model);
                    }
        }
        warm_ = std::move(w);
        warmNext_ = 0;
    }

    SendFill();
    Texture* const target = target_;
    int clip[4];
    std::memcpy(clip, clip_, sizeof clip);
    const Camera3D camera = camera_;
    const bool grouping = grouping3D_;
    target_ = warm_->scratch.get();
    clip_[0] = clip_[1] = 0;
    clip_[2] = clip_[3] = 4;

    const WarmUpKit::Step& step = warm_->steps[warmNext_++];
    if (step.is3D) {
        Draw3D d;
        IdentityMatrix(d.model);
        for (int i = 0; i < 9; ++i) d.normal[i] = (i % 4 == 0) ? 1.0f : 0.0f;
        d.texture = step.tex;
        d.filter = step.filter;
        d.depth = step.depth;
        d.lit = step.lit;
        d.alphaRef = step.alphaRef;
        d.vertexColour = d.opaque = step.opaque != 0;
        if (step.covers) d.opaque = true;   // the same code as a solid picture's
        camera_ = Camera3D{};
        IdentityMatrix(camera_.view);
        camera_.fog = step.fog;
        if (step.grouped && warm_->triangle) {
            BeginGrouped3D();
            DrawStatic(d, *warm_->triangle, 0, 3);
            EndGrouped3D();
        } else {
            DrawTriangles3D(d, kWarmUpTriangle, 3, kWarmUpOrder, 3);
        }
    } else {
        const float size = step.size;
        BatchState st;
        st.texture = step.tex;
        st.blend = step.blend;
        st.filter = step.filter;
        st.wrap = step.wrap;
        st.alphaRef = step.alphaRef;
        uint32_t* idx;
        uint32_t base;
        if (Vertex* v = Begin(st, 4, 6, &idx, &base)) {
            const float texel = 1.0f / static_cast<float>(step.tex->w);
            for (int i = 0; i < 4; ++i) {
                const float cx = (i == 1 || i == 2) ? 1 : 0, cy = i >= 2 ? 1 : 0;
                v[i] = Vertex{cx * size, cy * size, cx, cy, 0, 0, texel, texel, 255, 255, 255, 255,
                              step.opaque, {0, 0, 0}};
            }
            const uint32_t q[6] = {0, 1, 2, 0, 2, 3};
            for (int i = 0; i < 6; ++i) idx[i] = base + q[i];
            Flush();
        }
    }

    target_ = target;
    std::memcpy(clip_, clip, sizeof clip);
    camera_ = camera;
    grouping3D_ = grouping;
    boundFbo_ = ~0u;
    if (warmNext_ < warm_->steps.size()) return true;
    glFinish();   // the scratch textures go: nothing may still draw into them
    warm_.reset();
    warmNext_ = 0;
    return false;
}

double Renderer::WarmUp() {
    timespec t0{}, t1{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    warm_.reset();
    warmNext_ = 0;
    while (WarmUpStep()) {
    }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    return static_cast<double>(t1.tv_sec - t0.tv_sec) * 1e3 + static_cast<double>(t1.tv_nsec - t0.tv_nsec) / 1e6;
}

void Renderer::ApplyBlend(Blend b, bool opaque) {
    // Over with alpha 1 everywhere gives the source exactly, as no blending does.
    const bool blend = !(opaque && b == Blend::Over);
    if (blend != blending_) {
        blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        blending_ = blend;
    }
    if (!blend) return;
    switch (b) {
        case Blend::Over:
            glBlendEquation(GL_FUNC_ADD);
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::Add:   // the destination's alpha stays
            glBlendEquation(GL_FUNC_ADD);
            glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case Blend::Sub:
            glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD);
            glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case Blend::Multiply:
            glBlendEquation(GL_FUNC_ADD);
            glBlendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);
            break;
    }
}

namespace {

void DeleteFence(GLsync& f) {
    if (f) glDeleteSync(f);
    f = nullptr;
}

// Waits a second at a time, five at most: a write stays right without its
// fence (the GL orders it after the draws that read the old data), only slower.
void WaitFence(GLsync f) {
    for (int i = 0; i < 5; ++i)
        if (glClientWaitSync(f, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) != GL_TIMEOUT_EXPIRED) return;
}

}  // namespace

void Renderer::OpenStream(Stream& s, GLenum target, size_t elementSize, size_t segment,
                          size_t limit) {
    s = Stream{};   // names from an earlier context are not ours to delete
    s.target = target;
    s.elementSize = elementSize;
    s.segment = segment;
    s.limit = limit;
    glGenBuffers(1, &s.buffer);
    glBindBuffer(target, s.buffer);
    glBufferData(target, static_cast<GLsizeiptr>(segment * kStreamSegments * elementSize), nullptr,
                 GL_STREAM_DRAW);
}

void Renderer::CloseStream(Stream& s) {
    for (GLsync& f : s.fences) DeleteFence(f);
    if (s.buffer) glDeleteBuffers(1, &s.buffer);
    s = Stream{};
}

size_t Renderer::Write(Stream& s, const void* data, size_t n) {
    glBindBuffer(s.target, s.buffer);
    if (n > s.segment) {
        // Every segment grows to hold the draw, in a new buffer: the GL keeps
        // the old one for the draws still reading it.
        for (GLsync& f : s.fences) DeleteFence(f);
        s.segment = std::max(n, std::min(s.limit, s.segment * 2));
        glBufferData(s.target, static_cast<GLsizeiptr>(s.segment * kStreamSegments * s.elementSize),
                     nullptr, GL_STREAM_DRAW);
        s.current = 0;
        s.head = 0;
        ++s.remade;
    } else if (s.head + n > (static_cast<size_t>(s.current) + 1) * s.segment) {
        // On to the next segment: the draws so far are all that read the one
        // left behind. The next is written once last round's readers are done.
        DeleteFence(s.fences[s.current]);
        s.fences[s.current] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        s.current = (s.current + 1) % kStreamSegments;
        s.head = static_cast<size_t>(s.current) * s.segment;
        if (s.fences[s.current]) {
            WaitFence(s.fences[s.current]);
            DeleteFence(s.fences[s.current]);
        }
    }
    glBufferSubData(s.target, static_cast<GLintptr>(s.head * s.elementSize),
                    static_cast<GLsizeiptr>(n * s.elementSize), data);
    const size_t at = s.head;
    s.head += n;
    return at;
}

long Renderer::StreamBuffersRemade() const {
    return verts2d_.remade + idx2d_.remade + verts3d_.remade + idx3d_.remade;
}

namespace {

// A variant's program: the version line, then each named switch defined to
// its bit of the variant (the first name the lowest bit). A program that does
// not build is logged once; the caller marks the variant failed.
GLuint LinkVariant(const char* kind, int variant, std::initializer_list<const char*> switches,
                   const std::string& more, const char* vs, const char* fs, std::string* error) {
    std::string defines = "#version 330 core\n" + more;
    int bit = 0;
    for (const char* name : switches)
        defines += std::string("#define ") + name + ((variant >> bit++ & 1) ? " 1\n" : " 0\n");
    std::string why;
    const GLuint id = Link((defines + vs).c_str(), (defines + fs).c_str(), &why);
    if (!id) {
        AppendLogLine((std::string("Renderer: a ") + kind + " shader does not build: " + why + "\n").c_str());
        if (error) *error = why;
    }
    return id;
}

}  // namespace

const Renderer::Program2D* Renderer::Program2DFor(int variant, std::string* error) {
    Program2D& p = prog2d_[variant];
    if (p.id) return &p;
    if (p.failed) return nullptr;
    p.id = LinkVariant("2D", variant, {"ALPHA_TEST", "WRAP", "MULTIPLY", "TRIMMED", "SMOOTH_COLOUR"}, "", kVertex2D,
                       kFragment2D, error);
    if (!p.id) {
        p.failed = true;
        return nullptr;
    }
    p.proj = glGetUniformLocation(p.id, "u_proj");
    p.texSize = glGetUniformLocation(p.id, "u_texSize");
    p.alphaRef = glGetUniformLocation(p.id, "u_alphaRef");
    p.origin = glGetUniformLocation(p.id, "u_origin");
    glUseProgram(p.id);
    glUniform1i(glGetUniformLocation(p.id, "u_tex"), 0);
    return &p;
}

namespace {

int Variant2D(const BatchState& st, const Texture& tex) {
    return (st.alphaRef >= 0 ? 1 : 0) | (st.wrap ? 2 : 0) | (st.blend == Blend::Multiply ? 4 : 0) |
           (tex.Trimmed() ? 8 : 0) | (st.smooth ? 16 : 0);
}

}  // namespace

uint32_t Renderer::TextureWay(const Texture& t) {
    const bool pot = (t.storedW & (t.storedW - 1)) == 0 && (t.storedH & (t.storedH - 1)) == 0;
    return (t.glTarget == GL_TEXTURE_RECTANGLE ? 1u : 0u) | (t.windowOrder ? 2u : 0u) | (pot ? 4u : 0u);
}

void Renderer::Met(uint32_t way) {
    auto at = std::lower_bound(waysMet_.begin(), waysMet_.end(), way);
    if (at != waysMet_.end() && *at == way) return;
    waysMet_.insert(at, way);
    ++firstUses_;
}

void Renderer::DrawNow(const BatchState& st, const float proj[4], const Texture& tex,
                       const Vertex* v, int nv, const uint32_t* idx, int ni) {
    const int variant = Variant2D(st, tex);
    const Program2D* built = Program2DFor(variant, nullptr);
    if (!built) return;   // logged once
    const Program2D& p = *built;
    glUseProgram(p.id);
    glBindVertexArray(vao2d_);
    glUniform4f(p.proj, proj[0], proj[1], proj[2], proj[3]);
    glUniform2f(p.texSize, static_cast<float>(tex.w), static_cast<float>(tex.h));
    glUniform1f(p.alphaRef, static_cast<float>(st.alphaRef));
    if (p.origin >= 0)
        glUniform2f(p.origin, static_cast<float>(tex.storedX + st.shiftX), static_cast<float>(tex.storedY + st.shiftY));
    const size_t vOff = Write(verts2d_, v, static_cast<size_t>(nv));
    const size_t iOff = Write(idx2d_, idx, static_cast<size_t>(ni));
    glDrawElementsBaseVertex(GL_TRIANGLES, ni, GL_UNSIGNED_INT,
                             reinterpret_cast<void*>(iOff * 4), static_cast<GLint>(vOff));
    ++drawCalls;
    trianglesSent += ni / 3;
}

namespace {

// The box round a run's vertices, a pixel wider on every side than they reach
// (a vertex is snapped to the GL's grid; a NaN vertex draws nothing).
DrawBox BoxOf(const Vertex* v, size_t nv) {
    DrawBox b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (size_t i = 0; i < nv; ++i) {
        if (v[i].x < b.x0) b.x0 = v[i].x;
        if (v[i].x > b.x1) b.x1 = v[i].x;
        if (v[i].y < b.y0) b.y0 = v[i].y;
        if (v[i].y > b.y1) b.y1 = v[i].y;
    }
    b.x0 -= 1, b.y0 -= 1, b.x1 += 1, b.y1 += 1;
    return b;
}

bool Meet(const DrawBox& a, const DrawBox& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

}  // namespace

void Renderer::HoldBatch() {
    batchOpen_ = false;
    if (nVerts_ == 0 || nIdx_ == 0) {
        nVerts_ = nIdx_ = 0;
        return;
    }
    const double pixels = CoveredPixels(verts_.get(), idx_.get(), nIdx_);
    const DrawBox box = BoxOf(verts_.get(), nVerts_);
    // The held batch of the run's state it may go back into: every batch held
    // after it commutes with the run.
    int k = heldCount_ - 1;
    for (; k >= 0; --k) {
        const HeldBatch& h = held_[k];
        if (h.state == state_) break;
        if (h.state.blend == Blend::Add && state_.blend == Blend::Add) continue;
        if (std::any_of(h.boxes.begin(), h.boxes.end(), [&](const DrawBox& b) { return Meet(b, box); })) {
            k = -1;
            break;
        }
    }
    if (k >= 0 && (held_[k].verts.size() + nVerts_ > kMaxBatchVertices || held_[k].idx.size() + nIdx_ > kMaxBatchIndices))
        k = -1;
    if (k < 0) {
        if (heldCount_ == 0 && (nVerts_ >= kFlushEveryVertices || pixels >= kFlushEveryPixels)) {
            // Enough to start on by itself.
            SendBatch(state_, verts_.get(), nVerts_, idx_.get(), nIdx_);
            nVerts_ = nIdx_ = 0;
            return;
        }
        if (heldCount_ == kHeldBatches) SendHeldBatches();   // more states than places
        k = heldCount_++;
        HeldBatch& h = held_[k];
        h.state = state_;
        h.verts.clear();
        h.idx.clear();
        h.boxes.clear();
    }
    HeldBatch& h = held_[k];
    const uint32_t base = static_cast<uint32_t>(h.verts.size());
    h.verts.insert(h.verts.end(), verts_.get(), verts_.get() + nVerts_);
    for (size_t i = 0; i < nIdx_; ++i) h.idx.push_back(idx_[i] + base);
    if (h.boxes.size() < kBoxesPerBatch) {
        h.boxes.push_back(box);
    } else {
        DrawBox& last = h.boxes.back();
        last = DrawBox{std::min(last.x0, box.x0), std::min(last.y0, box.y0), std::max(last.x1, box.x1),
                   std::max(last.y1, box.y1)};
    }
    heldVertices_ += nVerts_;
    heldPixels_ += pixels;
    nVerts_ = nIdx_ = 0;
    if (heldVertices_ >= kFlushEveryVertices || heldPixels_ >= kFlushEveryPixels) SendHeldBatches();
}

void Renderer::SendHeldBatches() {
    for (int k = 0; k < heldCount_; ++k) {
        const HeldBatch& h = held_[k];
        SendBatch(h.state, h.verts.data(), h.verts.size(), h.idx.data(), h.idx.size());
    }
    DropHeldBatches();
}

void Renderer::DropHeldBatches() {
    heldCount_ = 0;
    heldVertices_ = 0;
    heldPixels_ = 0;
}

void Renderer::Flush() {
    if (!held3D_.empty()) SendHeld3D();
    if (batchOpen_ && heldCount_ > 0) HoldBatch();
    if (heldCount_ > 0) SendHeldBatches();
    if (!batchOpen_) return;
    batchOpen_ = false;
    SendBatch(state_, verts_.get(), nVerts_, idx_.get(), nIdx_);
    nVerts_ = nIdx_ = 0;
}

void Renderer::SendBatch(const BatchState& st, const Vertex* v, size_t nv, const uint32_t* idx, size_t ni) {
    if (nv == 0 || ni == 0 || !target_ || ClipEmpty()) return;
    SendFill();
    SettleCopyFor(*target_, false);
    Reading(st.texture);
    ApplyTarget();
    glScissor(clip_[0], clip_[1], clip_[2] - clip_[0], clip_[3] - clip_[1]);
    // Vertices that count their texels as opaque, at full colour alpha, give
    // every fragment alpha 1: drawn over, nothing beneath shows through.
    bool opaque = true;
    for (size_t i = 0; i < nv && opaque; ++i) opaque = v[i].opaque == 255 && v[i].a == 255;
    ApplyBlend(st.blend, opaque);
    const Texture* tex = st.texture ? st.texture : white_.get();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(tex->glTarget, tex->id);
    // Bilinear batches that only ever read texel centres are read nearest,
    // wrapped ones too: a wrap moves a read by whole widths of the picture.
    const bool bilinear = st.filter != 0 && !OnTexelCentres(*tex, v, idx, ni);
    glBindSampler(0, Sampler(bilinear ? 1 : 0, st.wrap != 0));
    // The blend's equation and factors count only while blending.
    Met(static_cast<uint32_t>(Variant2D(st, *tex)) << 8 | (blending_ ? 0x80u | static_cast<uint32_t>(st.blend) << 5 : 0u) |
        (bilinear ? 1u : 0u) << 3 | (st.wrap ? 2u : 0u) << 3 | TextureWay(*tex));
    float proj[4];
    TargetProjection(target_->w, target_->h, proj);
    DrawNow(st, proj, *tex, v, static_cast<int>(nv), idx, static_cast<int>(ni));
    // The draws go out in lumps of some ten thousand vertices or a million
    // pixels: a software rasteriser then fills them on its threads while the
    // next are set up. Every lump has a cost of its own on each of those
    // threads (one per batch was slower), and a lump of many draws spreads
    // over more of the target's tiles, so the threads share it more evenly:
    // a quarter as many lumps took a busy spell's frames 10-15 % less time on
    // seven threads and cost a stage's frames nothing.
    unflushedVertices_ += nv;
    unflushedPixels_ += CoveredPixels(v, idx, ni);
    if (unflushedVertices_ >= kFlushEveryVertices || unflushedPixels_ >= kFlushEveryPixels) {
        glFlush();
        unflushedVertices_ = 0;
        unflushedPixels_ = 0;
    }
}

// Whether neither the model nor its material fades the draw, nor its vertices'
// alpha (the texels' alpha aside).
bool Renderer::Unfaded(const Draw3D& d) {
    return d.opacity == 1.0f && (d.opaque || (!d.vertexColour && d.diffuse[3] == 1.0f));
}

// An unfaded draw whose texels (or the white one) are all opaque or count as
// such comes out at alpha 1 in every fragment: drawn over, nothing beneath
// shows through, and no alpha test below 255 cuts anything out.
bool Renderer::CoversWhole(const Draw3D& d) {
    return Unfaded(d) && (d.opaque || !d.texture || d.texture->solid);
}

int Renderer::Variant3D(const Draw3D& d, const Camera3D& camera, bool covers) {
    // A covering draw's alpha is 1 either way; counted as opaque, it needs no
    // test against a reference below 255.
    const bool opaque = d.opaque || covers;
    const bool test = d.alphaRef >= 0 && !(opaque && d.alphaRef < 255);
    return (d.lit ? 1 : 0) | (d.vertexColour ? 2 : 0) | (opaque ? 4 : 0) | (test ? 8 : 0) | (camera.fog ? 16 : 0);
}

const Renderer::Program3D* Renderer::Program3DFor(bool grouped, int variant, std::string* error) {
    Program3D& p = prog3d_[grouped ? 1 : 0][variant];
    if (p.id) return &p;
    if (p.failed) return nullptr;
    const std::string grouping = grouped ? "#define GROUPED " + std::to_string(kInstances3D) + "\n" : "";
    p.id = LinkVariant("3D", variant, {"LIT", "VERTEX_COLOUR", "OPAQUE", "ALPHA_TEST", "FOG"}, grouping, kVertex3D,
                       kFragment3D, error);
    if (!p.id) {
        p.failed = true;
        return nullptr;
    }
    auto u = [&p](const char* n) { return glGetUniformLocation(p.id, n); };
    p.model = u("u_model"), p.view = u("u_view"), p.proj = u("u_proj"), p.normal = u("u_normal");
    p.fogColour = u("u_fogColour"), p.fogRange = u("u_fogRange");
    p.diffuse = u("u_diffuse"), p.ambient = u("u_ambient"), p.emissive = u("u_emissive");
    p.opacity = u("u_opacity"), p.alphaRef = u("u_alphaRef"), p.rect = u("u_rect");
    glUseProgram(p.id);
    glUniform1i(glGetUniformLocation(p.id, "u_tex"), 0);
    return &p;
}

// ---- 3D -----------------------------------------------------------------------

const Renderer::Program3D* Renderer::Setup3D(const Draw3D& d, bool grouped, bool unfaded) {
    Flush();
    // A model's texture coordinates span the whole picture, and repeat over it.
    // (Held first: whether the picture is solid is known once it is in.)
    if (d.texture) HoldWhole(const_cast<Texture&>(*d.texture));
    const bool covers = unfaded && CoversWhole(d);
    const int variant = Variant3D(d, camera_, covers);
    const Program3D* built = Program3DFor(grouped, variant, nullptr);
    if (!built) return nullptr;   // logged once
    const Program3D& p = *built;
    SendFill();
    SettleCopyFor(*target_, false);
    Reading(d.texture);
    if (d.depth) EnsureDepth(*target_);
    ApplyTarget();
    glScissor(clip_[0], clip_[1], clip_[2] - clip_[0], clip_[3] - clip_[1]);
    ApplyBlend(Blend::Over, covers);
    if (d.depth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
    }
    if (d.cull) glEnable(GL_CULL_FACE);
    glUseProgram(p.id);
    Met(1u << 31 | static_cast<uint32_t>(variant) << 11 | (grouped ? 1u : 0u) << 10 | (d.depth ? 1u : 0u) << 9 |
        (covers ? 0u : 1u) << 8 |
        ((d.filter ? 1u : 0u) | (d.repeat ? 2u : 0u)) << 3 | TextureWay(d.texture ? *d.texture : *white_));

    // Projection: F pixels per unit of x / z, the vertical field of view taken
    // over the 600-pixel logical screen, centre in target pixels.
    const float W = static_cast<float>(target_->w), H = static_cast<float>(target_->h);
    const Camera3D& c = camera_;
    const float F = 300.0f / std::tan(c.fov * 0.5f);
    const float cx = c.centreSet ? c.cx : W * 0.5f;
    const float cy = c.centreSet ? c.cy : H * 0.5f;
    const float n = c.nearZ, f = c.farZ > c.nearZ ? c.farZ : c.nearZ + 1;
    float proj[16] = {};
    proj[0] = 2 * F / W;
    proj[8] = 2 * cx / W - 1;
    proj[5] = -2 * F / H;
    proj[9] = 2 * cy / H - 1;
    proj[10] = (f + n) / (f - n);
    proj[14] = -2 * f * n / (f - n);
    proj[11] = 1;
    glUniformMatrix4fv(p.proj, 1, GL_FALSE, proj);
    glUniformMatrix4fv(p.view, 1, GL_FALSE, c.view);
    glUniformMatrix4fv(p.model, 1, GL_FALSE, d.model);
    glUniformMatrix3fv(p.normal, 1, GL_FALSE, d.normal);
    glUniform3f(p.fogColour, c.fogColour[0], c.fogColour[1], c.fogColour[2]);
    float fs = c.fogStart, fe = c.fogEnd;
    if (fe == fs) fe = fs + 1e-3f;
    glUniform2f(p.fogRange, fs, fe);
    glUniform4fv(p.diffuse, 1, d.diffuse);
    glUniform3fv(p.ambient, 1, d.ambient);
    glUniform3fv(p.emissive, 1, d.emissive);
    glUniform1f(p.opacity, d.opacity);
    glUniform1f(p.alphaRef, static_cast<float>(d.alphaRef));
    glUniform4f(p.rect, d.rect.x, d.rect.y, d.rect.w, d.rect.h);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.texture ? d.texture->id : white_->id);
    glBindSampler(0, Sampler(d.filter, d.repeat));
    return &p;
}

void Renderer::Finish3D(const Draw3D& d) {
    if (d.depth) glDisable(GL_DEPTH_TEST);
    if (d.cull) glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    ++drawCalls;
}

void Renderer::DrawTriangles3D(const Draw3D& d, const Vertex3* v, int nv, const uint32_t* idx,
                               int ni) {
    if (!target_ || ClipEmpty() || nv <= 0 || ni < 3) return;
    if (static_cast<size_t>(nv) > kMax3DVertices || static_cast<size_t>(ni) > kMax3DIndices) return;
    if (!Setup3D(d, false)) return;
    glBindVertexArray(vao3d_);
    const size_t vOff = Write(verts3d_, v, static_cast<size_t>(nv));
    const size_t iOff = Write(idx3d_, idx, static_cast<size_t>(ni));
    glDrawElementsBaseVertex(GL_TRIANGLES, ni - ni % 3, GL_UNSIGNED_INT,
                             reinterpret_cast<void*>(iOff * 4), static_cast<GLint>(vOff));
    Finish3D(d);
    trianglesSent += ni / 3;
}

std::unique_ptr<StaticMesh> Renderer::CreateStaticMesh(const Vertex3* v, int nv,
                                                       const uint32_t* idx, int ni) {
    Flush();
    auto m = std::make_unique<StaticMesh>();
    m->context = g_liveContext;
    glGenVertexArrays(1, &m->vao);
    glBindVertexArray(m->vao);
    glGenBuffers(1, &m->vbo);
    glGenBuffers(1, &m->ibo);
    glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(nv) * sizeof(Vertex3), v, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ni) * 4, idx, GL_STATIC_DRAW);
    SetVertexAttributes(sizeof(Vertex3), {{3, GL_FLOAT, offsetof(Vertex3, x)},
                                          {3, GL_FLOAT, offsetof(Vertex3, nx)},
                                          {2, GL_FLOAT, offsetof(Vertex3, u)},
                                          {4, GL_UNSIGNED_BYTE, offsetof(Vertex3, r)}});
    glBindVertexArray(0);
    return m;
}

namespace {
bool SameCamera(const Camera3D& a, const Camera3D& b);
}  // namespace

void Renderer::DrawStatic(const Draw3D& d, const StaticMesh& m, int firstIndex, int count) {
    if (!target_ || ClipEmpty() || count < 3) return;
    if (grouping3D_ && canGroup3D_) {
        if (!held3D_.empty() && !SameCamera(heldCamera_, camera_)) SendHeld3D();
        if (held3D_.empty()) heldCamera_ = camera_;
        held3D_.push_back(Held3D{d, &m, firstIndex, count});
        return;
    }
    if (!Setup3D(d, false)) return;
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, count - count % 3, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(firstIndex) * 4));
    Finish3D(d);
    trianglesSent += count / 3;
}

void Renderer::BeginGrouped3D() {
    Flush();
    grouping3D_ = true;
}

void Renderer::EndGrouped3D() {
    SendHeld3D();
    grouping3D_ = false;
}

namespace {

bool SameCamera(const Camera3D& a, const Camera3D& b) {
    return std::memcmp(a.view, b.view, sizeof a.view) == 0 && a.fov == b.fov && a.nearZ == b.nearZ &&
           a.farZ == b.farZ && a.centreSet == b.centreSet && a.cx == b.cx && a.cy == b.cy && a.fog == b.fog &&
           std::memcmp(a.fogColour, b.fogColour, sizeof a.fogColour) == 0 && a.fogStart == b.fogStart &&
           a.fogEnd == b.fogEnd;
}

// What a grouped draw shares: everything of a draw but its matrices, material
// and opacity.
bool SameGroup(const Draw3D& a, const Draw3D& b) {
    return a.texture == b.texture && a.filter == b.filter && a.repeat == b.repeat && a.depth == b.depth &&
           a.cull == b.cull && a.alphaRef == b.alphaRef && a.lit == b.lit && a.vertexColour == b.vertexColour &&
           a.opaque == b.opaque && std::memcmp(&a.rect, &b.rect, sizeof a.rect) == 0;
}

}  // namespace

void Renderer::SendHeld3D() {
    if (held3D_.empty()) return;
    std::vector<Held3D> held;
    held.swap(held3D_);
    const Camera3D camera = camera_;
    camera_ = heldCamera_;
    // Groups in the order of their first draws; each group's draws in theirs.
    std::vector<uint8_t> sent(held.size(), 0);
    float model[kInstances3D][16], normal[kInstances3D][9], diffuse[kInstances3D][4];
    float ambient[kInstances3D][3], emissive[kInstances3D][3], opacity[kInstances3D];
    for (size_t i = 0; i < held.size(); ++i) {
        if (sent[i]) continue;
        const Held3D& lead = held[i];
        size_t next = i;
        while (next < held.size()) {
            int n = 0;
            bool unfaded = true;   // every draw of the group
            for (; next < held.size() && n < kInstances3D; ++next) {
                const Held3D& h = held[next];
                if (sent[next] || h.mesh != lead.mesh || h.first != lead.first || h.count != lead.count ||
                    !SameGroup(h.d, lead.d))
                    continue;
                sent[next] = 1;
                std::memcpy(model[n], h.d.model, sizeof model[n]);
                std::memcpy(normal[n], h.d.normal, sizeof normal[n]);
                std::memcpy(diffuse[n], h.d.diffuse, sizeof diffuse[n]);
                std::memcpy(ambient[n], h.d.ambient, sizeof ambient[n]);
                std::memcpy(emissive[n], h.d.emissive, sizeof emissive[n]);
                opacity[n] = h.d.opacity;
                unfaded = unfaded && Unfaded(h.d);
                ++n;
            }
            if (n == 0) break;
            const Program3D* built = Setup3D(lead.d, true, unfaded);
            if (!built) continue;   // logged once
            const Program3D& p = *built;
            glUniformMatrix4fv(p.model, n, GL_FALSE, model[0]);
            glUniformMatrix3fv(p.normal, n, GL_FALSE, normal[0]);
            glUniform4fv(p.diffuse, n, diffuse[0]);
            glUniform3fv(p.ambient, n, ambient[0]);
            glUniform3fv(p.emissive, n, emissive[0]);
            glUniform1fv(p.opacity, n, opacity);
            glBindVertexArray(lead.mesh->vao);
            glDrawElementsInstanced(GL_TRIANGLES, lead.count - lead.count % 3, GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(static_cast<size_t>(lead.first) * 4), n);
            Finish3D(lead.d);
            trianglesSent += static_cast<long>(lead.count / 3) * n;
        }
    }
    camera_ = camera;
}

// ---- presenting -----------------------------------------------------------------

void Renderer::PresentToWindow(const Texture& shown, int dw, int dh) {
    Flush();
    SendFill();
    // The back buffer still waiting for its copy shows the copy's source.
    const Texture& back = &shown == copyTo_ ? *copyFrom_ : shown;
    if (dw <= 0 || dh <= 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    boundFbo_ = 0;
    glViewport(0, 0, dw, dh);
    glScissor(0, 0, dw, dh);

    // The largest rectangle of the back buffer's shape, centred, bilinear;
    // the window's first row is its bottom one. Black bars around it.
    double scale = std::min(static_cast<double>(dw) / back.w, static_cast<double>(dh) / back.h);
    int w = static_cast<int>(std::lround(back.w * scale));
    int h = static_cast<int>(std::lround(back.h * scale));
    int x = (dw - w) / 2, y = (dh - h) / 2;
    if (w != dw || h != dh) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, back.fbo);
    glBlitFramebuffer(0, 0, back.w, back.h, x, y + h, x + w, y, GL_COLOR_BUFFER_BIT,
                      (w == back.w && h == back.h) ? GL_NEAREST : GL_LINEAR);
    boundFbo_ = ~0u;
    ++drawCalls;
}

}  // namespace sdlgl
