// The OpenGL 3.3 core renderer of the SDL/GL kit: textures and draw targets
// (premultiplied RGBA8, depth on demand), a sprite batcher that sends
// consecutive draws with the same texture, blend, filter and target as one GL
// draw call, the small 3D pipeline (camera, fog, light, depth), and the scaled
// copy of the back buffer to the window. No SDL here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdlgl/gl.h"
#include "platform/sdlgl/picture_loader.h"

namespace sdlgl {

// One GL texture, shared by an image and every sub-image cut from it. A loaded
// picture gets its GL texture when first needed (a draw, an upload into it, a
// read): until then it has no name and `pending` holds its decoding.
struct Texture {
    GLuint id = 0;
    int w = 0, h = 0;
    // The GL texture's own size: a loaded picture may hold only its top left
    // storedW x storedH, its empty right and bottom margins dropped but for
    // one empty texel. Such a trimmed picture is a rectangle texture, read in
    // texels (so a draw reads exactly the texel positions, with the same
    // weights, it would read from the whole picture); reads beyond what it
    // holds repeat its empty last column or row. Wrapping, nearest and 3D
    // draws make it whole again (HoldWhole). Known once realised.
    // A picture asked for in part (`part`) holds only the texels around it,
    // from storedX, storedY; drawing anything outside the part, reading it or
    // uploading into it brings the whole picture back (HoldWhole). Asked for
    // in several parts, it holds the texels of the kept columns and rows
    // closed up (from 0, 0): a part's texels lie ShiftX, ShiftY before their
    // place in the picture (taken from its top left texel x, y).
    int storedX = 0, storedY = 0, storedW = 0, storedH = 0;
    PictureParts part;
    KeptRuns keptColumns, keptRows;
    int ShiftX(int x) const { return x - keptColumns.Closed(x); }
    int ShiftY(int y) const { return y - keptRows.Closed(y); }
    GLenum glTarget = GL_TEXTURE_2D;
    bool Trimmed() const { return storedX != 0 || storedY != 0 || storedW != w || storedH != h; }
    // Stored as the window's pixels are (draw targets, pictures that show
    // whole) rather than as RGBA8: a software GL reads the two with code of
    // its own.
    bool windowOrder = false;
    bool alpha = true;      // false: an opaque draw target (alpha always 1)
    bool isTarget = false;
    // A loaded picture every texel of which is opaque, stored as a target is
    // and with a framebuffer, until an upload changes its pixels.
    bool solid = false;
    // An unblended, untinted draw of it at its own size is a copy (Blit).
    bool CopiesAsDrawn() const { return fbo != 0 && (!alpha || solid); }
    GLuint fbo = 0;         // draw targets only
    GLuint depth = 0;       // depth renderbuffer, made on first use
    unsigned context = 0;   // the GL context generation that owns the names
    // Loaded pictures: which texels show, while the pixels are still those
    // loaded (draws use it to skip empty margins); known once the GL texture
    // exists, unknown for opaque pictures and once the pixels change.
    CoverageMask coverage;
    // Loaded pictures held whole, of kColourlessFrom texels or more: which
    // kBlock x kBlock blocks of texels have no colour (1), rows of
    // (w + kBlock - 1) / kBlock, while the pixels are still those loaded. An
    // added or taken-away draw changes nothing there. Empty: unknown.
    static constexpr int kBlock = 8;
    static constexpr int kColourlessFrom = 128 * 128;
    std::vector<uint8_t> colourless;
    std::shared_ptr<PictureJob> pending;
    // Loaded pictures: the file the pixels come from. A picture no scene needs
    // for a while can let them go (Release: no GL texture, no decoding); its
    // next use reads and decodes the file again. Pictures whose pixels were
    // changed after loading always keep them.
    std::string source;
    bool released = false;
    bool changed = false;
    ~Texture();
};
using TexturePtr = std::shared_ptr<Texture>;

// Where an image lies in its texture, in texture coordinates (0..1).
struct TexRect {
    float x = 0, y = 0, w = 1, h = 1;
};

enum class Blend : uint8_t { Over, Add, Sub, Multiply };

// One batched 2D vertex (40 bytes).
struct Vertex {
    float x, y;              // target pixels
    float u, v;              // 0..1 across the image's own rectangle
    float rx, ry, rw, rh;    // that rectangle in texture coordinates
    uint8_t r, g, b, a;      // premultiplied colour factor
    uint8_t opaque;          // 255: the texel's alpha counts as 1
    uint8_t pad[3];
};
static_assert(sizeof(Vertex) == 40, "batched vertex layout");

// Where a run of 2D draws lies, in target pixels.
struct DrawBox {
    float x0, y0, x1, y1;
};

// Everything that splits a batch besides the target and the clip.
struct BatchState {
    const Texture* texture = nullptr;
    Blend blend = Blend::Over;
    uint8_t filter = 1;      // 0 nearest, 1 bilinear
    uint8_t wrap = 0;        // coordinates repeat inside the image's rectangle
    int16_t alphaRef = -1;   // alpha test: pass when alpha * 255 > ref; -1 none
    // A picture held in several parts: how far the part drawn lies closed up
    // in the texture (read in texels, less this and storedX, storedY).
    int16_t shiftX = 0, shiftY = 0;
    // Vertex colours differ across a triangle and are blended over it; else
    // each triangle is drawn in one colour.
    uint8_t smooth = 0;
    bool operator==(const BatchState& o) const {
        return texture == o.texture && blend == o.blend && filter == o.filter && wrap == o.wrap &&
               alphaRef == o.alphaRef && shiftX == o.shiftX && shiftY == o.shiftY && smooth == o.smooth;
    }
};

// A 3D vertex as the GPU gets it (36 bytes).
struct Vertex3 {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    uint8_t r, g, b, a;
};
static_assert(sizeof(Vertex3) == 36, "3D vertex layout");

// Camera and scene state shared by every 3D draw.
struct Camera3D {
    float view[16];           // column-major world-to-view matrix
    float fov = 1.0472f;      // vertical, over the 600-pixel logical height
    float nearZ = 100.0f, farZ = 4000.0f;
    bool centreSet = false;
    float cx = 0, cy = 0;     // projection centre in target pixels
    bool fog = false;
    float fogColour[3] = {1, 1, 1};
    float fogStart = 0, fogEnd = 1000;
};

// One 3D draw's own state.
struct Draw3D {
    const Texture* texture = nullptr;   // null: untextured
    TexRect rect;
    bool repeat = true;
    uint8_t filter = 1;
    float model[16];                    // column-major model-to-world
    float normal[9];                    // column-major normal matrix
    float diffuse[4] = {1, 1, 1, 1};
    float ambient[3] = {1, 1, 1};
    float emissive[3] = {0, 0, 0};
    bool vertexColour = false;          // unlit colour and alpha from the vertices
    bool lit = true;
    bool opaque = false;                // texel and vertex alpha count as 1
    float opacity = 1;
    bool depth = false;
    bool cull = false;
    int16_t alphaRef = -1;
};

// A mesh kept on the GPU (models).
struct StaticMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    unsigned context = 0;
    ~StaticMesh();
};

