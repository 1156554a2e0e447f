// The SDL/GL kit itself: the `Kit` the game runs on under Linux. Window,
// clock, input, message boxes and the sound calls (sdlgl_system.cpp), images,
// draw targets and state (sdlgl_images.cpp), 2D drawing and text
// (sdlgl_draw2d.cpp), 3D (sdlgl_3d.cpp). Internal to platform/sdlgl and its
// tests; the game creates it through CreateSdlGlKit().
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/codecs/model.h"
#include "platform/kit.h"
#include "platform/sdlgl/instance_lock.h"
#include "platform/sdlgl/picture_loader.h"
#include "platform/sdlgl/renderer.h"

class Mixer;
class FontSystem;
class Font;
struct Glyph;

namespace sdlgl {

// CLOCK_MONOTONIC in nanoseconds.
int64_t MonotonicNs();

// Handle ranges per kind, so a handle of the wrong family fails.
constexpr int kFontBase = 0x100000;
constexpr int kSoundBase = 0x200000;
constexpr int kModelBase = 0x300000;

// How long PrepareSounds waits for the decoding worker at a time: well under
// a frame, so loading shows its frames on time.
constexpr int kSoundWaitMs = 4;

// The glyph atlas: coverage bitmaps packed in shelves into one texture
// (premultiplied white, so glyphs batch like any other picture).
class GlyphAtlas {
public:
    struct Slot {
        int x, y, w, h;
    };
    // The atlas starts small and doubles as glyphs come, up to its largest size.
    static constexpr int kFirstSize = 256, kMaxSize = 1024;

    // The glyph's place (uploaded on first use); null when it cannot fit even
    // in an empty atlas. May grow the atlas, or empty it (after flushing) when
    // it is full at its largest.
    const Slot* Place(Renderer& r, uint64_t key, int w, int h, const std::vector<uint8_t>& cov);
    const Texture* texture() const { return tex_.get(); }
    int Size() const { return size_; }
    void Reset() {
        tex_.reset();
        slots_.clear();
        shelfX_ = shelfY_ = shelfH_ = 0;
        size_ = kFirstSize;
    }

private:
    bool Grow(Renderer& r);

    TexturePtr tex_;
    int size_ = kFirstSize;
    std::unordered_map<uint64_t, Slot> slots_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

class SdlGlKit : public Kit {
public:
    SdlGlKit();
    ~SdlGlKit() override;

    // ---- for tests and the benchmark --------------------------------------
    // The pixels of a draw target (or the back buffer, -2) as 0xAARRGGBB, top
    // row first, exactly as stored (premultiplied). False for a bad target.
    bool ReadTargetPixels(int target, std::vector<uint32_t>& argb, int* w = nullptr,
                          int* h = nullptr);
    long DrawCallCount() const { return renderer_.drawCalls; }
    bool groupModels_ = true;   // BeginModelGroup groups (benchmarks compare without)
    // The size in pixels the window really has, which PresentFrame lays the picture
    // out for (0 x 0 before the start).
    void WindowPixelSize(int& w, int& h);
    Renderer& renderer() { return renderer_; }
    Mixer* mixer() { return mixer_.get(); }

    // ---- Kit ----------------------------------------------------------------
    int InitSystem() override;
    int ShutdownSystem() override;
    int SetWindowTitle(const char* sjis) override;
    int SetWindowIconResource(int id) override;
    int AllowSecondInstance(int allow) override;
    InitFailure LastInitFailure() const override { return initFailure_; }
    int SetScreenMode(int w, int h, int bits, int hz) override;
    int SetWindowedMode(int windowed) override;
    int PumpWindowMessages() override;
    int GetMillisecondClock() override;
    int WaitMilliseconds(int ms) override;
    MsgResult ShowMessageBox(const char* sjisText, const char* sjisCaption, MsgIcon icon,
                             MsgButtons buttons) override;

    int MapKeysToPadBit(int pad, uint32_t mask, int k1, int k2, int k3, int k4) override;
    uint32_t ReadPadButtons(int type) override;
    int ReadPadStick(int* x, int* y, int type) override;

