// Painting helpers shared by the picture painters: glows, lettering styles,
// hashed noise and small shape builders.
#pragma once

#include <cmath>
#include <cstdint>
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

// Fades the canvas to nothing over `margin` px at its borders, so glows never end
// in a hard cell edge.
void FadeEdges(Canvas& c, float margin);

// ---- lettering -------------------------------------------------------------------------

struct LetterStyle {
    Rgba top, bottom;      // fill, a vertical gradient over the ink
    Rgba edge;             // outline colour (alpha 0: none)
    float edgeWidth = 1.5f;
    Rgba glow;             // soft light behind (alpha 0: none)
    float glowRadius = 3;
};
// Fills the text path in the style (outline first, then the gradient face).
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
