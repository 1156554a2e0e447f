// Images, draw targets, draw state and picture filters of the SDL/GL kit.
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/codecs/image.h"
#include "platform/sdlgl/sdlgl_backend.h"

namespace sdlgl {

namespace {

// Limits an int to 0..255, so -4 gives 0 and 300 gives 255; used for strengths, tints and the
// alpha reference.
int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Saturates before lround so the cast never wraps: 254.6 gives 255, -3 gives 0, 300.2 gives 255.
uint8_t ToByte(double v) {
    return static_cast<uint8_t>(v <= 0 ? 0 : v >= 255 ? 255 : std::lround(v));
}

// Hue (degrees), saturation and brightness steps on straight colour.
void HsbPixel(uint8_t* p, int hue, int sat, int bright) {
    // Only the first three bytes are read and written; alpha at p[3] is left alone, so the caller
    // must pass straight colour, not premultiplied.
    double c[3] = {double(p[0]), double(p[1]), double(p[2])};
    // With no hue or saturation step the HSV round trip is skipped and only brightness can change
    // the pixel.
    if (hue != 0 || sat != 0) {
        double mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]});
        double v = mx, d = mx - mn;
        // Saturation is the channel range over the maximum, and zero for black so there is no
        // division by zero.
        double s = mx > 0 ? d / mx : 0;
        double h = 0;
        if (d > 0) {
            // The fmod result is negative when green is below blue: (255,0,51) gives (0-51)/255 =
            // -0.2, so h = -12, which the wrap after the hue step turns into 348.
            if (mx == c[0]) h = 60 * std::fmod((c[1] - c[2]) / d, 6.0);
            else if (mx == c[1]) h = 60 * ((c[2] - c[0]) / d + 2);
            else h = 60 * ((c[0] - c[1]) / d + 4);
        }
        // The hue step is added, then wrapped into [0,360): h = 348 with hue = 30 gives 18.
        h = std::fmod(h + hue, 360.0);
        if (h < 0) h += 360;
        // A positive step moves s toward 1 by sv/255 of the remaining gap, a negative one scales
        // it toward 0: s = 0.4 with sat 128 gives about 0.70, and sat -255 gives 0, a grey.
        int sv = std::clamp(sat, -255, 255);
        s = sv > 0 ? s + (1 - s) * sv / 255.0 : s * (255 + sv) / 255.0;
        // HSV back to RGB: ch is the chroma, x the middle component within the hue's sextant, and
        // m the shift that puts the largest channel back at v.
        double ch = v * s, x = ch * (1 - std::fabs(std::fmod(h / 60, 2.0) - 1)), m = v - ch;
        double r = 0, g = 0, b = 0;
        // Since h is below 360 the sextant is 0..5; each case places ch and x on the two channels
        // of that sextant.
        switch (static_cast<int>(h / 60) % 6) {
            case 0: r = ch, g = x; break;
            case 1: r = x, g = ch; break;
            case 2: g = ch, b = x; break;
            case 3: g = x, b = ch; break;
            case 4: r = x, b = ch; break;
            default: r = ch, b = x; break;
        }
        c[0] = r + m;
        c[1] = g + m;
        c[2] = b + m;
    }
    // Brightness also works on the remaining gap: 100 with bright 51 becomes 100 + 155 * 0.2 =
    // 131, and -255 turns any channel to 0.
    int bv = std::clamp(bright, -255, 255);
    for (double& ch : c) {
        if (bv > 0) ch = ch + (255 - ch) * bv / 255.0;
        else if (bv < 0) ch = ch * (255 + bv) / 255.0;
    }
    for (int i = 0; i < 3; ++i) p[i] = ToByte(c[i]);
}

