/*
 * Turns UTF-8 text into vector outlines. fontconfig finds the file for a family name, FreeType
 * loads each glyph's outline unscaled and unhinted, and the decomposition callbacks append its
 * moves, lines and curves to a Path through a transform from font units to canvas. Font::Open must
 * succeed before the glyph and metric methods are used, since they dereference face_. Horizontal
 * text moves a pen by each glyph's advance. Vertical text centres each glyph in a square of
 * `pitch` and turns some marks upright. FitText and FitVertical build the text at the origin, then
 * shrink and place its ink inside a box.
 */
#include "tools/common/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace gfx {

// The number of continuation bytes n comes from the lead byte: 0xxxxxxx gives 0, 110xxxxx gives 1,
// 1110xxxx gives 2, 11110xxx gives 3, and anything else gives -1. The mask 0x3F >> n keeps the
// lead's payload bits (0x1F, 0x0F, 0x07). For example, C3 A9 gives n = 1 and c = 3, then (3 << 6)
// | 0x29 = 0xE9. A bad or cut-short sequence yields U+FFFD and moves on by one byte only, so
// decoding picks up again at the next byte.
std::vector<char32_t> DecodeUtf8(const std::string& s) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        char32_t c = n <= 0 ? b : (b & (0x3F >> n));
        // i + n < size makes sure every continuation byte exists before the loop reads it.
        bool ok = n >= 0 && i + n < s.size();
        for (int k = 1; ok && k <= n; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (t & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += n + 1;
    }
    return out;
}

// Returns the font's path, or an empty string with *error set when error is given. A match counts
// only when one of the matched font's family names equals the requested name exactly, so a
// fallback substituted by fontconfig is reported as not installed rather than used.
std::string FindFontFile(const std::string& family, std::string* error) {
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        if (error) *error = "fontconfig did not start";
        return {};
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match) {
        FcChar8* path = nullptr;
        FcChar8* name = nullptr;
        bool sameFamily = false;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            if (family == reinterpret_cast<const char*>(name)) sameFamily = true;
        // The path points into `match`, so it is copied into the std::string before
        // FcPatternDestroy frees the match.
        if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<const char*>(path);
        else if (error)
            *error = "font family \"" + family + "\" is not installed";
        FcPatternDestroy(match);
    } else if (error) {
        *error = "no font matches \"" + family + "\"";
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

// The face is released before the library that owns it.
Font::~Font() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
}

bool Font::Open(const std::string& file, std::string* error) {
    if (FT_Init_FreeType(&lib_) != 0) {
        if (error) *error = "FreeType did not start";
        return false;
    }
    // face_ is reset on failure so the destructor does not free a face that never opened.
    if (FT_New_Face(lib_, file.c_str(), 0, &face_) != 0) {
        face_ = nullptr;
        if (error) *error = file + ": not a font FreeType can read";
        return false;
    }
    if (!FT_IS_SCALABLE(face_)) {
        if (error) *error = file + ": not an outline font";
        return false;
    }
    return true;
}

// Glyph index 0 is FreeType's missing glyph, so it counts as absent.
bool Font::HasGlyph(char32_t c) const { return face_ && FT_Get_Char_Index(face_, c) != 0; }

// Font units scaled to `size`: with 1000 units per em, ascender 880 and size 20, the result is
// 17.6. Descent is negated so that it is positive below the baseline.
float Font::Ascent(float size) const { return face_->ascender * size / face_->units_per_EM; }
float Font::Descent(float size) const { return -face_->descender * size / face_->units_per_EM; }

namespace {

// `started` records that a contour is open, so the next MoveTo closes the previous one first.
struct Decomposer {
    Path* path;
    Xform m;  // font units (y up) to canvas
    bool started = false;
};

void Map(const Decomposer& d, const FT_Vector* v, float& x, float& y) {
    x = static_cast<float>(v->x);
    y = static_cast<float>(v->y);
    d.m.Apply(x, y);
}

// Each callback returns 0 so that FT_Outline_Decompose goes on.
int MoveFn(const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposer*>(user);
    if (d->started) d->path->Close();
    float x, y;
    Map(*d, to, x, y);
    d->path->MoveTo(x, y);
    d->started = true;
    return 0;
}
int LineFn(const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposer*>(user);
    float x, y;
    Map(*d, to, x, y);
    d->path->LineTo(x, y);
    return 0;
}
int ConicFn(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposer*>(user);
    float cx, cy, x, y;
    Map(*d, c, cx, cy);
    Map(*d, to, x, y);
    d->path->QuadTo(cx, cy, x, y);
    return 0;
}
int CubicFn(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposer*>(user);
    float ax, ay, bx, by, x, y;
    Map(*d, c1, ax, ay);
    Map(*d, c2, bx, by);
    Map(*d, to, x, y);
    d->path->CubicTo(ax, ay, bx, by, x, y);
    return 0;
}

// In vertical text these marks are rotated a quarter turn so that they run down the column.
bool TurnsUpright(char32_t c) {
    // Marks that run along the line in horizontal writing.
    return c == U'ー' || c == U'－' || c == U'―' || c == U'—' || c == U'～' || c == U'〜' || c == U'…' ||
           c == U'‥' || c == U'（' || c == U'）' || c == U'「' || c == U'」' || c == U'『' || c == U'』';
}

}  // namespace

