// A complete kit with no window, for tests: fake handles with the right sizes,
// every draw call recorded with the state it was drawn under, a virtual clock,
// scripted pad and keys, and sound play state that follows the virtual clock.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/kit.h"

struct DrawCall {
    std::string op;   // "DrawImage", "DrawRectangle", "DrawText", ...
    int target = kBackBuffer;
    int img = 0;      // image, font or model handle
    int x = 0, y = 0, x2 = 0, y2 = 0;   // position, or rectangle corners
    int px = 0, py = 0;                 // pivot, or source corner of a part draw
    int w = 0, h = 0;                   // part size
    float fx = 0, fy = 0;               // subpixel position
    double scale = 1, sx = 1, sy = 1, angle = 0;
    int transparent = 0, mirrored = 0, filled = 0;
    uint32_t colour = 0;
    std::string text;                   // CP932 bytes of a text draw
    int count = 0;                      // vertices or triangles
    // State in force
    int blend = 0, strength = 255;
    uint32_t tint = 0xFFFFFF;           // RGB
    int clip[4] = {0, 0, 0, 0};
    // 3D state in force, and a drawn model's own state
    int alphaTest = 0, depth3D = 0, fog = 0, light = 1;
    float pos[3] = {0, 0, 0}, rot[3] = {0, 0, 0};
    float opacity = 1;
};

class HeadlessKit : public Kit {
public:
    HeadlessKit();

    // ---- test controls -------------------------------------------------
    std::vector<DrawCall> calls;       // every draw since the last ClearCalls
    bool record = true;
    void ClearCalls() { calls.clear(); }
    int CountCalls(const std::string& op) const;

    void SetClock(int ms) { clock_ = ms & 0x7FFFFFFF; }
    // Wraps within 31 bits like the real clock (unsigned sum: no overflow near the top).
    void AdvanceClock(int ms) {
        clock_ = static_cast<int>((static_cast<uint32_t>(clock_) + static_cast<uint32_t>(ms)) & 0x7FFFFFFFu);
    }
    // Called at every GetMillisecondClock; lets a test make frames "slow".
    int clockStepPerRead = 0;

    uint32_t padButtons = 0;           // raw pad mask (direction and button bits)
    int stickX = 0, stickY = 0;        // -1000..1000
    bool padPresent = false;
    std::set<int> keysDown;            // scan codes held
    // Images whose pixels the game let go and has not asked back since.
    std::set<int> releasedImages;
    // Images asked back in part, by the rectangles last asked for (x, y, w, h each).
    std::map<int, std::vector<int>> preparedParts;
    int memoryReturned = 0;            // ReturnFreeMemory calls
    std::set<int> undrawnReleased;     // ReleaseUndrawnImagePixels since the last prepare
    // UploadImagePixels of images whose pixels were held: the drawingPrepared
    // count at the time.
    std::map<int, int> uploadedImages;
    std::set<std::string> decodingPaths;   // pictures an UploadImagePixels without a wait finds still decoding
    int drawingPrepared = 0;           // PrepareDrawing calls
    int drawingSteps = 1;              // the calls PrepareDrawing takes to finish
    int drawingStepMs = 0;             // the time each of them takes
    int soundsPrepared = 0;            // PrepareSounds calls
    int soundSteps = 1;                // the calls PrepareSounds takes to finish
    int soundStepMs = 0;               // the time each of them takes
    std::vector<std::string> modelsPrepared;   // PrepareModelFile's paths
    int modelsLoadedUnprepared = 0;            // LoadModelFile calls none of them named

    void RequestClose() { closeRequested_ = true; }
    int pumpBudget = -1;               // pumps left before a close; -1 = unlimited

    void FailPath(const std::string& gamePath) { failPaths_.insert(gamePath); }
    void RegisterImageSize(const std::string& gamePath, int w, int h) { sizes_[gamePath] = {w, h}; }
    void RegisterFontFamily(const std::string& sjisFace, int count = 1) { families_[sjisFace] = count; }
    bool failInit = false;
    InitFailure failInitReason = InitFailure::Other;   // what a failing start reports
    bool failFonts = false;
    int failRenderTargets = 0;         // the next n render-target images fail
    MsgResult yesNoAnswer = MsgResult::No;
    struct MessageBoxRecord { std::string text, caption; MsgIcon icon; MsgButtons buttons; };
    std::vector<MessageBoxRecord> messageBoxes;