void IdentityMatrix(float m[16]);

// Whether every triangle of a batch (ni indices into v) shows its texels whole
// pixels away from where they lie in the texture, unscaled, unturned and
// unmirrored. Each fragment's centre then falls on a texel's centre, where a
// bilinear read weighs that texel alone: a nearest read gives the same colour
// at a fraction of a software GL's cost. A 1x1 texture reads the same everywhere.
bool OnTexelCentres(const Texture& tex, const Vertex* v, const uint32_t* idx, size_t ni);

// Maps a loaded picture's colourless blocks from the pixels it holds at its
// top left (storedW x storedH, premultiplied RGBA8).
void MapColourless(Texture& t, const uint8_t* pixels);

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs a current GL 3.3 core context. False with a reason when the
    // context lacks something.
    bool Init(std::string* error);
    void Shutdown();
    bool Ready() const { return ready_; }

    // ---- textures and targets -------------------------------------------
    // pixels: w * h premultiplied RGBA8, top row first (may be null: cleared
    // to black, transparent or opaque as alpha says).
    TexturePtr CreateTexture(int w, int h, const uint8_t* pixels, bool alpha);
    // A loaded picture whose pixels are still being decoded: its GL texture
    // is made by Realize, which every use of the texture calls first. Null
    // when the size is beyond the renderer.
    TexturePtr CreatePicture(std::shared_ptr<PictureJob> job);
    // Gives a pending picture its GL texture (waiting for its pixels); a
    // picture that turns out damaged becomes empty, with a log line. A released
    // picture is read and decoded again first.
    void Realize(const Texture& t);
    // A loaded picture whose pixels are still its file's lets them go; false
    // when it has to keep them (changed since loading, or not loaded).
    bool Release(Texture& t);
    // A released picture takes up the decoding of its file again: the job
    // given, or, without one, the file read and decoded on this thread.
    void Restore(Texture& t, std::shared_ptr<PictureJob> job);
    // A draw target, cleared (opaque black, or transparent with alpha).
    TexturePtr CreateTarget(int w, int h, bool alpha);
    // Replaces a region. Pending draws that sample the texture go out first,
    // unless the caller knows they do not read the region (new glyphs).
    void Upload(Texture& t, int x, int y, int w, int h, const uint8_t* pixels);
    void UploadUnused(Texture& t, int x, int y, int w, int h, const uint8_t* pixels);
    // Gives a trimmed picture its whole size again (empty margins cleared), for
    // uses that read it as a whole texture: wrapping, nearest and 3D draws, and
    // uploads beyond what it holds. Pending draws that sample it go out first.
    // A picture held in part is decoded whole again, on this thread.
    void HoldWhole(Texture& t);
    // Copies what one texture holds into the top left of another (the overlap).
    void CopyTexture(const Texture& from, const Texture& to);
    // Reads premultiplied RGBA8 back, top row first (flushes pending draws); a
    // picture not yet on the GPU is read from its decoded pixels.
    bool Read(const Texture& t, int x, int y, int w, int h, std::vector<uint8_t>& pixels);
    int MaxTextureSize() const { return maxTexture_; }

    void SetTarget(Texture* t);
    Texture* Target() const { return target_; }
    // The clip in target pixels, already inside the target; empty draws nothing.
    void SetClip(int x1, int y1, int x2, int y2);
    bool ClipEmpty() const { return clip_[2] <= clip_[0] || clip_[3] <= clip_[1]; }
    // Clears the whole current target, ignoring the clip. Draws still queued
    // for it are dropped when its colour is cleared: they could not show.
    // A colour clear alone goes to the GL with the next use of the target, and
    // not at all when a copy covers the whole target first.
    void Clear(bool colour, bool depth);
    // Fills the whole current target with an opaque colour (0-255 a channel),
    // the same pixels as an unblended quad over all of it, at the cost of a
    // clear (held back as a colour clear is): draws still queued for it are
    // dropped, its depth stays.
    void Fill(uint8_t r, uint8_t g, uint8_t b);

    // Copies a rectangle of a texture that CopiesAsDrawn into the current
    // target at (dx, dy), inside the clip: the same pixels as an unblended,
    // untinted draw, at the cost of a copy. A whole target copied over the
    // whole of one of its size (the screen image into the back buffer) is
    // copied only once either is used otherwise: presenting the destination
    // shows the source itself, and the source covered whole (the next frame's
    // clear) hands the destination its storage instead of a copy.
    void Blit(const Texture& src, int sx, int sy, int w, int h, int dx, int dy);
    // Sends everything held back (but a whole copy not yet needed) to the GL;
    // Finish then waits for the GL to finish it.
    void SendHeld();
    void Finish();
    // Has the GL let go of what its finished batches of draws still hold (the
    // textures, draw targets and memory of the scene before), then waits for
    // it. The selected target stays selected and shows what it was asked to.
    void LetGoOfFinishedBatches();
    // A texture about to be let go (a deleted image, the old back buffer):
    // nothing held back may still need it.
    void Dropping(const Texture& t);

    // ---- the batcher ------------------------------------------------------
    // Room for nv vertices and ni indices under the given state; the caller
    // writes indices as *base + its own vertex number.
    Vertex* Begin(const BatchState& state, int nv, int ni, uint32_t** indices, uint32_t* base);
    void Flush();
    const Texture* White() const { return white_.get(); }
    long drawCalls = 0;   // GL draw calls since start (the benchmark reads it)
    // What those calls asked of the GL since start: triangles drawn (2D and
    // 3D), and pixels copied between targets or cleared (neither fills
    // fragments).
    long trianglesSent = 0;
    double pixelsCopied = 0;
    // How often the vertex and index streams had to make their GL buffers
    // again since Init; steady drawing leaves it unchanged.
    long StreamBuffersRemade() const;

    // ---- 3D ---------------------------------------------------------------
    void SetCamera(const Camera3D& c) { camera_ = c; }
    const Camera3D& Camera() const { return camera_; }
    void DrawTriangles3D(const Draw3D& d, const Vertex3* v, int nv, const uint32_t* idx, int ni);
    std::unique_ptr<StaticMesh> CreateStaticMesh(const Vertex3* v, int nv, const uint32_t* idx,
                                                 int ni);
    void DrawStatic(const Draw3D& d, const StaticMesh& m, int firstIndex, int count);
    // Between these, static draws under one camera are held back and then sent
    // grouped by mesh part and state, one instanced GL draw for each group (up
    // to kInstances3D draws in one), each group in the order its first draw
    // came and its draws in theirs. Any other use of the renderer, or a change
    // of camera, sends what is held first. Without instancing support draws go
    // out one by one as outside.
    void BeginGrouped3D();
    void EndGrouped3D();
    static constexpr int kInstances3D = 64;

    // Readies the ways of drawing a piece at a time: each step draws a pixel
    // or two into a scratch target in one way the game draws (2D: program,
    // blend, filter and kind of texture; 3D: one draw at a time or grouped,
    // depth and kind of texture), so that a software GL builds its code for
    // it now instead of stalling a frame of play at its first use. Leaves the
    // current target, clip and camera as they were. True while steps remain;
    // the step after the last starts over.
    bool WarmUpStep();
    // Every step at once. Milliseconds taken.
    double WarmUp();
    // Draws since Init in a way (as WarmUpStep tells them apart) no draw had
    // taken before: the ones that made a software GL build code.
    long FirstUses() const { return firstUses_; }

    // ---- presenting -------------------------------------------------------
    // Copies the back buffer into the window's drawable (dw x dh), bilinear,
    // shape kept with black bars. The caller swaps.
    void PresentToWindow(const Texture& back, int dw, int dh);

    static unsigned ContextGeneration();