// Separable Gaussian blur of premultiplied pixels, edges clamped.
void GaussBlur(std::vector<uint8_t>& px, int w, int h, int width, int sigmaHundredths) {
    // Radius is half the width, at least 1: width 7 gives radius 3 and a 7-tap kernel, width 0 or
    // 1 gives 3 taps.
    int radius = std::max(1, width / 2);
    // Sigma comes in hundredths (150 means 1.5); zero or below falls back to half the radius.
    double sigma = sigmaHundredths > 0 ? sigmaHundredths / 100.0 : radius / 2.0;
    std::vector<double> k(2 * radius + 1);
    double sum = 0;
    // Weights are summed as they are written so the next loop can scale them to add up to 1 and
    // keep overall brightness.
    for (int i = -radius; i <= radius; ++i) sum += k[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
    for (double& v : k) v /= sum;
    // The horizontal pass stores unrounded doubles; only the vertical pass rounds to bytes, so
    // rounding happens once.
    std::vector<double> tmp(px.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                double s = 0;
                for (int i = -radius; i <= radius; ++i) {
                    // Out-of-range taps reuse the border pixel, so the picture's edges are not
                    // pulled toward zero.
                    int xx = std::clamp(x + i, 0, w - 1);
                    s += k[i + radius] * px[(static_cast<size_t>(y) * w + xx) * 4 + c];
                }
                tmp[(static_cast<size_t>(y) * w + x) * 4 + c] = s;
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                double s = 0;
                for (int i = -radius; i <= radius; ++i) {
                    int yy = std::clamp(y + i, 0, h - 1);
                    s += k[i + radius] * tmp[(static_cast<size_t>(yy) * w + x) * 4 + c];
                }
                // Alpha is blurred with the same weights as colour, which keeps the premultiplied
                // colour no larger than its alpha.
                px[(static_cast<size_t>(y) * w + x) * 4 + c] = ToByte(s);
            }
}

}  // namespace

// ---- handles --------------------------------------------------------------------

const SdlGlKit::Image* SdlGlKit::FindImage(int h) const {
    // An unknown or deleted handle gives nullptr.
    auto it = images_.find(h);
    return it == images_.end() ? nullptr : &it->second;
}

int SdlGlKit::AddImage(Image im) {
    // Each new image takes the next counter value as its handle.
    int h = nextImage_++;
    images_[h] = std::move(im);
    return h;
}

// A target_ that names no image falls back to the back buffer.
Texture* SdlGlKit::CurrentTargetTexture() const {
    if (target_ == kBackBuffer) return backBuffer_.get();
    const Image* im = FindImage(target_);
    return im ? im->tex.get() : backBuffer_.get();
}

// Returns nullptr when the kit is not up, the handle is unknown, or the image's texture is the one
// being drawn into, so a picture is never drawn onto itself.
const SdlGlKit::Image* SdlGlKit::Drawable(int h) {
    if (!initialised_) return nullptr;
    const Image* im = FindImage(h);
    if (!im || im->tex.get() == CurrentTargetTexture()) return nullptr;
    // A picture held in part draws only images inside that part.
    if (!im->tex->part.Holds(im->x, im->y, im->w, im->h)) renderer_.HoldWhole(*im->tex);
    return im;
}

// Before a back buffer exists the screen size stands in for the target's.
void SdlGlKit::TargetSize(int& w, int& h) const {
    const Texture* t = CurrentTargetTexture();
    w = t ? t->w : screenW_;
    h = t ? t->h : screenH_;
}

void SdlGlKit::ApplyClip() {
    int w, h;
    TargetSize(w, h);
    // The clip is held as corners x1,y1,x2,y2 and trimmed to the target: 0,0,800,600 on a 640x480
    // target becomes 0,0,640,480.
    int x1 = std::max(clip_[0], 0), y1 = std::max(clip_[1], 0);
    int x2 = std::min(clip_[2], w), y2 = std::min(clip_[3], h);
    // A clip lying wholly outside the target collapses to an empty rectangle instead of an
    // inverted one.
    if (x2 < x1) x2 = x1;
    if (y2 < y1) y2 = y1;
    renderer_.SetClip(x1, y1, x2, y2);
}

