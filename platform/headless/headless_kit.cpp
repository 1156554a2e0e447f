#include "platform/headless/headless_kit.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"

namespace {

// Pins a value to the 0..255 byte range, e.g. 300 gives 255 and -5 gives 0.
int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

// Reads only the width and height of a PNG, BMP or JPEG from its header bytes, without decoding
// pixels; returns false for unknown formats, truncated data or a non-positive size.
bool ReadImageHeaderSize(const char* gamePath, int& w, int& h) {
    std::vector<uint8_t> d;
    if (!ReadWholeKitFile(gamePath, d)) return false;
    const size_t n = d.size();
    // PNG: after the 8-byte signature, the IHDR chunk stores width and height as big-endian words
    // at offsets 16 and 20.
    if (n >= 24 && std::memcmp(d.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
        w = static_cast<int>(be::Get32(&d[16]));
        h = static_cast<int>(be::Get32(&d[20]));
        return w > 0 && h > 0;
    }
    if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
        w = static_cast<int>(le::Get32(&d[18]));
        // BMP stores a signed little-endian height, and a negative value marks top-down rows, so
        // only its magnitude is used.
        int32_t hh = static_cast<int32_t>(le::Get32(&d[22]));
        h = hh < 0 ? -hh : hh;
        return w > 0 && h > 0;
    }
    if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
        size_t i = 2;
        // JPEG: walks the marker segments; the bound keeps d[i+8] readable for the width read
        // below.
        while (i + 9 < n) {
            if (d[i] != 0xFF) return false;
            uint8_t marker = d[i + 1];
            size_t len = be::Get16(&d[i + 2]);
            // These ranges are the start-of-frame markers, whose payload holds precision, then
            // height, then width.
            if ((marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xC7) ||
                (marker >= 0xC9 && marker <= 0xCB) || (marker >= 0xCD && marker <= 0xCF)) {
                h = be::Get16(&d[i + 5]);
                w = be::Get16(&d[i + 7]);
                return w > 0 && h > 0;
            }
            // A segment's length counts its own two length bytes but not the marker, so the next
            // marker sits at i + 2 + len.
            i += 2 + len;
        }
    }
    return false;
}

// Returns a sound's duration in milliseconds from a WAV or Ogg Vorbis header, or 0 when the format
// is unknown or the needed fields are missing.
int ReadSoundLengthMs(const char* gamePath) {
    std::vector<uint8_t> d;
    if (!ReadWholeKitFile(gamePath, d)) return 0;
    const size_t n = d.size();
    // WAV: scans the RIFF chunks after the 12-byte header; the byte rate comes from "fmt " and
    // must come before "data", e.g. a data length of 176400 at byteRate 176400 gives 1000 ms.
    if (n >= 12 && std::memcmp(d.data(), "RIFF", 4) == 0 && std::memcmp(&d[8], "WAVE", 4) == 0) {
        uint32_t byteRate = 0;
        size_t i = 12;
        while (i + 8 <= n) {
            uint32_t len = le::Get32(&d[i + 4]);
            if (std::memcmp(&d[i], "fmt ", 4) == 0 && i + 20 <= n) byteRate = le::Get32(&d[i + 16]);
            if (std::memcmp(&d[i], "data", 4) == 0)
                return byteRate ? static_cast<int>(static_cast<uint64_t>(len) * 1000 / byteRate) : 0;
            // A chunk length larger than the whole file stops the scan instead of stepping past
            // the end.
            if (len > n) return 0;
            // RIFF chunks are padded to even sizes, so an odd length skips one extra byte.
            i += 8 + len + (len & 1);
        }
        return 0;
    }
    if (n >= 64 && std::memcmp(d.data(), "OggS", 4) == 0) {
        // Rate from the identification packet, length from the last page's granule.
        size_t seg = 27 + d[26];
        if (seg + 16 > n || std::memcmp(&d[seg + 1], "vorbis", 6) != 0) return 0;
        uint32_t rate = le::Get32(&d[seg + 12]);
        // Scans backwards for the last page header; its granule position counts samples, e.g.
        // 441000 at rate 44100 gives 10000 ms.
        for (size_t i = n - 4; i > 0; --i) {
            if (std::memcmp(&d[i], "OggS", 4) == 0 && i + 14 <= n) {
                const uint64_t g = le::Get64(&d[i + 6]);
                return rate ? static_cast<int>(g * 1000 / rate) : 0;
            }
        }
    }
    return 0;
}