private:
    // windowOrder: an empty texture stored as the window's pixels are (draw
    // targets), else RGBA8.
    TexturePtr MakeTexture(int w, int h, const uint8_t* pixels, bool alpha, bool windowOrder);
    // Gives a texture a framebuffer drawing into it; false when the GL cannot.
    bool AttachFramebuffer(Texture& t);
    void ApplyTarget();
    void DrawNow(const BatchState& st, const float proj[4], const Texture& tex, const Vertex* v,
                 int nv, const uint32_t* idx, int ni);
    void ApplyBlend(Blend b, bool opaque = false);
    // The colour clear held back for the current target.
    struct HeldFill {
        bool on = false;
        float rgba[4] = {0, 0, 0, 1};
    };
    HeldFill fill_;
    // Held, sent and dropped (covered): counted as cleared pixels while held.
    void HoldFill(float r, float g, float b, float a);
    void SendFill();
    void DropFill();
    // The whole copy held back, and what settles it: a change to either
    // texture (t covered whole in colour when wholeColour) or a read of the
    // destination.
    const Texture* copyFrom_ = nullptr;
    Texture* copyTo_ = nullptr;
    void SettleCopyFor(const Texture& t, bool wholeColour);
    void Reading(const Texture* t);
    void EnsureDepth(Texture& t);
    struct Program3D;
    // Readies a 3D draw: its program (null when that does not build), target and state.
    // unfaded: false when some draw of a group is faded (see Unfaded).
    const Program3D* Setup3D(const Draw3D& d, bool grouped, bool unfaded = true);
    void Finish3D(const Draw3D& d);
    void SendHeld3D();
    GLuint Sampler(int filter, bool repeat) const { return samplers_[(filter ? 1 : 0) + (repeat ? 2 : 0)]; }

    bool ready_ = false;
    int maxTexture_ = 0;

    // The ways of drawing met so far, and how often a draw met a new one.
    std::vector<uint32_t> waysMet_;
    long firstUses_ = 0;
    void Met(uint32_t way);
    static uint32_t TextureWay(const Texture& t);
    // The warm-up's scratch textures and where it stands.
    struct WarmUpKit;
    std::unique_ptr<WarmUpKit> warm_;
    size_t warmNext_ = 0;

    struct Program2D {
        GLuint id = 0;
        GLint proj = -1, texSize = -1, alphaRef = -1, origin = -1;
        bool failed = false;
    };
    // By ALPHA_TEST (1), WRAP (2), MULTIPLY (4), TRIMMED (8) and SMOOTH_COLOUR
    // (16); each is built when first drawn with (a program costs memory in a
    // software GL).
    static constexpr int kVariants2D = 32;
    Program2D prog2d_[kVariants2D];
    const Program2D* Program2DFor(int variant, std::string* error);
    // The 3D programs, one draw at a time or in instances (the draw's own
    // matrices and material then come from arrays, one entry an instance),
    // by LIT (1), VERTEX_COLOUR (2), OPAQUE (4), ALPHA_TEST (8) and FOG (16);
    // each is built when first drawn with.
    struct Program3D {
        GLuint id = 0;
        GLint model = -1, view = -1, proj = -1, normal = -1, fogColour = -1, fogRange = -1,
              diffuse = -1, ambient = -1, emissive = -1, opacity = -1, alphaRef = -1, rect = -1;
        bool failed = false;
    };
    static constexpr int kVariants3D = 32;
    Program3D prog3d_[2][kVariants3D];
    bool canGroup3D_ = false;
    static int Variant3D(const Draw3D& d, const Camera3D& camera, bool covers);
    static bool Unfaded(const Draw3D& d);
    static bool CoversWhole(const Draw3D& d);
    const Program3D* Program3DFor(bool grouped, int variant, std::string* error);
    // Static draws held back for grouping.
    struct Held3D {
        Draw3D d;
        const StaticMesh* mesh;
        int first, count;
    };
    bool grouping3D_ = false;
    std::vector<Held3D> held3D_;
    Camera3D heldCamera_{};
    GLuint vao2d_ = 0, vao3d_ = 0;
    GLuint samplers_[4] = {};
    TexturePtr white_;
    TexturePtr batchTargets_[2];   // cleared in turn by LetGoOfFinishedBatches

    Texture* target_ = nullptr;
    GLuint boundFbo_ = ~0u;
    bool blending_ = true;
    int clip_[4] = {0, 0, 0, 0};

    // Runs of draws held back, a batch for each state, sent in the order the
    // batches began. A run of one state goes back into the held batch of its
    // state when every batch held after that one commutes with it: adding
    // commutes (a sum clamped at white is the same in any order), and draws
    // that share no pixel commute whatever their blends. So draws that
    // alternate between pictures (an enemy's glow and body, shots, petals,
    // sparks) go out as one GL draw a picture wherever they do not overlap,
    // and each pixel still sees its draws in the order they came. The held
    // runs go out once they hold some thousands of vertices or some hundred
    // thousand pixels (as single batches do), and with any other use of the
    // renderer.
    struct HeldBatch {
        BatchState state;
        std::vector<Vertex> verts;
        std::vector<uint32_t> idx;
        // Where its runs lie, a box each (the last grows once they are many).
        std::vector<DrawBox> boxes;
    };
    static constexpr int kHeldBatches = 16;
    static constexpr size_t kBoxesPerBatch = 16;
    HeldBatch held_[kHeldBatches];
    int heldCount_ = 0;
    size_t heldVertices_ = 0;
    double heldPixels_ = 0;
    // Moves the open run into a held batch (sending what is held when it is
    // enough to start on).
    void HoldBatch();
    void SendHeldBatches();
    void DropHeldBatches();   // covered: they could not show
    void SendBatch(const BatchState& st, const Vertex* v, size_t nv, const uint32_t* idx, size_t ni);

    // Pending batch.
    BatchState state_;
    bool batchOpen_ = false;
    std::unique_ptr<Vertex[]> verts_;
    std::unique_ptr<uint32_t[]> idx_;
    size_t nVerts_ = 0, nIdx_ = 0;
    size_t unflushedVertices_ = 0;   // drawn since the last glFlush
    double unflushedPixels_ = 0;     // covered by those draws' triangles
    // A stream of vertices or indices for the GL: one buffer cut into
    // kStreamSegments equal segments written in turn, each draw's data inside
    // one segment. When the writing moves on, a fence marks the draws that
    // read the segment left behind, and a segment is written again only once
    // its fence has passed, so the GL never has to stall or copy on a write.
    // The buffer is made once and kept: steady frames write only into memory
    // the GL already holds (fresh memory is slow to come by on software GL).
    // Only a draw larger than a segment makes it again, with every segment
    // grown to fit (at least doubled, up to the stream's limit).
    static constexpr int kStreamSegments = 3;
    struct Stream {
        GLuint buffer = 0;
        GLenum target = 0;
        size_t elementSize = 0;
        size_t segment = 0, limit = 0;   // elements per segment, now and at most
        size_t head = 0;                 // where the next draw's data goes
        int current = 0;                 // the segment being written
        GLsync fences[kStreamSegments] = {};
        long remade = 0;                 // times the buffer was made again
    };
    // Makes the stream's buffer (the right vertex array bound for an index
    // stream) and drops it, with its fences.
    static void OpenStream(Stream& s, GLenum target, size_t elementSize, size_t segment,
                           size_t limit);
    static void CloseStream(Stream& s);
    // Copies n elements (n <= the stream's limit) into the stream, whose
    // vertex array is bound for an index stream; returns the first element.
    static size_t Write(Stream& s, const void* data, size_t n);
    Stream verts2d_, idx2d_, verts3d_, idx3d_;

    Camera3D camera_{};
};

}  // namespace sdlgl