TexturePtr SdlGlKit::LoadTexture(const char* path, int* w, int* h) {
    if (!initialised_) return nullptr;
    // The bytes come through the file table here, on the game thread; a
    // worker decodes them. Everything that can be checked without decoding is
    // checked now, so a damaged or cut file fails this call.
    std::vector<uint8_t> bytes;
    ImageHeader header;
    std::string error;
    // A null path or an unread file skips the probe; the type check below reports both this and a
    // failed probe with the same log line.
    if (!path || !ReadWholeKitFile(path, bytes)) error = "cannot read the file";
    else ProbeImage(bytes.data(), bytes.size(), header, &error);
    if (header.type == ImageType::Unknown) {
        AppendLogLine((std::string("Cannot load picture ") + (path ? path : "") + ": " + error + "\n").c_str());
        return nullptr;
    }
    // Submit hands the bytes to the decoder; the renderer wraps the pending result in a texture,
    // and null means it refused the size.
    TexturePtr t = renderer_.CreatePicture(decoder_.Submit(path, header.w, header.h, std::move(bytes)));
    if (!t) {
        AppendLogLine((std::string("Cannot load picture ") + path + ": too large for the renderer\n").c_str());
        return nullptr;
    }
    // The path is kept so PrepareImage can read the file again after its pixels are released.
    t->source = path;
    toUpload_.push_back(t);
    if (w) *w = header.w;
    if (h) *h = header.h;
    return t;
}

// Turns decoded pictures into GL textures until deadlineNs, estimating each upload from the
// measured cost per byte.
void SdlGlKit::UploadWhileIdle(int64_t deadlineNs) {
    if (!initialised_) return;
    // At most 4 MiB of uploads per call may run past the deadline.
    constexpr double kForcedUploadBytes = 4 << 20;
    double forced = 0;
    for (auto it = toUpload_.begin(); it != toUpload_.end();) {
        const TexturePtr t = it->lock();
        // Entries are weak: a texture dropped since, or one with nothing pending, leaves the list.
        if (!t || !t->pending) {
            it = toUpload_.erase(it);
            continue;
        }
        if (!t->pending->Done()) {   // still decoding: not worth a wait here
            ++it;
            continue;
        }
        // RGBA bytes: a 512x256 picture is 524288 bytes, so at 0.1 ns per byte it is expected to
        // take about 52 microseconds, plus the 1 ms margin below.
        const double bytes = 4.0 * t->w * t->h;
        const int64_t start = MonotonicNs();
        // Past the time left pictures still go up, a few MiB a call, while the
        // decoded pixels waiting fill the workers' allowance and others wait to
        // be decoded: they drain into textures rather than piling up.
        if (start + static_cast<int64_t>(bytes * uploadNsPerByte_) + 1000000 > deadlineNs) {
            // The first forced picture goes up even if it alone passes 4 MiB; after that the cap
            // stops the loop.
            if (forced >= kForcedUploadBytes || !decoder_.HeldBack()) return;
            forced += bytes;
        }
        renderer_.Realize(*t);
        glFinish();   // the cost is known only once done
        const double took = static_cast<double>(MonotonicNs() - start);
        // The estimate moves halfway to each measurement, never under 0.05: 0.2 and a measured 0.1
        // give 0.15.
        uploadNsPerByte_ = std::max(0.5 * uploadNsPerByte_ + 0.5 * took / bytes, 0.05);
        it = toUpload_.erase(it);
    }
}

// Reads the whole back buffer, or only the image's rectangle of its shared texture, and repacks
// bytes in R,G,B,A order into 0xAARRGGBB without unpremultiplying.
bool SdlGlKit::ReadTargetPixels(int target, std::vector<uint32_t>& argb, int* w, int* h) {
    argb.clear();
    if (!initialised_) return false;
    const Texture* tex = nullptr;
    int x = 0, y = 0, iw = 0, ih = 0;
    if (target == kBackBuffer) {
        tex = backBuffer_.get();
        iw = tex->w;
        ih = tex->h;
    } else if (const Image* im = FindImage(target)) {
        tex = im->tex.get();
        x = im->x;
        y = im->y;
        iw = im->w;
        ih = im->h;
    }
    std::vector<uint8_t> px;
    if (!tex || !renderer_.Read(*tex, x, y, iw, ih, px)) return false;
    argb.resize(static_cast<size_t>(iw) * ih);
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = static_cast<uint32_t>(px[i * 4 + 3]) << 24 | px[i * 4] << 16 | px[i * 4 + 1] << 8 |
                  px[i * 4 + 2];
    if (w) *w = iw;
    if (h) *h = ih;
    return true;
}

// ---- targets and state -----------------------------------------------------------------

int SdlGlKit::SetCreateRenderableImages(int on) {
    // Always returns 0.
    renderable_ = on != 0;   // every image can be drawn into anyway
    return 0;
}