HeadlessKit::HeadlessKit() { keys.SetDefaults(); }

// Counts the recorded calls whose op string equals op.
int HeadlessKit::CountCalls(const std::string& op) const {
    int c = 0;
    for (const auto& call : calls) c += call.op == op;
    return c;
}

const HeadlessKit::Image* HeadlessKit::FindImage(int h) const {
    auto it = images_.find(h);
    return it == images_.end() ? nullptr : &it->second;
}
const HeadlessKit::Sound* HeadlessKit::FindSound(int h) const {
    auto it = sounds_.find(h);
    return it == sounds_.end() ? nullptr : &it->second;
}
const HeadlessKit::Font* HeadlessKit::FindFont(int h) const {
    auto it = fonts_.find(h);
    return it == fonts_.end() ? nullptr : &it->second;
}
const HeadlessKit::Model* HeadlessKit::FindModel(int h) const {
    auto it = models_.find(h);
    return it == models_.end() ? nullptr : &it->second;
}

// A null path never counts as failing; otherwise the path must appear in failPaths_.
bool HeadlessKit::Failing(const char* path) const { return path && failPaths_.count(path) != 0; }

// The back buffer falls back to 800x600 while no screen size has been set; an unknown image target
// yields 0x0.
void HeadlessKit::TargetSize(int& w, int& h) const {
    if (target_ == kBackBuffer) {
        w = screenW > 0 ? screenW : 800;
        h = screenH > 0 ? screenH : 600;
        return;
    }
    const Image* im = FindImage(target_);
    w = im ? im->w : 0;
    h = im ? im->h : 0;
}

// Appends a DrawCall that snapshots the current target and render state, and returns it so the
// caller can fill in the operation's own fields.
DrawCall& HeadlessKit::Record(const char* op, int img) {
    static DrawCall sink;
    // While recording is off, the returned reference is a shared static object reset on each call,
    // so callers can still write fields without any check and nothing is kept.
    if (!record) {
        sink = DrawCall{};
        return sink;
    }
    calls.emplace_back();
    DrawCall& c = calls.back();
    c.op = op;
    c.img = img;
    c.target = target_;
    c.blend = blend_;
    c.strength = strength_;
    c.tint = tint_;
    std::memcpy(c.clip, clip_, sizeof clip_);
    c.alphaTest = alphaTest_;
    c.depth3D = depth3D_;
    c.fog = fog_;
    c.light = light_;
    return c;
}

// ---- window and system ---------------------------------------------------

int HeadlessKit::InitSystem() {
    // failInit makes initialisation report -1 before any state changes.
    if (failInit) return -1;
    // The flag keeps key defaults from being reapplied on later inits, which would overwrite
    // mappings made in between.
    if (!keyDefaultsSet_) {
        keys.SetDefaults();
        keyDefaultsSet_ = true;
    }
    initialised = true;
    // Only closed_ is cleared here; closeRequested_ keeps its value.
    closed_ = false;
    CreateLogFile();
    return 0;
}

// Drops every resource handle; the handle counters are not touched here, so later loads keep
// counting from where they were.
int HeadlessKit::ShutdownSystem() {
    images_.clear();
    sounds_.clear();
    fonts_.clear();
    models_.clear();
    initialised = false;
    return 0;
}

