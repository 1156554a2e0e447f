// Painting helpers shared by the picture painters: glows, lettering styles,
// hashed noise and small shape builders.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/art/art.h"

namespace art {

constexpr float kPi = 3.14159265f;

// ---- noise (hashed, so it is the same everywhere) ----------------------------------

uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0);
// 0..1 from integer coordinates.
float Rand01(uint32_t a, uint32_t b = 0, uint32_t c = 0);
// Smooth value noise 0..1; with period > 0 it tiles every `period` units.
float ValueNoise(float x, float y, uint32_t seed, int period = 0);
// Fractal sum of `octaves` noises, 0..1; period as above (doubles per octave).
float Fbm(float x, float y, uint32_t seed, int octaves, int period = 0);

// ---- light ----------------------------------------------------------------------------

// A soft round light: intensity exp(-(d / radius)^2) times `strength`, added.
void AddGlow(Canvas& c, float cx, float cy, float radius, Rgba colour, float strength = 1.0f);
// An elliptical glow turned by `angle`.
void AddGlowEllipse(Canvas& c, float cx, float cy, float rx, float ry, float angle, Rgba colour,
                    float strength = 1.0f);
// A glow of a mask's own shape (blurred copy) in a colour.
void AddMaskGlow(Canvas& c, const Mask& m, float radius, Rgba colour, float strength = 1.0f);

// Fades the canvas to nothing over `margin` px at its borders (the outermost
// texels become fully transparent), so glows never end in a hard cell edge.
void FadeEdges(Canvas& c, float margin);
// The same with a margin for the left and right sides and one for the top and
// bottom; a margin of 0 leaves those sides as they are (art meant to run on).
void FadeEdges(Canvas& c, float marginX, float marginY);
// Fades round art out towards the circle inscribed in the canvas, over `margin`
// px: a glow turned or scaled then never shows the canvas's square.
void FadeRound(Canvas& c, float margin);
// True when a texel on the canvas's border would not be fully transparent once
// written out: art that reaches the edge of its cell.
bool ReachesEdge(const Canvas& c);
// The texels that would not be fully transparent once written out: the first
// and one past the last column and row; false when there are none.
bool InkBounds(const Canvas& c, int& x0, int& y0, int& x1, int& y1);
// The largest scale (at most 1) at which `paint` keeps every frame clear of its
// cell's edges; paint(frame, scale) returns the painted frame, the art scaled
// about the anchor (ax, ay). Frames that belong together share the scale so they
// stay one size.
float FitScale(int frames, float ax, float ay, const std::function<Canvas(int frame, float scale)>& paint);

// ---- form: shadow sides and lit edges ---------------------------------------------------

// A copy of the mask moved by (dx, dy) pixels (bilinear; what moves out is lost).
Mask ShiftedMask(const Mask& m, float dx, float dy);
// The part of a shape that a copy of it moved by (dx, dy) leaves bare: the band
// along its edge facing away from that move (move it up and left for the shadow
// side of a shape lit from the upper left, down and right for its lit edge),
// softened by `soft` px into a cel-painted edge. Keep the shape clear of the
// mask's borders by the move and the softening.
Mask EdgeBand(const Mask& m, float dx, float dy, float soft);

// ---- lettering -------------------------------------------------------------------------

struct LetterStyle {
    Rgba top, bottom;      // fill, a vertical gradient over the ink
    Rgba edge;             // outline colour (alpha 0: none)
    float edgeWidth = 1.5f;
    Rgba glow;             // soft light behind (alpha 0: none)
    float glowRadius = 3;
    // Room the outline takes beyond the ink (and its soft edge, which grows from
    // the pixels the ink half covers): the least padding that keeps lettering
    // clear of its cell's edges.
    float Reach() const { return edge.a > 0 && edgeWidth > 0 ? edgeWidth + 1.6f : 1.0f; }
};
// Fills the text path in the style (glow, outline, then the gradient face). The
// glow fades out towards the canvas's borders, so lettering in a cell never
// ends in a plate of light at the cell's edge.
void DrawLetters(Canvas& c, const Path& text, const LetterStyle& style);

// The characters of a UTF-8 string, each as its own UTF-8 string.
std::vector<std::string> SplitChars(const std::string& utf8);

// ---- shapes ------------------------------------------------------------------------------

// A leaf-like lens pointing along +y: tip at (cx, cy + len / 2), tail at (cx, cy - len / 2).
Path Lens(float cx, float cy, float len, float width);
// A teardrop with its round head at (cx, cy + hy) and its tip up at (cx, cy - ty).
Path Drop(float cx, float cy, float r, float tail);
// Polygon from points turned by angle about (cx, cy).
Path Turned(const Path& p, float cx, float cy, float angle);

}  // namespace art