// A render target owns a whole texture at offset 0,0 and is marked as a target so
// SelectRenderTarget accepts it; a non-positive size or a refused texture gives -1.
int SdlGlKit::CreateRenderTargetImage(int w, int h, int withAlpha) {
    if (!initialised_ || w <= 0 || h <= 0) return -1;
    TexturePtr t = renderer_.CreateTarget(w, h, withAlpha != 0);
    if (!t) return -1;
    Image im;
    im.tex = std::move(t);
    im.w = w;
    im.h = h;
    im.target = true;
    return AddImage(std::move(im));
}

int SdlGlKit::SelectRenderTarget(int target) {
    // Only the back buffer or a render-target image can be selected; anything else gives -1 and
    // leaves target and clip unchanged.
    if (target != kBackBuffer) {
        const Image* im = FindImage(target);
        if (!im || !im->target) return -1;
    }
    target_ = target;
    // Before InitSystem there is no renderer, so the clip is sized from the screen and
    // MakeBackBuffer applies it later.
    int w = screenW_, h = screenH_;
    if (initialised_) {
        renderer_.SetTarget(CurrentTargetTexture());
        TargetSize(w, h);
    }
    // A new target starts with the whole of it as the clip.
    clip_[0] = clip_[1] = 0;
    clip_[2] = w;
    clip_[3] = h;
    if (initialised_) ApplyClip();
    return 0;
}

int SdlGlKit::GetRenderTarget() { return target_; }

int SdlGlKit::ClearRenderTarget() {
    if (!initialised_) return -1;
    // Colour only; ClearDepthBuffer clears depth only.
    renderer_.Clear(true, false);
    return 0;
}

int SdlGlKit::ClearDepthBuffer() {
    if (!initialised_) return -1;
    renderer_.Clear(false, true);
    return 0;
}

// Kept as given; ApplyClip trims a copy to the target, so clip_ may hold values outside it.
int SdlGlKit::SetClipRect(int x1, int y1, int x2, int y2) {
    clip_[0] = x1;
    clip_[1] = y1;
    clip_[2] = x2;
    clip_[3] = y2;
    if (initialised_) ApplyClip();
    return 0;
}

int SdlGlKit::SetBlendMode(int mode, int strength) {
    blend_ = mode;
    strength_ = Clamp255(strength);
    return 0;
}

// The alpha byte becomes the strength: 0x80FF0000 gives strength 128 and tint 255,0,0.
int SdlGlKit::SetBlendAndTintPacked(uint32_t argb, int mode) {
    blend_ = mode;
    strength_ = static_cast<int>(argb >> 24);
    tint_[0] = static_cast<int>(argb >> 16 & 0xFF);
    tint_[1] = static_cast<int>(argb >> 8 & 0xFF);
    tint_[2] = static_cast<int>(argb & 0xFF);
    return 0;
}

// Mode 0, full strength and a white tint, which leaves colours unchanged.
int SdlGlKit::ResetBlendAndTint() {
    blend_ = 0;
    strength_ = 255;
    tint_[0] = tint_[1] = tint_[2] = 255;
    return 0;
}

int SdlGlKit::SetTintColor(int r, int g, int b) {
    tint_[0] = Clamp255(r);
    tint_[1] = Clamp255(g);
    tint_[2] = Clamp255(b);
    return 0;
}

int SdlGlKit::SetTintColorPacked(uint32_t argb) {
    return SetTintColor(static_cast<int>(argb >> 16 & 0xFF), static_cast<int>(argb >> 8 & 0xFF),
                        static_cast<int>(argb & 0xFF));
}

int SdlGlKit::SetTextureFilterMode(int mode) {
    // Any nonzero mode becomes 1, as in SetTextureWrapMode.
    filter_ = mode == 0 ? 0 : 1;
    return 0;
}

int SdlGlKit::SetTextureWrapMode(int mode) {
    wrap_ = mode == 0 ? 0 : 1;
    return 0;
}

int SdlGlKit::SetAlphaTestRule(AlphaTest rule, int ref) {
    // Only Greater keeps a reference (Greater with 300 stores 255); every other rule stores -1.
    alphaRef_ = rule == AlphaTest::Greater ? Clamp255(ref) : -1;
    return 0;
}

// ---- images -----------------------------------------------------------------------------