int HeadlessKit::SetWindowTitle(const char* sjis) {
    windowTitle = sjis ? sjis : "";
    return 0;
}
int HeadlessKit::SetWindowIconResource(int) { return 0; }
int HeadlessKit::AllowSecondInstance(int allow) {
    allowSecond = allow;
    // Refuses only when a second copy is disallowed and anotherCopyRunning is set.
    return allow == 0 && anotherCopyRunning ? -1 : 0;
}
int HeadlessKit::SetScreenMode(int w, int h, int bits, int) {
    // Only 32, 16 and 8 bit depths are accepted.
    if (w <= 0 || h <= 0 || (bits != 32 && bits != 16 && bits != 8)) return -1;
    screenW = w;
    screenH = h;
    return 0;
}
int HeadlessKit::SetWindowedMode(int w) {
    windowed = w;
    return 0;
}

// pumpBudget counts allowed pumps before a simulated close, e.g. 2 returns 0, 0, then -1; a
// negative budget never triggers a close here.
int HeadlessKit::PumpWindowMessages() {
    if (pumpBudget == 0) closeRequested_ = true;
    if (pumpBudget > 0) --pumpBudget;
    if (closeRequested_) closed_ = true;
    return closed_ ? -1 : 0;
}

int HeadlessKit::GetMillisecondClock() {
    // Returns the time before advancing, so with a step of 10 successive reads give 0, 10, 20.
    int now = clock_;
    if (clockStepPerRead) AdvanceClock(clockStepPerRead);
    return now;
}

int HeadlessKit::WaitMilliseconds(int ms) {
    if (ms > 0) AdvanceClock(ms);
    return 0;
}

MsgResult HeadlessKit::ShowMessageBox(const char* text, const char* caption, MsgIcon icon,
                                      MsgButtons buttons) {
    messageBoxes.push_back({text ? text : "", caption ? caption : "", icon, buttons});
    // Every box is logged; a YesNo box answers with the configured yesNoAnswer and every other
    // style answers Ok.
    return buttons == MsgButtons::YesNo ? yesNoAnswer : MsgResult::Ok;
}

// ---- input ----------------------------------------------------------------

int HeadlessKit::MapKeysToPadBit(int pad, uint32_t mask, int k1, int k2, int k3, int k4) {
    return keys.Map(pad, mask, k1, k2, k3, k4);
}

// Starts from the held padButtons and ORs in one bit per stick direction only while a pad is
// present.
uint32_t HeadlessKit::ReadPadButtons(int type) {
    uint32_t m = padButtons;
    if (padPresent) {
        if (stickX < 0) m |= 0x2;
        if (stickX > 0) m |= 0x4;
        if (stickY < 0) m |= 0x8;
        if (stickY > 0) m |= 0x1;
    }
    // With the 0x1000 bit in type, keyboard state is merged in by asking the key map which mapped
    // keys are in keysDown.
    if (type & 0x1000) m |= keys.Pad1Mask([this](int code) { return keysDown.count(code) != 0; });
    return m;
}

int HeadlessKit::ReadPadStick(int* x, int* y, int) {
    if (x) *x = padPresent ? stickX : 0;
    if (y) *y = padPresent ? stickY : 0;
    return 0;
}

// ---- targets and state ----------------------------------------------------

int HeadlessKit::SetCreateRenderableImages(int) { return 0; }

// failRenderTargets forces that many upcoming creations to fail, counting down by one each time.
int HeadlessKit::CreateRenderTargetImage(int w, int h, int withAlpha) {
    if (w <= 0 || h <= 0) return -1;
    if (failRenderTargets > 0) {
        --failRenderTargets;
        return -1;
    }
    int handle = nextImage_++;
    Image im;
    im.w = w;
    im.h = h;
    im.target = true;
    im.alpha = withAlpha != 0;
    images_[handle] = im;
    return handle;
}

// Only the back buffer or an image created as a render target can be selected; selecting resets
// the clip to the full target size from TargetSize.
int HeadlessKit::SelectRenderTarget(int target) {
    if (target != kBackBuffer) {
        const Image* im = FindImage(target);
        if (!im || !im->target) return -1;
    }
    target_ = target;
    int w, h;
    TargetSize(w, h);
    clip_[0] = 0;
    clip_[1] = 0;
    clip_[2] = w;
    clip_[3] = h;
    return 0;
}