    int SetCreateRenderableImages(int on) override;
    int CreateRenderTargetImage(int w, int h, int withAlpha) override;
    int SelectRenderTarget(int target) override;
    int GetRenderTarget() override;
    int ClearRenderTarget() override;
    int ClearDepthBuffer() override;
    int SetClipRect(int x1, int y1, int x2, int y2) override;
    int SetBlendMode(int mode, int strength) override;
    int SetBlendAndTintPacked(uint32_t argb, int mode) override;
    int ResetBlendAndTint() override;
    int SetTintColor(int r, int g, int b) override;
    int SetTintColorPacked(uint32_t argb) override;
    int SetTextureFilterMode(int mode) override;
    int SetTextureWrapMode(int mode) override;
    int SetAlphaTestRule(AlphaTest rule, int ref) override;
    int PresentFrame() override;
    double PresentWaitMs() const override { return presentWaitMs_; }

    int LoadImageFile(const char* path, int flag) override;
    int LoadImageSheet(const char* path, int total, int cols, int rows, int cellW, int cellH,
                       int* out) override;
    int CreateSubImage(int x, int y, int w, int h, int src) override;
    int DeleteImage(int h, int flag) override;
    int QueryImageSize(int h, int* w, int* hgt) override;
    int ReleaseImagePixels(int img) override;
    int ReleaseUndrawnImagePixels(int img) override;
    int PrepareImagePixels(int img) override;
    int PrepareImagePart(int img, int x, int y, int w, int h) override;
    int PrepareImageParts(int img, const int* rects, int count) override;
    int UploadImagePixels(int img, int wait) override;
    void ReturnFreeMemory() override;
    bool PrepareDrawing() override;
    int ApplyImageFilterInto(int src, int dst, FilterKind kind, int p1, int p2, int p3) override;
    int DrawImage(int x, int y, int img, int transparent) override;
    int DrawImageStretched(int x1, int y1, int x2, int y2, int img, int transparent) override;
    int DrawImagePart(int x, int y, int sx, int sy, int w, int h, int img, int transparent) override;
    int DrawImageRotated(int x, int y, double scale, double angle, int img, int transparent,
                         int mirrored) override;
    int DrawImageRotatedAroundPivot(int x, int y, int px, int py, double scale, double angle,
                                    int img, int transparent, int mirrored) override;
    int DrawImageRotatedScaledXY(int x, int y, int px, int py, double sx, double sy, double angle,
                                 int img, int transparent, int mirrored) override;
    int DrawImageMirrored(int x, int y, int img, int transparent) override;
    int DrawImageAtSubpixel(float x, float y, int img, int transparent) override;
    int DrawImageToQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int img,
                        int transparent) override;
    int DrawRectangle(int x1, int y1, int x2, int y2, uint32_t colour, int filled) override;
    int DrawCircleShape(int cx, int cy, int r, uint32_t colour, int filled) override;
    int DrawLineSegment(int x1, int y1, int x2, int y2, uint32_t colour) override;
    int DrawIndexedTriangles2D(const Vertex3D* v, int nv, const uint16_t* idx, int ntri,
                               int texture, int transparent) override;

    int FindFontFamily(const char* sjisFace) override;
    int CreateFontObject(const char* face, int size, int thickness, int type, int p5, int p6,
                         int p7, int p8) override;
    int DeleteFontObject(int font) override;
    int DrawTextWithFont(int x, int y, const char* sjis, uint32_t colour, int font,
                         uint32_t edgeColour) override;
    int MeasureTextWidth(const char* sjis, int byteLength, int font) override;

    int LoadModelFile(const char* path) override;
    void PrepareModelFile(const char* path) override;
    int DrawModel(int model) override;
    int BeginModelGroup() override;
    int EndModelGroup() override;
    int SetModelPosition(int model, float x, float y, float z) override;
    int SetModelScale(int model, float sx, float sy, float sz) override;
    int SetModelRotation(int model, float ax, float ay, float az) override;
    int SetModelOpacity(int model, float opacity) override;
    int EnableDepthTest(int model, int on) override;
    int EnableDepthTest3D(int on) override;
    int EnableBackfaceCulling(int on) override;
    int EnableFog(int on) override;
    int SetFogRgb(int r, int g, int b) override;
    int SetFogRange(float start, float end) override;
    int SetCameraLookAt(Vec3 position, Vec3 target, Vec3 up) override;
    int SetCameraClipPlanes(float nearZ, float farZ) override;
    int SetPerspectiveFov(float radians) override;
    int SetProjectionCenter(float x, float y) override;
    int EnableDefaultLight(int on) override;
    int SetDefaultMaterial(const Material& m) override;
    int DrawVertexArray3D(const Vertex2D* v, int n, Primitive prim, int texture,
                          int transparent) override;

