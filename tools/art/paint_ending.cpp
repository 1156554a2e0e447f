// img\ending_logo.png: the ending's opening page. Drawn additively over black, so
// the art is light on nothing: the five letters of the game's name in warm gold with
// a soft halo, and under them a ribbon of moonlight carrying the ending's title.
#include <cmath>
#include <string>
#include <vector>

#include "tools/art/draw.h"
#include "tools/art/painters.h"

namespace art {

void PaintEndingLogo(const Context& ctx, Sheet& s) {
    LetterStyle gold;
    gold.top = ctx.C("logo.word.top");
    gold.bottom = ctx.C("logo.word.low");
    gold.edge = ctx.C("ending.edge");
    gold.edgeWidth = 2.0f;
    gold.glow = ctx.C("ending.glow");
    gold.glowRadius = 6;

    const std::vector<std::string> letters = SplitChars(ctx.T("ending.logo"));
    const int count = CellCount(Cell::EndingLogoLetters);
    if (static_cast<int>(letters.size()) != count)
        throw gfx::MissingEntry(ctx.texts.Where("ending.logo") + ": needs " + std::to_string(count) + " characters");
    for (int i = 0; i < count; ++i) {
        // Each letter in the middle 64 pixels of its cell: the page sets them 64 apart.
        Canvas c = s.Blank(Cell::EndingLogoLetters, i);
        const float w = static_cast<float>(c.w), h = static_cast<float>(c.h);
        AddGlow(c, w * 0.5f, h * 0.5f, 30, ctx.C("ending.halo"), 0.8f);
        DrawLetters(c, gfx::FitText(ctx.font, letters[i], w * 0.5f - 34, 4, 68, h - 8, 64, Align::Centre, 1.6f, 3), gold);
        FadeEdges(c, 6);
        s.Put(Cell::EndingLogoLetters, i, c);
    }

    // The ribbon: a band of pale light thinning to nothing at both ends, a little
    // wave along it, and the title on it.
    Canvas c = s.Blank(Cell::EndingLogoLine);
    const float w = static_cast<float>(c.w), h = static_cast<float>(c.h);
    const Rgba moon = ctx.C("ending.ribbon");
    c.Shade([&](float x, float y) {
        const float centre = h * 0.55f + 4 * std::sin(x * 0.018f);
        const float band = std::exp(-std::pow((y - centre) / 15.0f, 2.0f));
        const float ends = gfx::SmoothStep(0, 150, x) * gfx::SmoothStep(w, w - 150, x);
        const float grain = 0.8f + 0.2f * Fbm(x * 0.05f, y * 0.3f, 131, 3);
        return gfx::WithAlpha(moon, band * ends * grain * moon.a);
    });
    LetterStyle line = gold;
    line.top = ctx.C("text.face");
    line.bottom = ctx.C("text.lit.top");
    line.edgeWidth = 1.5f;
    line.glowRadius = 4;
    DrawLetters(c, gfx::FitText(ctx.font, ctx.T("ending.logo.line"), 40, 22, w - 80, 52, 34, Align::Centre, 0.8f, 3), line);
    FadeEdges(c, 8);
    s.Put(Cell::EndingLogoLine, 0, c);
}

}  // namespace art