int HeadlessKit::GetRenderTarget() { return target_; }
int HeadlessKit::ClearRenderTarget() {
    Record("ClearRenderTarget", target_);
    return 0;
}
int HeadlessKit::ClearDepthBuffer() { return 0; }

int HeadlessKit::SetClipRect(int x1, int y1, int x2, int y2) {
    clip_[0] = x1;
    clip_[1] = y1;
    clip_[2] = x2;
    clip_[3] = y2;
    return 0;
}

int HeadlessKit::SetBlendMode(int mode, int strength) {
    blend_ = mode;
    strength_ = Clamp255(strength);
    return 0;
}

int HeadlessKit::SetBlendAndTintPacked(uint32_t argb, int mode) {
    blend_ = mode;
    // Strength comes from the top byte and tint from the low 24 bits, e.g. 0x80FF0000 gives
    // strength 128 and tint 0xFF0000.
    strength_ = static_cast<int>(argb >> 24);
    tint_ = argb & 0xFFFFFF;
    return 0;
}

int HeadlessKit::ResetBlendAndTint() {
    blend_ = 0;
    strength_ = 255;
    tint_ = 0xFFFFFF;
    return 0;
}

int HeadlessKit::SetTintColor(int r, int g, int b) {
    // Each channel is clamped before packing, e.g. (300, -5, 16) packs to 0xFF0010.
    tint_ = static_cast<uint32_t>(Clamp255(r) << 16 | Clamp255(g) << 8 | Clamp255(b));
    return 0;
}

int HeadlessKit::SetTintColorPacked(uint32_t argb) {
    tint_ = argb & 0xFFFFFF;
    return 0;
}

int HeadlessKit::SetTextureFilterMode(int mode) {
    filter_ = mode;
    return 0;
}
int HeadlessKit::SetTextureWrapMode(int mode) {
    wrap_ = mode;
    return 0;
}
int HeadlessKit::SetAlphaTestRule(AlphaTest rule, int) {
    alphaTest_ = static_cast<int>(rule);
    return 0;
}

// Advances the clock by soundStepMs and returns false on every soundSteps-th call, e.g. with 3
// steps it returns true, true, false.
bool HeadlessKit::PrepareSounds() {
    Record("PrepareSounds", 0);
    AdvanceClock(soundStepMs);
    return ++soundsPrepared % soundSteps != 0;
}

bool HeadlessKit::PrepareDrawing() {
    Record("PrepareDrawing", 0);
    AdvanceClock(drawingStepMs);
    return ++drawingPrepared % drawingSteps != 0;
}

int HeadlessKit::PresentFrame() {
    ++presentCount;
    // onPresent runs after presentCount is already incremented, so the hook sees the new count.
    if (onPresent) onPresent();
    return 0;
}

// ---- images -----------------------------------------------------------------

int HeadlessKit::LoadImageFile(const char* path, int) {
    // Size comes from the sizes_ registry first, then from the file header, and falls back to 1x1
    // when neither is available.
    if (!path || Failing(path)) return -1;
    Image im;
    im.path = path;
    auto reg = sizes_.find(path);
    if (reg != sizes_.end()) {
        im.w = reg->second.first;
        im.h = reg->second.second;
    } else if (!ReadImageHeaderSize(path, im.w, im.h)) {
        im.w = im.h = 1;
    }
    int handle = nextImage_++;
    images_[handle] = im;
    return handle;
}

int HeadlessKit::LoadImageSheet(const char* path, int total, int cols, int, int cellW, int cellH,
                                int* out) {
    // Cells are laid out row by row: with cols 4, cell 5 is cut at (cellW, cellH); a failed cell
    // leaves -1 in its slot.
    if (!out || total <= 0 || cols <= 0) return -1;
    int sheet = LoadImageFile(path, 0);
    if (sheet < 0) return -1;
    for (int k = 0; k < total; ++k)
        out[k] = CreateSubImage((k % cols) * cellW, (k / cols) * cellH, cellW, cellH, sheet);
    return 0;
}

