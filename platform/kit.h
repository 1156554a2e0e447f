// The game kit: everything the game asks of the machine (window, clock, drawing,
// text, 3D, sound, input, log and resource files) as one interface. Game code
// calls it through kit(); the SDL/GL backend serves the game, the headless one tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Plain records passed across the kit
// ---------------------------------------------------------------------------

struct ColorF {
    float r, g, b, a;
};

struct Vec3 {
    float x, y, z;
};

// 20 bytes: a 2D vertex in target pixels for DrawVertexArray3D.
struct Vertex2D {
    float x, y;
    float u, v;
    uint8_t b, g, r, a;
};
static_assert(sizeof(Vertex2D) == 20, "Vertex2D is 20 bytes");

// 48 bytes: the kit's 3D vertex record for DrawIndexedTriangles2D.
struct Vertex3D {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;    // 0xAARRGGBB
    uint32_t highlight;  // unused by the game
    float u, v;
    float u2, v2;        // second pair, unused
};
static_assert(sizeof(Vertex3D) == 48, "Vertex3D is 48 bytes");

struct Material {
    ColorF diffuse, ambient, highlight, emissive;
    float power;
};

enum class AlphaTest { Default = 0, Greater = 1 };
enum class FilterKind { Hsb = 0, Gauss = 1 };
enum class Primitive { TriangleList = 0 };
enum class MsgIcon { None = 0, Warning, Question, Information };
enum class MsgButtons { Ok = 0, YesNo };
enum class MsgResult { Ok = 0, Yes, No };
// Why InitSystem last returned -1: another copy of the game holds the working folder,
// or anything else (no display, no GL context, ...).
enum class InitFailure { None = 0, AnotherCopy, Other };

// Handle values the game gives a meaning to.
constexpr int kBackBuffer = -2;   // SelectRenderTarget(kBackBuffer)
constexpr int kNoTexture = -5;    // vertex draws without a texture

// Blend modes.
constexpr int kBlendNone = 0;
constexpr int kBlendAlpha = 1;
constexpr int kBlendAdd = 2;
constexpr int kBlendSub = 3;
constexpr int kBlendMultiply = 11;

// Sound play types.
constexpr int kPlayNormal = 0;
constexpr int kPlayBack = 1;
constexpr int kPlayLoop = 3;

// ReadPadButtons type: pad 1 with the keyboard merged.
constexpr int kPadKeyPad1 = 0x1001;

// ---------------------------------------------------------------------------
// Resource file access: a table of twelve operations. Every picture, sound and
// model is read through it; the archive layer installs its own routing set.
// ---------------------------------------------------------------------------

struct KitFindRecord {
    char name[260];
    int isDirectory;
    int64_t size;
    uint64_t creationTime;   // 100-ns ticks since 1601
    uint64_t lastWriteTime;
};

using KitFileHandle = int32_t;   // 0 = failure

struct FileAccessTable {
    KitFileHandle (*Open)(const char* path, int mode, int ignored, int async);
    int (*Close)(KitFileHandle h);
    int64_t (*Tell)(KitFileHandle h);
    int (*Seek)(KitFileHandle h, int64_t offset, int origin);
    int64_t (*Read)(void* buffer, size_t size, size_t count, KitFileHandle h);
    int (*Eof)(KitFileHandle h);
    int (*IdleCheck)(KitFileHandle h);
    int (*SetDir)(const char* path);
    int (*GetDir)(char* buffer);
    int32_t (*FindFirst)(const char* pattern, KitFindRecord* record);
    int (*FindNext)(int32_t search, KitFindRecord* record);
    int (*FindClose)(int32_t search);
};

// The active table (initially the plain set) and the plain loose-file set.
FileAccessTable& GetFileAccessTable();
const FileAccessTable& PlainFileAccessTable();