int SdlGlKit::LoadImageFile(const char* path, int) {
    int w = 0, h = 0;
    TexturePtr t = LoadTexture(path, &w, &h);
    if (!t) return -1;
    Image im;
    im.tex = std::move(t);
    im.w = w;
    im.h = h;
    return AddImage(std::move(im));
}

// Cells go row by row: with 4 columns of 32x32 cells, cell 5 is at x 32, y 32. Every cell shares
// the one loaded texture.
int SdlGlKit::LoadImageSheet(const char* path, int total, int cols, int, int cellW, int cellH,
                             int* out) {
    if (!out || total <= 0 || cols <= 0 || cellW <= 0 || cellH <= 0) return -1;
    int w = 0, h = 0;
    TexturePtr t = LoadTexture(path, &w, &h);
    if (!t) return -1;
    int result = 0;
    for (int k = 0; k < total; ++k) {
        const int x = (k % cols) * cellW, y = (k / cols) * cellH;
        // Cells that fit are still made, so the caller gets partial handles alongside the -1
        // result.
        if (x + cellW > w || y + cellH > h) {   // a cell outside the picture
            out[k] = -1;
            result = -1;
            continue;
        }
        Image im;
        im.tex = t;
        im.x = x;
        im.y = y;
        im.w = cellW;
        im.h = cellH;
        out[k] = AddImage(std::move(im));
    }
    if (result != 0) {
        std::string line = std::string("Picture ") + path + " is smaller than its cells\n";
        AppendLogLine(line.c_str());
    }
    return result;
}

// x and y are relative to the parent and must stay inside it; the parent's offset is added so the
// new image addresses the shared texture directly, e.g. parent at 64,0 with x 8 gives 72.
int SdlGlKit::CreateSubImage(int x, int y, int w, int h, int src) {
    const Image* parent = FindImage(src);
    if (!parent || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > parent->w || y + h > parent->h)
        return -1;
    Image im;
    im.tex = parent->tex;
    im.x = parent->x + x;
    im.y = parent->y + y;
    im.w = w;
    im.h = h;
    return AddImage(std::move(im));
}

int SdlGlKit::DeleteImage(int h, int) {
    auto it = images_.find(h);
    if (it == images_.end()) return -1;
    // Deleting the selected target first moves drawing back to the back buffer.
    if (target_ == h) SelectRenderTarget(kBackBuffer);
    // Nothing pending may still point at its texture.
    if (it->second.tex.use_count() == 1) renderer_.Dropping(*it->second.tex);
    else renderer_.Flush();
    // When other images still share the texture, only this entry goes and the texture lives on.
    images_.erase(it);
    return 0;
}

int SdlGlKit::ReleaseImagePixels(int img) {
    const Image* im = FindImage(img);
    if (!im) return -1;
    // The texture is shared, so every image cut from the same picture loses its pixels too.
    if (initialised_) renderer_.Release(*im->tex);
    return 0;
}

int SdlGlKit::ReleaseUndrawnImagePixels(int img) {
    const Image* im = FindImage(img);
    if (!im) return -1;
    // Still pending: no draw, read or upload has made its texture.
    if (initialised_ && im->tex->pending && !im->tex->id) renderer_.Release(*im->tex);
    return 0;
}

// An empty PictureParts asks for the whole picture.
int SdlGlKit::PrepareImagePixels(int img) { return PrepareImage(img, PictureParts{}); }

int SdlGlKit::PrepareImagePart(int img, int x, int y, int w, int h) {
    const int rect[4] = {x, y, w, h};
    return PrepareImageParts(img, rect, 1);
}

// rects holds count groups of x,y,w,h; one non-positive size rejects the whole call before any
// picture is touched.
int SdlGlKit::PrepareImageParts(int img, const int* rects, int count) {
    if (!rects || count <= 0) return -1;
    PictureParts parts;
    for (int i = 0; i < count; ++i) {
        if (rects[4 * i + 2] <= 0 || rects[4 * i + 3] <= 0) return -1;
        parts.rects.push_back({rects[4 * i], rects[4 * i + 1], rects[4 * i + 2], rects[4 * i + 3]});
    }
    return PrepareImage(img, std::move(parts));
}