// A sub-image stores its offset relative to the top image, adding the parent's own offset so
// nested sub-images stay correct.
int HeadlessKit::CreateSubImage(int x, int y, int w, int h, int src) {
    const Image* parent = FindImage(src);
    if (!parent || w <= 0 || h <= 0) return -1;
    Image im;
    im.w = w;
    im.h = h;
    im.parent = src;
    im.sx = parent->sx + x;
    im.sy = parent->sy + y;
    im.path = parent->path;
    int handle = nextImage_++;
    images_[handle] = im;
    return handle;
}

int HeadlessKit::DeleteImage(int h, int) {
    if (!ValidImage(h)) return -1;
    // Deleting the current target reselects the back buffer first, so target_ never keeps an
    // erased handle.
    if (target_ == h) SelectRenderTarget(kBackBuffer);
    images_.erase(h);
    return 0;
}

int HeadlessKit::ReleaseImagePixels(int img) {
    if (!ValidImage(img)) return -1;
    // Releasing drops any partial preparation as well.
    releasedImages.insert(img);
    preparedParts.erase(img);
    return 0;
}

int HeadlessKit::ReleaseUndrawnImagePixels(int img) {
    if (!ValidImage(img)) return -1;
    undrawnReleased.insert(img);
    return 0;
}

int HeadlessKit::PrepareImagePixels(int img) {
    if (!ValidImage(img)) return -1;
    releasedImages.erase(img);
    undrawnReleased.erase(img);
    preparedParts.erase(img);
    return 0;
}

int HeadlessKit::PrepareImagePart(int img, int x, int y, int w, int h) {
    const int rect[4] = {x, y, w, h};
    return PrepareImageParts(img, rect, 1);
}

// Rectangles are four ints each (x, y, w, h); all are checked before any state changes, so one
// non-positive size rejects the whole call.
int HeadlessKit::PrepareImageParts(int img, const int* rects, int count) {
    if (!ValidImage(img) || !rects || count <= 0) return -1;
    std::vector<int> held;
    for (int i = 0; i < count; ++i) {
        if (rects[4 * i + 2] <= 0 || rects[4 * i + 3] <= 0) return -1;
        held.insert(held.end(), rects + 4 * i, rects + 4 * i + 4);
    }
    releasedImages.erase(img);
    undrawnReleased.erase(img);
    preparedParts[img] = std::move(held);
    return 0;
}

// Already released or uploaded images report 0; without wait, an image whose path is still in
// decodingPaths reports 1, and a successful upload stores the drawingPrepared count at that
// moment.
int HeadlessKit::UploadImagePixels(int img, int wait) {
    if (!ValidImage(img)) return -1;
    if (releasedImages.count(img) || uploadedImages.count(img)) return 0;
    if (!wait && decodingPaths.count(FindImage(img)->path)) return 1;
    uploadedImages[img] = drawingPrepared;
    return 0;
}

int HeadlessKit::QueryImageSize(int h, int* w, int* hgt) {
    const Image* im = FindImage(h);
    if (!im) return -1;
    if (w) *w = im->w;
    if (hgt) *hgt = im->h;
    return 0;
}

int HeadlessKit::ApplyImageFilterInto(int src, int dst, FilterKind, int, int, int) {
    if (!ValidImage(src) || !ValidImage(dst)) return -1;
    return 0;
}

int HeadlessKit::DrawImage(int x, int y, int img, int transparent) {
    if (!ValidImage(img)) return -1;
    // Drawing an image onto itself while it is the render target is refused, as in the other image
    // draw calls.
    if (img == target_) return -1;
    DrawCall& c = Record("DrawImage", img);
    c.x = x;
    c.y = y;
    c.transparent = transparent;
    return 0;
}

int HeadlessKit::DrawImageStretched(int x1, int y1, int x2, int y2, int img, int transparent) {
    if (!ValidImage(img) || img == target_) return -1;
    DrawCall& c = Record("DrawImageStretched", img);
    c.x = x1;
    c.y = y1;
    c.x2 = x2;
    c.y2 = y2;
    c.transparent = transparent;
    return 0;
}