// Dispatchers: one direct call through each slot but FindNext.
KitFileHandle OpenKitFile(const char* path);
int CloseKitFile(KitFileHandle h);
int64_t TellKitFile(KitFileHandle h);
int SeekKitFile(KitFileHandle h, int64_t offset, int origin);
int64_t ReadKitFile(void* buffer, size_t size, size_t count, KitFileHandle h);
int IsKitFileAtEnd(KitFileHandle h);
int IsKitFileIdle(KitFileHandle h);
int SetKitFileDirectory(const char* path);
int GetKitFileDirectory(char* buffer);
int32_t FindFirstKitFile(const char* pattern, KitFindRecord* record);
int CloseKitFileFind(int32_t search);

// Six-operation stream record over the dispatchers, for the loaders.
struct FileStreamInterface {
    int64_t (*Tell)(KitFileHandle h);
    int (*Seek)(KitFileHandle h, int64_t offset, int origin);
    int64_t (*Read)(void* buffer, size_t size, size_t count, KitFileHandle h);
    int (*Eof)(KitFileHandle h);
    int (*IdleCheck)(KitFileHandle h);
    int (*Close)(KitFileHandle h);
};
const FileStreamInterface& GetFileStreamInterface();

// Reads a whole resource file through the active table. False when it cannot be
// opened or read.
bool ReadWholeKitFile(const char* path, std::vector<uint8_t>& out);

// The one map from a game path ("img\chars.png") to a file-system path relative to
// the working folder ("img/chars.png"). "\" and "/" separate names, except a "\"
// that is the second byte of a CP932 double-byte character ("\x95\x5C"), which
// stays in its name. Empty and "." names are dropped and ".." takes the name before
// it away; names keep their exact case. False for an absolute path, a drive letter,
// a path that climbs above the working folder or names nothing below it.
bool MapGamePath(const char* gamePath, std::string& out);
// The same into a buffer; false also when it does not fit.
bool MapGamePath(const char* gamePath, char* out, size_t outSize);
// The same joined to the working folder: an absolute path. workLength (optional)
// receives the length of the working folder's part (no trailing "/").
bool MapGamePathAbsolute(const char* gamePath, std::string& full, size_t* workLength = nullptr);

// File-name wildcards: '*' and '?' with backtracking, ASCII letters compared
// case-insensitively ("*A.PNG" matches "banana.png").
bool WildcardMatch(const char* pattern, const char* name);