    int LoadSoundFile(const char* path, int voices, int p3) override;
    bool PrepareSounds() override;
    int PlaySoundHandle(int s, int playType, int fromTop) override;
    int StopSoundHandle(int s) override;
    int IsSoundPlaying(int s) override;
    int SetSoundVolume(int level, int s) override;
    int SetSoundLoopStart(int ms, int s) override;

private:
    // An image handle: a rectangle of a shared texture.
    // The part of a picture that is not empty: the box of its texels that
    // show, with a one-texel margin, in texels (x0, y0, x1, y1). Transparent,
    // added and taken-away draws cover only this box. Large added or
    // taken-away draws also leave out the hole: the largest box of the
    // picture's colourless blocks inside the image (they add and take away
    // nothing), less a one-texel margin.
    struct Outline {
        enum State : uint8_t { Unknown, Whole, Box, Empty } state = Unknown;
        enum HoleState : uint8_t { HoleUnknown, NoHole, Hole } hole = HoleUnknown;
        float box[4];
        float holeBox[4];
    };
    struct Image {
        TexturePtr tex;
        int x = 0, y = 0, w = 0, h = 0;
        bool target = false;   // made by CreateRenderTargetImage (selectable)
        mutable Outline outline;
    };
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_Joystick* joystick = nullptr;   // unmapped pads only
        SDL_JoystickID id = -1;
    };
    struct ModelPart {
        int material = 0;
        int first = 0, count = 0;
    };
    struct Model {
        std::unique_ptr<StaticMesh> mesh;
        std::vector<ModelMaterial> materials;
        std::vector<TexturePtr> textures;   // per material, null = untextured
        std::vector<ModelPart> parts;
        float pos[3] = {0, 0, 0}, scale[3] = {1, 1, 1}, rot[3] = {0, 0, 0};
        float opacity = 1;
        bool depth = false;
    };
    // The colour factor of one draw: a colour times the tint and the strength,
    // premultiplied (coverage alpha is the strength).
    struct Paint {
        uint8_t r, g, b, a;
    };

    // ---- system (sdlgl_system.cpp) -------------------------------------------
    bool CreateWindowAndContext(std::string* error);
    void DestroyWindowAndContext();
    bool MakeBackBuffer();
    void ApplyWindowMode();
    void HandleEvent(const SDL_Event& e);
    void OpenPad(int deviceIndex);
    void ClosePad(SDL_JoystickID id);
    void CloseAllPads();
    bool KeyDown(int code) const;
    void PadState(uint32_t& buttons, int& x, int& y) const;
    void LogStartupReport();

    // ---- images and state (sdlgl_images.cpp) ------------------------------------
    const Image* FindImage(int h) const;
    // Starts decoding a released picture again, whole or in part; one holding
    // other texels than those lets them go first.
    int PrepareImage(int img, PictureParts part);
    int AddImage(Image im);
    // The image to draw from, or null when invalid or the current target.
    const Image* Drawable(int h);
    Texture* CurrentTargetTexture() const;
    void TargetSize(int& w, int& h) const;
    void VisibleClip(long long c[4]) const;   // the clip cut to the target
    // Fills the whole target with the colour instead of drawing it, when that
    // gives the same pixels (see DrawRectangle). False: nothing done.
    bool FillsTarget(int x1, int y1, int x2, int y2, uint32_t colour);
    void ApplyClip();
    // A picture read and checked now, decoded by the workers, on the GPU when
    // first needed; null (logged) when the file is missing or damaged.
    TexturePtr LoadTexture(const char* path, int* w, int* h);
    // Puts decoded pictures on the GPU while the game thread would only wait,
    // as long as each is expected to finish before the deadline; one more
    // when the workers wait for decoded pixels to be let go.
    void UploadWhileIdle(int64_t deadlineNs);