int HeadlessKit::DrawImagePart(int x, int y, int sx, int sy, int w, int h, int img,
                               int transparent) {
    if (!ValidImage(img) || img == target_) return -1;
    DrawCall& c = Record("DrawImagePart", img);
    c.x = x;
    c.y = y;
    c.px = sx;
    c.py = sy;
    c.w = w;
    c.h = h;
    c.transparent = transparent;
    return 0;
}

int HeadlessKit::DrawImageRotated(int x, int y, double scale, double angle, int img,
                                  int transparent, int mirrored) {
    if (!ValidImage(img) || img == target_) return -1;
    DrawCall& c = Record("DrawImageRotated", img);
    c.x = x;
    c.y = y;
    c.scale = scale;
    c.angle = angle;
    c.transparent = transparent;
    c.mirrored = mirrored;
    return 0;
}

int HeadlessKit::DrawImageRotatedAroundPivot(int x, int y, int px, int py, double scale,
                                             double angle, int img, int transparent,
                                             int mirrored) {
    if (!ValidImage(img) || img == target_) return -1;
    DrawCall& c = Record("DrawImageRotatedAroundPivot", img);
    c.x = x;
    c.y = y;
    c.px = px;
    c.py = py;
    c.scale = scale;
    c.angle = angle;
    c.transparent = transparent;
    c.mirrored = mirrored;
    return 0;
}

int HeadlessKit::DrawImageRotatedScaledXY(int x, int y, int px, int py, double sx, double sy,
                                          double angle, int img, int transparent, int mirrored) {
    if (!ValidImage(img) || img == target_) return -1;
    DrawCall& c = Record("DrawImageRotatedScaledXY", img);
    c.x = x;
    c.y = y;
    c.px = px;
    c.py = py;
    c.sx = sx;
    c.sy = sy;
    c.angle = angle;
    c.transparent = transparent;
    c.mirrored = mirrored;
    return 0;
}

int HeadlessKit::DrawImageMirrored(int x, int y, int img, int transparent) {
    if (!ValidImage(img) || img == target_) return -1;
    DrawCall& c = Record("DrawImageMirrored", img);
    c.x = x;
    c.y = y;
    c.transparent = transparent;
    return 0;
}

int HeadlessKit::DrawImageAtSubpixel(float x, float y, int img, int transparent) {
    if (!ValidImage(img) || img == target_) return -1;
    DrawCall& c = Record("DrawImageAtSubpixel", img);
    c.fx = x;
    c.fy = y;
    c.transparent = transparent;
    return 0;
}

// The four corners are packed into the DrawCall fields: corner 1 in x/y, corner 2 in px/py, corner
// 3 in x2/y2 and corner 4 in w/h.
int HeadlessKit::DrawImageToQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                                 int img, int transparent) {
    if (!ValidImage(img) || img == target_) return -1;
    DrawCall& c = Record("DrawImageToQuad", img);
    c.x = x1;
    c.y = y1;
    c.x2 = x3;
    c.y2 = y3;
    c.px = x2;
    c.py = y2;
    c.w = x4;
    c.h = y4;
    c.transparent = transparent;
    return 0;
}

int HeadlessKit::DrawRectangle(int x1, int y1, int x2, int y2, uint32_t colour, int filled) {
    DrawCall& c = Record("DrawRectangle", 0);
    c.x = x1;
    c.y = y1;
    c.x2 = x2;
    c.y2 = y2;
    c.colour = colour;
    c.filled = filled;
    return 0;
}

int HeadlessKit::DrawCircleShape(int cx, int cy, int r, uint32_t colour, int filled) {
    DrawCall& c = Record("DrawCircleShape", 0);
    c.x = cx;
    c.y = cy;
    // The radius is stored in w.
    c.w = r;
    c.colour = colour;
    c.filled = filled;
    return 0;
}

int HeadlessKit::DrawLineSegment(int x1, int y1, int x2, int y2, uint32_t colour) {
    DrawCall& c = Record("DrawLineSegment", 0);
    c.x = x1;
    c.y = y1;
    c.x2 = x2;
    c.y2 = y2;
    c.colour = colour;
    return 0;
}