// `unit` converts font units to canvas units. For size 32 and 2048 units per em it is 0.015625, so
// a bold of 1 becomes a strength of 64 font units. The glyph loads unscaled and unhinted, and
// `place` is applied after the scale and y-flip. Returns the scaled advance, or 0 when the glyph
// fails to load.
float Font::AddGlyph(Path& out, char32_t c, float size, const Xform& place, float bold) const {
    FT_UInt index = FT_Get_Char_Index(face_, c);
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return 0;
    FT_GlyphSlot slot = face_->glyph;
    const float unit = size / face_->units_per_EM;
    if (bold > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Pos strength = static_cast<FT_Pos>(bold / unit);
        FT_Outline_EmboldenXY(&slot->outline, strength, strength);
        // Emboldening grows the glyph up and right; keep it centred on its place.
        FT_Outline_Translate(&slot->outline, -strength / 2, -strength / 2);
    }
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
        Decomposer d{&out, place * Xform{unit, 0, 0, -unit, 0, 0}};
        FT_Outline_Funcs funcs{MoveFn, LineFn, ConicFn, CubicFn, 0, 0};
        FT_Outline_Decompose(&slot->outline, &funcs, &d);
        // Closes the final contour, since MoveFn closes only the ones before it.
        if (d.started) out.Close();
    }
    return static_cast<float>(slot->metrics.horiAdvance) * unit;
}

// The pen starts at x on baseline y and moves by each glyph's advance. The return value is the
// width taken.
float Font::AddText(Path& out, const std::string& utf8, float size, float x, float y, float bold) const {
    float pen = x;
    for (char32_t c : DecodeUtf8(utf8)) pen += AddGlyph(out, c, size, Xform::Translate(pen, y), bold);
    return pen - x;
}

// Uses the same load flags and scaling as AddGlyph, so it gives the same width as AddText without
// building outlines. Glyphs that fail to load add 0 in both.
float Font::Advance(const std::string& utf8, float size) const {
    float total = 0;
    const float unit = size / face_->units_per_EM;
    for (char32_t c : DecodeUtf8(utf8)) {
        FT_UInt index = FT_Get_Char_Index(face_, c);
        if (FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
            total += static_cast<float>(face_->glyph->metrics.horiAdvance) * unit;
    }
    return total;
}

// Each character takes one square of `pitch` down the column, whatever the glyph. For example,
// size 24, pitch 24 and top 0 put the centres at y = 12, 36 and 60. Each glyph is drawn alone at
// the origin, moved so its em-box centre sits on the origin, rotated if needed, and then moved to
// its square.
void Font::AddVertical(Path& out, const std::string& utf8, float size, float cx, float top, float bold,
                       float pitch) const {
    if (pitch <= 0) pitch = size;
    float y = top;
    // The em square's centre sits (ascent - descent) / 2 above the baseline in
    // CJK fonts; place it at the centre of each square.
    const float centreAbove = (Ascent(size) - Descent(size)) * 0.5f;
    for (char32_t c : DecodeUtf8(utf8)) {
        Path glyph;
        float adv = AddGlyph(glyph, c, size, Xform{}, bold);
        // Glyph drawn with its pen at (0, 0): its box centre is (adv / 2, -centreAbove).
        Xform toCentre = Xform::Translate(-adv * 0.5f, centreAbove);
        Xform turn = TurnsUpright(c) ? Xform::Rotate(1.5707963f) : Xform{};
        glyph.Transform(Xform::Translate(cx, y + pitch * 0.5f) * turn * toCentre);
        out.Append(glyph);
        y += pitch;
    }
}

namespace {

// Fits by the ink's bounds, not by advances. k never exceeds 1, so text only shrinks. For example,
// ink 200 wide in a box 110 wide with pad 5 gives k = 0.5. The 1e-3 floor keeps a flat path from
// dividing by zero, and an empty path comes back unchanged.
Path PlaceInk(Path p, float x, float y, float w, float h, Align align, float pad) {
    float x0, y0, x1, y1;
    if (!p.Bounds(x0, y0, x1, y1)) return p;
    float iw = std::max(1e-3f, x1 - x0), ih = std::max(1e-3f, y1 - y0);
    float k = std::min({1.0f, (w - 2 * pad) / iw, (h - 2 * pad) / ih});
    float nw = iw * k;
    float left = align == Align::Left ? x + pad : align == Align::Right ? x + w - pad - nw : x + (w - nw) * 0.5f;
    float topEdge = y + (h - ih * k) * 0.5f;
    p.Transform(Xform::Translate(left, topEdge) * Xform::Scale(k, k) * Xform::Translate(-x0, -y0));
    return p;
}

}  // namespace

// `size` is the largest size used; PlaceInk shrinks the text when it does not fit the box.
Path FitText(const Font& font, const std::string& utf8, float x, float y, float w, float h, float size, Align align,
             float bold, float pad) {
    Path p;
    font.AddText(p, utf8, size, 0, 0, bold);
    return PlaceInk(std::move(p), x, y, w, h, align, pad);
}

// Vertical text is always centred across the box.
Path FitVertical(const Font& font, const std::string& utf8, float x, float y, float w, float h, float size,
                 float bold, float pad) {
    Path p;
    font.AddVertical(p, utf8, size, 0, 0, bold);
    return PlaceInk(std::move(p), x, y, w, h, Align::Centre, pad);
}

}  // namespace gfx