    // ---- 2D drawing (sdlgl_draw2d.cpp) -----------------------------------------
    bool Drawing() const;   // false when nothing can be drawn (strength 0, no GL)
    Paint MakePaint(uint32_t rgb, int alpha = 255) const;
    BatchState StateFor(const Texture* tex, bool wrap = false) const;
    // For an image of a picture: where a picture held in several parts keeps it, too.
    BatchState StateFor(const Image& im, bool wrap = false) const;
    // One image draw: screen corners xy of the image's uv corners (top-left,
    // top-right, bottom-right, bottom-left). wholeAffine: uv covers the whole
    // image and xy is its affine image, so empty margins may be skipped.
    void EmitImageQuad(const Image& im, const double xy[4][2], const double uv[4][2],
                       int transparent, bool wholeAffine = false);
    const Outline& OutlineOf(const Image& im) const;
    // OutlineOf with the hole known too.
    const Outline& HoleOf(const Image& im) const;
    // An unblended, untinted copy from an opaque target, done as a copy.
    bool TryCopy(const Image& im, int sx, int sy, int w, int h, int x, int y);
    void EmitSolidRects(const std::vector<int>& rects, uint32_t colour);   // x1,y1,x2,y2...
    int DrawRotated(int x, int y, int px, int py, double sx, double sy, double angle, int img,
                    int transparent, int mirrored);
    void DrawGlyph(Font& font, const Glyph& g, bool edge, int x, int y, const Paint& paint);

    // ---- 3D (sdlgl_3d.cpp) ------------------------------------------------------
    void FillDraw3D(Draw3D& d) const;
    Model* FindModel(int h);

    // Recorded before InitSystem, applied by it.
    std::string title_ = "Velmora";
    int iconId_ = 0;
    bool allowSecond_ = true;
    InitFailure initFailure_ = InitFailure::None;
    int screenW_ = 800, screenH_ = 600;
    bool windowed_ = true;
    bool renderable_ = false;

    // Live system.
    bool initialised_ = false;
    std::string driverThreads_;   // the log's line on where the GL's threads run, if placed
    bool sdlVideo_ = false;      // this kit initialised SDL's video subsystem
    // An X11 window's size as the server last said (0 x 0: to be asked again,
    // after the window's events or a change of mode said it may have changed).
    int x11Size_[2] = {0, 0};
    bool controllers_ = false;   // ... and its game controller subsystem
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    InstanceLock lock_;
    bool closeRequested_ = false;
    bool closed_ = false;
    bool minimised_ = false;
    bool focused_ = true;
    int64_t lastPresentNs_ = 0;
    double presentWaitMs_ = 0;
    std::vector<Pad> pads_;
    KeyTable keys_;
    bool keyDefaultsSet_ = false;

    Renderer renderer_;
    TexturePtr backBuffer_;

    // Handles.
    std::map<int, Image> images_;
    int nextImage_ = 1;
    std::map<int, std::unique_ptr<Font>> fonts_;
    int nextFont_ = kFontBase;
    std::map<int, std::unique_ptr<Model>> models_;
    int nextModel_ = kModelBase;
    // Model files read ahead (PrepareModelFile) and parsed on threads of their
    // own, by path, until LoadModelFile takes them.
    struct ModelParse {
        std::thread thread;
        ModelMesh mesh;
        std::string error;
        bool ok = false;
    };
    std::map<std::string, std::unique_ptr<ModelParse>> modelsParsing_;
    void JoinModelParses();
    std::unique_ptr<FontSystem> fontSystem_;
    std::unique_ptr<Mixer> mixer_;
    GlyphAtlas atlas_;
    PictureDecoder decoder_;
    std::deque<std::weak_ptr<Texture>> toUpload_;   // loaded pictures, in load order
    double uploadNsPerByte_ = 3.0;                   // learnt from the uploads done

    // Draw state.
    int target_ = kBackBuffer;
    int clip_[4] = {0, 0, 0, 0};
    int blend_ = 0, strength_ = 255;
    int tint_[3] = {255, 255, 255};
    int filter_ = 1, wrap_ = 0;
    int alphaRef_ = -1;

    // 3D state.
    Camera3D camera_;
    bool depth3D_ = false, cull_ = false, light_ = true;
    Material material_{{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
};

}  // namespace sdlgl