int HeadlessKit::DrawIndexedTriangles2D(const Vertex3D*, int nv, const uint16_t*, int ntri,
                                        int texture, int transparent) {
    // kNoTexture draws untextured; any other texture value must be a live image.
    if (texture != kNoTexture && !ValidImage(texture)) return -1;
    DrawCall& c = Record("DrawIndexedTriangles2D", texture);
    c.count = ntri;
    // The vertex count is stored in w and the triangle count in count.
    c.w = nv;
    c.transparent = transparent;
    return 0;
}

// ---- text -----------------------------------------------------------------

int HeadlessKit::FindFontFamily(const char* face) {
    auto it = families_.find(face ? face : "");
    // A missing family yields 0 rather than an error code.
    return it == families_.end() ? 0 : it->second;
}

int HeadlessKit::CreateFontObject(const char* face, int size, int, int, int, int, int, int) {
    if (failFonts || size <= 0) return -1;
    int handle = nextFont_++;
    fonts_[handle] = Font{face ? face : "", size};
    return handle;
}

// erase returns how many entries it removed, so an unknown font gives -1.
int HeadlessKit::DeleteFontObject(int font) { return fonts_.erase(font) ? 0 : -1; }

int HeadlessKit::DrawTextWithFont(int x, int y, const char* sjis, uint32_t colour, int font,
                                  uint32_t) {
    if (!FindFont(font) || !sjis) return -1;
    DrawCall& c = Record("DrawText", font);
    c.x = x;
    c.y = y;
    c.text = sjis;
    c.colour = colour;
    return 0;
}