    int presentCount = 0;
    std::function<void()> onPresent;   // called at every PresentFrame
    std::string windowTitle;
    int screenW = 0, screenH = 0, windowed = 1;
    bool initialised = false;
    int allowSecond = 1;
    bool anotherCopyRunning = false;   // AllowSecondInstance(0) then finds the folder taken

    struct Image { int w = 1, h = 1; bool target = false; bool alpha = false; int parent = 0;
                   int sx = 0, sy = 0; std::string path; };
    const Image* FindImage(int h) const;
    struct Sound { std::string path; int voices = 0; bool playing = false; int startMs = 0;
                   int lengthMs = 0; int playType = 0; int level = 10000; int loopStartMs = -1;
                   int plays = 0; };
    const Sound* FindSound(int h) const;
    struct Font { std::string face; int size = 0; };
    const Font* FindFont(int h) const;
    struct Model { std::string path; float pos[3]{}, scale[3]{1, 1, 1}, rot[3]{}; float opacity = 1;
                   int depth = 0; };
    const Model* FindModel(int h) const;
    KeyTable keys;

    // State accessors
    int blendMode() const { return blend_; }
    int blendStrength() const { return strength_; }
    uint32_t tint() const { return tint_; }
    int filterMode() const { return filter_; }

    // ---- Kit -----------------------------------------------------------
    int InitSystem() override;
    InitFailure LastInitFailure() const override { return failInit ? failInitReason : InitFailure::None; }
    int ShutdownSystem() override;
    int SetWindowTitle(const char* sjis) override;
    int SetWindowIconResource(int id) override;
    int AllowSecondInstance(int allow) override;
    int SetScreenMode(int w, int h, int bits, int hz) override;
    int SetWindowedMode(int windowed) override;
    int PumpWindowMessages() override;
    int GetMillisecondClock() override;
    int WaitMilliseconds(int ms) override;
    MsgResult ShowMessageBox(const char* text, const char* caption, MsgIcon icon,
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
    void ReturnFreeMemory() override { ++memoryReturned; }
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
    int DrawModel(int model) override;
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
    void PrepareModelFile(const char* path) override;
    int PlaySoundHandle(int s, int playType, int fromTop) override;
    int StopSoundHandle(int s) override;
    int IsSoundPlaying(int s) override;
    int SetSoundVolume(int level, int s) override;
    int SetSoundLoopStart(int ms, int s) override;

private:
    DrawCall& Record(const char* op, int img);
    bool ValidImage(int h) const { return images_.count(h) != 0; }
    bool Failing(const char* path) const;
    void TargetSize(int& w, int& h) const;

    int clock_ = 0;
    bool closeRequested_ = false;
    bool closed_ = false;
    std::set<std::string> failPaths_;
    std::map<std::string, std::pair<int, int>> sizes_;
    std::map<std::string, int> families_;

    std::map<int, Image> images_;
    std::map<int, Sound> sounds_;
    std::map<int, Font> fonts_;
    std::map<int, Model> models_;
    int nextImage_ = 1, nextFont_ = 0x100000, nextSound_ = 0x200000, nextModel_ = 0x300000;

    int target_ = kBackBuffer;
    int clip_[4] = {0, 0, 800, 600};
    int blend_ = 0, strength_ = 255;
    uint32_t tint_ = 0xFFFFFF;
    int alphaTest_ = 0, depth3D_ = 0, fog_ = 0, light_ = 1;
    int filter_ = 1, wrap_ = 0;
    bool keyDefaultsSet_ = false;
};

// Reads an image's size from its PNG, JPEG or BMP header through the file table.
bool ReadImageHeaderSize(const char* gamePath, int& w, int& h);
// Nominal play length in ms of an Ogg Vorbis or WAVE file (0 when unknown).
int ReadSoundLengthMs(const char* gamePath);