// A picture already holding exactly this part returns at once; one holding something else is
// released, read again and queued on toUpload_ for UploadWhileIdle.
int SdlGlKit::PrepareImage(int img, PictureParts part) {
    const Image* im = FindImage(img);
    if (!im) return -1;
    const TexturePtr& t = im->tex;
    if (!initialised_) return 0;
    // Holding another part (or the whole, when a part is asked for): decoded
    // again for what is wanted now.
    if (!t->released && !(t->part == part)) renderer_.Release(*t);
    if (!t->released) return 0;
    // Read now, on the game thread, and decoded by the workers: a file that
    // cannot be read is left for its next use, which logs it.
    std::vector<uint8_t> bytes;
    if (!ReadWholeKitFile(t->source.c_str(), bytes)) return 0;
    renderer_.Restore(*t, decoder_.Submit(t->source, t->w, t->h, std::move(bytes), std::move(part)));
    toUpload_.push_back(t);
    return 0;
}

// Returns 1 when wait is 0 and the decode is unfinished, so the caller can ask again; otherwise
// Realize is called.
int SdlGlKit::UploadImagePixels(int img, int wait) {
    const Image* im = FindImage(img);
    if (!im) return -1;
    // A released picture has nothing to upload until PrepareImage brings it back.
    if (!initialised_ || im->tex->released) return 0;
    if (!wait && im->tex->pending && !im->tex->pending->Done()) return 1;
    renderer_.Realize(*im->tex);
    return 0;
}

void SdlGlKit::ReturnFreeMemory() {
    // The GL's finished batches let go of the scene before's textures and
    // memory first. The heaps keep up to the trim threshold free at their tops
    // for the next frame and all their free pages inside: between scenes both
    // go back.
    if (initialised_) renderer_.LetGoOfFinishedBatches();
    malloc_trim(0);
}

int SdlGlKit::QueryImageSize(int h, int* w, int* hgt) {
    const Image* im = FindImage(h);
    if (!im) return -1;
    if (w) *w = im->w;
    if (hgt) *hgt = im->h;
    return 0;
}

// Hsb takes p1 hue, p2 saturation, p3 brightness; Gauss takes p1 width and p2 sigma in hundredths.
// The result is written at dst's offset in its texture.
int SdlGlKit::ApplyImageFilterInto(int src, int dst, FilterKind kind, int p1, int p2, int p3) {
    const Image* s = FindImage(src);
    const Image* d = FindImage(dst);
    if (!initialised_ || !s || !d) return -1;
    std::vector<uint8_t> px;
    if (!renderer_.Read(*s->tex, s->x, s->y, s->w, s->h, px)) return -1;
    if (kind == FilterKind::Hsb) {
        for (size_t i = 0; i < px.size(); i += 4) {
            uint8_t* p = &px[i];
            unsigned a = p[3];
            if (a == 0) continue;   // nothing to show: stays empty
            // Unpremultiplies with rounding: a 128, p 64 gives (64*255+64)/128 = 128; min keeps
            // values above alpha from passing 255.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::min(255u, (p[c] * 255 + a / 2) / a));
            HsbPixel(p, p1, p2, p3);
            // Premultiplies back: 128 with alpha 128 gives (16384+127)/255 = 64.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
        }
    } else if (kind == FilterKind::Gauss) {
        GaussBlur(px, s->w, s->h, p1, p2);
    } else {
        return -1;
    }
    // Only the overlap, aligned at top left, is written: a 100x50 source into an 80x80 destination
    // writes 80x50.
    const int w = std::min(s->w, d->w), h = std::min(s->h, d->h);
    std::vector<uint8_t> region(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(&region[static_cast<size_t>(y) * w * 4], &px[static_cast<size_t>(y) * s->w * 4],
                    static_cast<size_t>(w) * 4);
    if (!d->tex->alpha)   // an opaque target keeps alpha 1: the result over black
        for (size_t i = 3; i < region.size(); i += 4) region[i] = 255;
    renderer_.Upload(*d->tex, d->x, d->y, w, h, region.data());
    // Its pixels are no longer those loaded: draws no longer skip margins.
    if (d->tex->coverage.Known()) {
        d->tex->coverage = CoverageMask{};
        for (auto& [handle, im] : images_)
            if (im.tex == d->tex) im.outline.state = Outline::Unknown;
    }
    return 0;
}

}  // namespace sdlgl