// Uses a fixed-pitch estimate: a two-byte character counts the full font size and a single
// printable byte half of it, e.g. size 16 for one ASCII byte plus one two-byte character gives 8 +
// 16 = 24; control bytes count nothing.
int HeadlessKit::MeasureTextWidth(const char* sjis, int byteLength, int font) {
    const Font* f = FindFont(font);
    if (!f || !sjis) return -1;
    int w = 0;
    // Stops at byteLength or at the first NUL, whichever comes first.
    for (int i = 0; i < byteLength && sjis[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(sjis[i]);
        if (IsLeadByte(c)) {
            if (i + 1 >= byteLength || !sjis[i + 1]) break;   // a split character counts nothing
            w += f->size;
            ++i;
        } else if (c >= 0x20) {
            w += f->size / 2;
        }
    }
    return w;
}

// ---- 3D -------------------------------------------------------------------

void HeadlessKit::PrepareModelFile(const char* path) {
    if (path) modelsPrepared.push_back(path);
}

int HeadlessKit::LoadModelFile(const char* path) {
    if (!path || Failing(path)) return -1;
    int handle = nextModel_++;
    models_[handle].path = path;
    // Counts loads of paths that were never announced through PrepareModelFile.
    if (std::find(modelsPrepared.begin(), modelsPrepared.end(), path) == modelsPrepared.end())
        ++modelsLoadedUnprepared;
    return handle;
}

int HeadlessKit::DrawModel(int model) {
    const Model* m = FindModel(model);
    if (!m) return -1;
    DrawCall& c = Record("DrawModel", model);
    std::memcpy(c.pos, m->pos, sizeof c.pos);
    std::memcpy(c.rot, m->rot, sizeof c.rot);
    // Only the x scale is recorded.
    c.scale = m->scale[0];
    c.opacity = m->opacity;
    return 0;
}

namespace {
// Applies set to the model with the given handle and returns 0, or returns -1 without calling it
// when the handle is unknown.
template <typename F>
int WithModel(std::map<int, HeadlessKit::Model>& models, int model, F set) {
    auto it = models.find(model);
    if (it == models.end()) return -1;
    set(it->second);
    return 0;
}
void Set3(float* v, float x, float y, float z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}
}  // namespace

int HeadlessKit::SetModelPosition(int model, float x, float y, float z) {
    return WithModel(models_, model, [&](Model& m) { Set3(m.pos, x, y, z); });
}
int HeadlessKit::SetModelScale(int model, float x, float y, float z) {
    return WithModel(models_, model, [&](Model& m) { Set3(m.scale, x, y, z); });
}
int HeadlessKit::SetModelRotation(int model, float x, float y, float z) {
    return WithModel(models_, model, [&](Model& m) { Set3(m.rot, x, y, z); });
}
int HeadlessKit::SetModelOpacity(int model, float opacity) {
    return WithModel(models_, model, [&](Model& m) { m.opacity = opacity; });
}
int HeadlessKit::EnableDepthTest(int model, int on) {
    return WithModel(models_, model, [&](Model& m) { m.depth = on; });
}

int HeadlessKit::EnableDepthTest3D(int on) {
    depth3D_ = on != 0;
    return 0;
}
int HeadlessKit::EnableBackfaceCulling(int) { return 0; }
int HeadlessKit::EnableFog(int on) {
    fog_ = on != 0;
    return 0;
}
int HeadlessKit::SetFogRgb(int, int, int) { return 0; }
int HeadlessKit::SetFogRange(float, float) { return 0; }
int HeadlessKit::SetCameraLookAt(Vec3, Vec3, Vec3) { return 0; }
int HeadlessKit::SetCameraClipPlanes(float, float) { return 0; }
int HeadlessKit::SetPerspectiveFov(float) { return 0; }
int HeadlessKit::SetProjectionCenter(float, float) { return 0; }
int HeadlessKit::EnableDefaultLight(int on) {
    light_ = on != 0;
    return 0;
}
int HeadlessKit::SetDefaultMaterial(const Material&) { return 0; }

int HeadlessKit::DrawVertexArray3D(const Vertex2D*, int n, Primitive, int texture,
                                   int transparent) {
    if (texture != kNoTexture && !ValidImage(texture)) return -1;
    DrawCall& c = Record("DrawVertexArray3D", texture);
    c.count = n;
    c.transparent = transparent;
    return 0;
}

// ---- sound ----------------------------------------------------------------

int HeadlessKit::LoadSoundFile(const char* path, int voices, int) {
    if (!path || Failing(path)) return -1;
    int handle = nextSound_++;
    Sound& s = sounds_[handle];
    s.path = path;
    s.voices = voices;
    // The length is read from the file header once at load time; 0 when it cannot be determined.
    s.lengthMs = ReadSoundLengthMs(path);
    return handle;
}

// Playing restarts the timer from the current simulated clock and counts each play.
int HeadlessKit::PlaySoundHandle(int h, int playType, int) {
    auto it = sounds_.find(h);
    if (it == sounds_.end()) return -1;
    Sound& s = it->second;
    s.playing = true;
    s.startMs = clock_;
    s.playType = playType;
    ++s.plays;
    return 0;
}

int HeadlessKit::StopSoundHandle(int h) {
    auto it = sounds_.find(h);
    if (it == sounds_.end()) return -1;
    it->second.playing = false;
    return 0;
}

int HeadlessKit::IsSoundPlaying(int h) {
    auto it = sounds_.find(h);
    if (it == sounds_.end()) return -1;
    Sound& s = it->second;
    if (!s.playing) return 0;
    // A sound loops either when played with kPlayLoop or when a loop start has been set
    // (loopStartMs >= 0).
    bool loops = s.playType == kPlayLoop || s.loopStartMs >= 0;
    // Non-looping playback ends once simulated time reaches its length, so a length of 0 reports
    // stopped on the first check after playing.
    if (!loops && clock_ - s.startMs >= s.lengthMs) s.playing = false;
    return s.playing ? 1 : 0;
}

int HeadlessKit::SetSoundVolume(int level, int h) {
    auto it = sounds_.find(h);
    if (it == sounds_.end()) return -1;
    it->second.level = level;
    return 0;
}

int HeadlessKit::SetSoundLoopStart(int ms, int h) {
    auto it = sounds_.find(h);
    if (it == sounds_.end()) return -1;
    it->second.loopStartMs = ms;
    return 0;
}