// CP932 lead-byte test (0x81-0x9F, 0xE0-0xFC).
inline bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
// CP932 trail-byte test (0x40-0x7E, 0x80-0xFC): "\" is one, "/" is not.
inline bool IsTrailByte(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// Page-aligned, zero-filled blocks (data packs). Null on failure.
void* AllocPages(size_t size);
void FreePages(void* block);

// Text conversion between CP932 and UTF-8 (invalid sequences become U+FFFD).
// Returns the number of bytes written, without the terminator.
size_t Cp932ToUtf8(const char* sjis, size_t len, char* out, size_t outSize);
size_t Utf8ToCp932(const char* utf8, size_t len, char* out, size_t outSize);

// ---------------------------------------------------------------------------
// Log file: "Log.txt" in the working folder, recreated by InitSystem.
// ---------------------------------------------------------------------------

int CreateLogFile();
int AppendLogLine(const char* sjis);   // -1 before the log exists
void LogIndent(int delta);              // nesting of the kit's own report
void ResetLogForTests();                // back to "no log yet"

// ---------------------------------------------------------------------------
// Colours (pure)
// ---------------------------------------------------------------------------

inline uint32_t MakeDisplayColor(int r, int g, int b) {
    auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}
inline uint32_t PackColorU8(int r, int g, int b, int a) {
    auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}
inline ColorF MakeColorF(float r, float g, float b, float a) { return ColorF{r, g, b, a}; }

// ---------------------------------------------------------------------------
// Key table: 16 pads x 32 bits x 4 key codes (PC scan codes, set 1; extended
// keys + 0x80). Shared by every backend.
// ---------------------------------------------------------------------------

struct KeyTable {
    int codes[16][32][4];
    void SetDefaults();   // pad 1 defaults, others -1, -1, 0, 0
    int Map(int pad, uint32_t mask, int k1, int k2, int k3, int k4);
    // Bits of pad 1 whose keys are down; keyDown(code) tells one key.
    template <typename KeyDown>
    uint32_t Pad1Mask(KeyDown keyDown) const {
        uint32_t m = 0;
        for (int bit = 0; bit < 32; ++bit)
            for (int k = 0; k < 4; ++k) {
                int code = codes[0][bit][k];
                if (code > 0 && keyDown(code)) { m |= 1u << bit; break; }
            }
        return m;
    }
};

// Scan codes the game binds.
namespace Key {
constexpr int Escape = 1, Q = 16, W = 17, A = 30, S = 31, D = 32, LShift = 42, Z = 44, X = 45,
              C = 46, RShift = 54, Space = 57, Pad8 = 72, Pad4 = 75, Pad6 = 77, Pad2 = 80,
              Up = 200, Left = 203, Right = 205, Down = 208, Return = 28;
}

// ---------------------------------------------------------------------------
// The backend interface
// ---------------------------------------------------------------------------

class Kit {
public:
    virtual ~Kit() = default;

    // Window and system
    virtual int InitSystem() = 0;
    virtual InitFailure LastInitFailure() const = 0;   // None after a successful start
    virtual int ShutdownSystem() = 0;
    virtual int SetWindowTitle(const char* sjis) = 0;
    virtual int SetWindowIconResource(int id) = 0;
    // 0 takes the working folder's lock at once: -1 when another copy holds it.
    virtual int AllowSecondInstance(int allow) = 0;
    virtual int SetScreenMode(int w, int h, int bits, int hz) = 0;
    virtual int SetWindowedMode(int windowed) = 0;
    virtual int PumpWindowMessages() = 0;
    virtual int GetMillisecondClock() = 0;
    virtual int WaitMilliseconds(int ms) = 0;
    virtual MsgResult ShowMessageBox(const char* sjisText, const char* sjisCaption, MsgIcon icon,
                                     MsgButtons buttons) = 0;

    // Input
    virtual int MapKeysToPadBit(int pad, uint32_t mask, int k1, int k2, int k3, int k4) = 0;
    virtual uint32_t ReadPadButtons(int type) = 0;
    virtual int ReadPadStick(int* x, int* y, int type) = 0;

    // Draw targets and state
    virtual int SetCreateRenderableImages(int on) = 0;
    virtual int CreateRenderTargetImage(int w, int h, int withAlpha) = 0;
    virtual int SelectRenderTarget(int target) = 0;
    virtual int GetRenderTarget() = 0;
    virtual int ClearRenderTarget() = 0;
    virtual int ClearDepthBuffer() = 0;
    virtual int SetClipRect(int x1, int y1, int x2, int y2) = 0;
    virtual int SetBlendMode(int mode, int strength) = 0;
    virtual int SetBlendAndTintPacked(uint32_t argb, int mode) = 0;
    virtual int ResetBlendAndTint() = 0;
    virtual int SetTintColor(int r, int g, int b) = 0;
    virtual int SetTintColorPacked(uint32_t argb) = 0;
    virtual int SetTextureFilterMode(int mode) = 0;
    virtual int SetTextureWrapMode(int mode) = 0;
    virtual int SetAlphaTestRule(AlphaTest rule, int ref) = 0;
    virtual int PresentFrame() = 0;
    // Milliseconds the last PresentFrame slept to keep presents apart (the
    // frame-time report leaves them out of the present's time).
    virtual double PresentWaitMs() const { return 0; }

    // Images and 2D drawing
    virtual int LoadImageFile(const char* path, int flag) = 0;
    virtual int LoadImageSheet(const char* path, int total, int cols, int rows, int cellW, int cellH,
                               int* out) = 0;
    virtual int CreateSubImage(int x, int y, int w, int h, int src) = 0;
    virtual int DeleteImage(int h, int flag) = 0;
    virtual int QueryImageSize(int h, int* w, int* hgt) = 0;
    // Hints for the memory a loaded picture takes: ReleaseImagePixels lets the
    // picture an image is cut from give up its pixels while nothing draws it
    // (the image and every image cut from the picture stay valid: a later draw
    // or read brings the pixels back, reading the file again); PrepareImagePixels
    // starts bringing them back ahead of use. Draw targets and pictures changed
    // since loading keep theirs. The kit may ignore both.
    virtual int ReleaseImagePixels(int img) { return img > 0 ? 0 : -1; }
    virtual int PrepareImagePixels(int img) { return img > 0 ? 0 : -1; }
    // As ReleaseImagePixels, but only while nothing has drawn or read the
    // picture since its pixels were last brought back: pixels brought back
    // ahead of a use that never came go, those in use stay.
    virtual int ReleaseUndrawnImagePixels(int img) { return img > 0 ? 0 : -1; }
    // As PrepareImagePixels, for a scene that draws only the rectangle x, y,
    // w x h of the picture (in its own pixels): the kit may hold just that
    // part; drawing an image outside it, or reading the picture, brings the
    // whole back.
    virtual int PrepareImagePart(int img, int /*x*/, int /*y*/, int w, int h) {
        return w > 0 && h > 0 ? PrepareImagePixels(img) : -1;
    }
    // As PrepareImagePart, for a scene that draws only inside `count`
    // rectangles of the picture (x, y, w, h of each, one after the other); an
    // image drawn must lie inside one of them.
    virtual int PrepareImageParts(int img, const int* rects, int count) {
        if (!rects) return -1;
        for (int i = 0; i < count; ++i)
            if (rects[4 * i + 2] <= 0 || rects[4 * i + 3] <= 0) return -1;
        return count > 0 ? PrepareImagePixels(img) : -1;
    }
    // Makes the texture of a picture whose pixels are held now, rather than in
    // a present's spare time or at its first draw: loading does it between two
    // of its frames. wait 1: waits for its decoding; wait 0: a picture still
    // being decoded is left as it is (returns 1). A picture whose pixels were
    // let go of stays so.
    virtual int UploadImagePixels(int img, int /*wait*/) { return img > 0 ? 0 : -1; }
    // A scene has ended and its memory is free: the kit may give what it can
    // back to the system. Once a scene change, never in a frame.
    virtual void ReturnFreeMemory() {}
    // Readies the ways of drawing the game uses, so that no frame of play waits
    // for the kit to prepare one when it is first used (a software GL builds its
    // code for each). A step at a time, so that loading can show frames in
    // between: true while steps remain. Called while loading until it returns
    // false; the kit may do nothing.
    virtual bool PrepareDrawing() { return false; }
    virtual int ApplyImageFilterInto(int src, int dst, FilterKind kind, int p1, int p2, int p3) = 0;
    virtual int DrawImage(int x, int y, int img, int transparent) = 0;
    virtual int DrawImageStretched(int x1, int y1, int x2, int y2, int img, int transparent) = 0;
    virtual int DrawImagePart(int x, int y, int sx, int sy, int w, int h, int img, int transparent) = 0;
    virtual int DrawImageRotated(int x, int y, double scale, double angle, int img, int transparent,
                                 int mirrored) = 0;
    virtual int DrawImageRotatedAroundPivot(int x, int y, int px, int py, double scale, double angle,
                                            int img, int transparent, int mirrored) = 0;
    virtual int DrawImageRotatedScaledXY(int x, int y, int px, int py, double sx, double sy,
                                         double angle, int img, int transparent, int mirrored) = 0;
    virtual int DrawImageMirrored(int x, int y, int img, int transparent) = 0;
    virtual int DrawImageAtSubpixel(float x, float y, int img, int transparent) = 0;
    virtual int DrawImageToQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                                int img, int transparent) = 0;
    virtual int DrawRectangle(int x1, int y1, int x2, int y2, uint32_t colour, int filled) = 0;
    virtual int DrawCircleShape(int cx, int cy, int r, uint32_t colour, int filled) = 0;
    virtual int DrawLineSegment(int x1, int y1, int x2, int y2, uint32_t colour) = 0;
    virtual int DrawIndexedTriangles2D(const Vertex3D* v, int nv, const uint16_t* idx, int ntri,
                                       int texture, int transparent) = 0;

    // Text
    virtual int FindFontFamily(const char* sjisFace) = 0;
    virtual int CreateFontObject(const char* sjisFace, int size, int thickness, int type, int p5,
                                 int p6, int p7, int p8) = 0;
    virtual int DeleteFontObject(int font) = 0;
    virtual int DrawTextWithFont(int x, int y, const char* sjis, uint32_t colour, int font,
                                 uint32_t edgeColour) = 0;
    virtual int MeasureTextWidth(const char* sjis, int byteLength, int font) = 0;

    // 3D
    virtual int LoadModelFile(const char* path) = 0;
    // Starts reading a model file that LoadModelFile will ask for soon, so that
    // the work is done by then, away from the game thread where it can be. What
    // LoadModelFile returns and logs stays the same; the kit may do nothing.
    virtual void PrepareModelFile(const char*) {}
    virtual int DrawModel(int model) = 0;
    // Model draws between these may be sent to the GPU grouped by model part
    // and state (the parts of one model and one state in the order they came);
    // what shows may then differ only where draws of different parts overlap at
    // the same depth or blend over one another. Other draws end the grouping.
    virtual int BeginModelGroup() { return 0; }
    virtual int EndModelGroup() { return 0; }
    virtual int SetModelPosition(int model, float x, float y, float z) = 0;
    virtual int SetModelScale(int model, float sx, float sy, float sz) = 0;
    virtual int SetModelRotation(int model, float ax, float ay, float az) = 0;
    virtual int SetModelOpacity(int model, float opacity) = 0;
    virtual int EnableDepthTest(int model, int on) = 0;
    virtual int EnableDepthTest3D(int on) = 0;
    virtual int EnableBackfaceCulling(int on) = 0;
    virtual int EnableFog(int on) = 0;
    virtual int SetFogRgb(int r, int g, int b) = 0;
    virtual int SetFogRange(float start, float end) = 0;
    virtual int SetCameraLookAt(Vec3 position, Vec3 target, Vec3 up) = 0;
    virtual int SetCameraClipPlanes(float nearZ, float farZ) = 0;
    virtual int SetPerspectiveFov(float radians) = 0;
    virtual int SetProjectionCenter(float x, float y) = 0;
    virtual int EnableDefaultLight(int on) = 0;
    virtual int SetDefaultMaterial(const Material& m) = 0;
    virtual int DrawVertexArray3D(const Vertex2D* v, int n, Primitive prim, int texture,
                                  int transparent) = 0;

    // Sound
    virtual int LoadSoundFile(const char* path, int voices, int p3) = 0;
    // Sounds the kit decodes away from the game thread once LoadSoundFile has
    // returned: waits a few milliseconds for them; true while some are still
    // decoding. Called while loading until it returns false, so that loading
    // shows frames in between; from then on every loaded sound is whole. The
    // kit may decode everything in LoadSoundFile.
    virtual bool PrepareSounds() { return false; }
    virtual int PlaySoundHandle(int s, int playType, int fromTop) = 0;
    virtual int StopSoundHandle(int s) = 0;
    virtual int IsSoundPlaying(int s) = 0;
    virtual int SetSoundVolume(int level, int s) = 0;
    virtual int SetSoundLoopStart(int ms, int s) = 0;
};

// The backend in use. SetKit is called once at program start (or per test).
Kit& kit();
void SetKit(Kit* backend);

// Sound level (hundredths of a decibel, 10000 = unity) to linear gain.
double SoundLevelToGain(int level);

// The loudest sample the mixer lets out (about -0.9 dBFS). Below it the mix goes
// out untouched; above it the mixer's limiter turns the whole mix down. The
// content builder masters the music and the effects so that the loudest effect
// over the loudest music stays below it.
constexpr double kMixLimit = 0.9;
