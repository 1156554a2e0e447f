// Lettering sheets: chars.png (digits, name glyphs, panel and menu words),
// number_c.png, report_string.bmp, spell_result.png and the stage title calls.
#include <algorithm>
#include <string>
#include <vector>

#include "tools/art/draw.h"
#include "tools/art/painters.h"

namespace art {

namespace {

// Builds an indexed text or colour key as base, a dot, then the index, e.g. Key("letters.key", 2)
// gives "letters.key.2"; every numbered entry below is looked up this way.
std::string Key(const char* base, int i) { return std::string(base) + "." + std::to_string(i); }

// The interface's usual lettering: cream face with a warm foot and a dark edge.
LetterStyle Plain(const Context& ctx, float edge = 1.5f) {
    // Only the two fill colours and the edge are set, so this style has no glow; callers that want
    // gold (PaintChars) or a glow (the title calls) change fields after the call.
    LetterStyle s;
    s.top = ctx.C("text.face");
    s.bottom = ctx.C("text.face.low");
    s.edge = ctx.C("text.edge");
    s.edgeWidth = edge;
    return s;
}

// Highlighted menu words: gold with a warm glow.
LetterStyle Lit(const Context& ctx, float edge = 1.5f) {
    LetterStyle s;
    s.top = ctx.C("text.lit.top");
    s.bottom = ctx.C("text.lit.low");
    s.edge = ctx.C("text.edge");
    s.edgeWidth = edge;
    // The glow is the only difference from Plain apart from the colours, so lit and plain words of
    // the same size get different clearance from style.Reach().
    s.glow = ctx.C("text.lit.glow");
    s.glowRadius = 3;
    return s;
}

// Words painted for tinting: white to light grey.
LetterStyle Tintable(const Context& ctx, float edge = 1.5f) {
    LetterStyle s;
    s.top = ctx.C("text.white");
    s.bottom = ctx.C("text.grey");
    s.edge = ctx.C("text.edge");
    s.edgeWidth = edge;
    return s;
}

// Cells drawn subtractively: light glyphs on nothing.
LetterStyle Subtractive(const Context& ctx) {
    LetterStyle s;
    // Top and bottom share one colour and the edge and glow are left at LetterStyle's defaults, so
    // each cell gets a flat light fill with no gradient.
    s.top = s.bottom = ctx.C("text.white");
    return s;
}

// Shrinks (about its middle) and moves the ink just as much as it takes to keep
// it `reach` px clear of the edges of a w x h cell.
Path Inside(Path p, float w, float h, float reach) {
    float x0, y0, x1, y1;
    // A path with no bounds (for example empty text) is returned untouched.
    if (!p.Bounds(x0, y0, x1, y1)) return p;
    // k is capped at 1, so ink is only ever shrunk, never enlarged; the 1e-3 floor keeps a
    // zero-width or zero-height outline from dividing by zero. Example: a 20 x 20 cell with reach
    // 2 and ink 25 wide, 10 tall gives k = min(1, 16/25, 16/10) = 0.64.
    float k = std::min({1.0f, (w - 2 * reach) / std::max(1e-3f, x1 - x0), (h - 2 * reach) / std::max(1e-3f, y1 - y0)});
    float mx = (x0 + x1) * 0.5f, my = (y0 + y1) * 0.5f;
    float hw = (x1 - x0) * 0.5f * k, hh = (y1 - y0) * 0.5f * k;
    // The centre is moved only as far as needed: with w = 20, reach 2 and half-width 3, cx may lie
    // in [5, 15], so ink centred at 17 moves to 15 and ink centred at 10 stays put.
    float cx = std::clamp(mx, reach + hw, w - reach - hw), cy = std::clamp(my, reach + hh, h - reach - hh);
    // The ink's middle (mx, my) is taken to the origin, scaled by k, then placed at the clamped
    // centre (cx, cy), so the shrink happens about the ink's own middle.
    p.Transform(Xform::Translate(cx, cy) * Xform::Scale(k, k) * Xform::Translate(-mx, -my));
    return p;
}

// One word fitted into a cell, its outline clear of the cell's edges.
void Word(const Context& ctx, Sheet& sheet, Cell cell, int i, const std::string& text, float size,
          const LetterStyle& style, Align align = Align::Centre, float bold = 0.6f, float pad = 2) {
    // The padding passed to FitText is the larger of pad and the style's reach, so a wide edge or
    // glow raises the margin even when a small pad is asked for.
    Canvas c = sheet.Blank(cell, i);
    Path p = gfx::FitText(ctx.font, text, 0, 0, static_cast<float>(c.w), static_cast<float>(c.h), size, align, bold,
                          std::max(pad, style.Reach()));
    DrawLetters(c, p, style);
    sheet.Put(cell, i, c);
}

// A glyph as tall as the cell allows (at most `size`), narrowed when it is wider
// than the cell: small digits keep their height and their whole outline.
void Condensed(const Context& ctx, Sheet& sheet, Cell cell, int i, const std::string& text, float size,
               const LetterStyle& style, float bold) {
    Canvas c = sheet.Blank(cell, i);
    Path p;
    // The text is laid out at the origin at full size and placed by the transform below, not by an
    // alignment.
    ctx.font.AddText(p, text, size, 0, 0, bold);
    float x0, y0, x1, y1;
    if (p.Bounds(x0, y0, x1, y1)) {
        const float r = style.Reach();
        // k scales both axes from the height alone and is capped at 1, so digits are never
        // enlarged; kx is at most k, so a glyph can be narrowed further but never stretched wider
        // than its height scale.
        float k = std::min(1.0f, (c.h - 2 * r) / std::max(1e-3f, y1 - y0));
        // Example: a 7 px wide cell with reach 1 and a glyph 8 px wide gives kx = 5/8 = 0.625
        // while the height scale stays k.
        float kx = std::min(k, (c.w - 2 * r) / std::max(1e-3f, x1 - x0));
        // Puts the ink's middle at the cell's middle, scaled by kx across and k down; an empty
        // path skips this and is drawn as is.
        p.Transform(Xform::Translate(c.w * 0.5f, c.h * 0.5f) * Xform::Scale(kx, k) *
                    Xform::Translate(-(x0 + x1) * 0.5f, -(y0 + y1) * 0.5f));
    }
    DrawLetters(c, p, style);
    sheet.Put(cell, i, c);
}

// A set of digits 0-9 in one cell size.
void DigitSet(const Context& ctx, Sheet& sheet, Cell cell, float size, const LetterStyle& style, float bold) {
    // The loop index is both the cell index and the digit painted, so cell d always shows digit d.
    for (int d = 0; d < 10; ++d) Condensed(ctx, sheet, cell, d, std::to_string(d), size, style, bold);
}

// A mark sitting on the digits' baseline (comma, dot) rather than centred.
void BaselineMark(const Context& ctx, Sheet& sheet, Cell cell, const std::string& mark, float size,
                  const LetterStyle& style, float bold) {
    // Marks take the cell's single slot: Blank without an index here, and Put at index 0.
    Canvas c = sheet.Blank(cell);
    Path p;
    float adv = ctx.font.Advance(mark, size);
    // Digits in a cell of height h sit with their baseline near 0.86 h.
    ctx.font.AddText(p, mark, size, (c.w - adv) * 0.5f, c.h * 0.86f, bold);
    DrawLetters(c, Inside(p, static_cast<float>(c.w), static_cast<float>(c.h), style.Reach()), style);
    sheet.Put(cell, 0, c);
}

void Emblem(const Context& ctx, Canvas& c, int who, float cx, float cy, float r) {
    // who indexes this table directly, so it must be 0, 1 or 2.
    static const char* colours[3] = {"char.bravika", "char.peldrin", "char.quorra"};
    Rgba col = ctx.C(colours[who]);
    Rgba edge = ctx.C("text.edge");
    Path shape;
    if (who == 0) {
        // five-petal blossom
        for (int k = 0; k < 5; ++k) {
            // The five petals are 72 degrees apart, each a lens above the centre turned about (cx,
            // cy).
            float a = k * 2 * kPi / 5;
            shape.Append(Turned(Lens(cx, cy - r * 0.5f, r, r * 0.62f), cx, cy, a));
        }
    } else if (who == 1) {
        // crescent
        Path outer;
        outer.Circle(cx, cy, r * 0.9f);
        Mask m = FillPath(outer, c.w, c.h);
        Path inner;
        inner.Circle(cx + r * 0.38f, cy - r * 0.2f, r * 0.7f);
        // Taking the smaller, offset circle out of the larger one leaves the crescent.
        m.Subtract(FillPath(inner, c.w, c.h));
        // The edge is painted from the mask grown by 1.2 px first, so the fill painted next covers
        // all but a thin rim.
        c.Paint(Grow(m, 1.2f), edge);
        // The gradient runs from the lightened colour at y = cy - r to the full colour at y = cy +
        // r; with cy = 10 and r = 7 it is 0 at y = 3 and 1 at y = 17. This branch returns early,
        // so the crescent gets no centre dot.
        c.Paint(m, [&](float, float y) { return gfx::Mix(gfx::Lighten(col, 0.5f), col, (y - cy + r) / (2 * r)); });
        return;
    } else {
        // three-bladed leaf
        for (int k = 0; k < 3; ++k) shape.Append(Turned(Lens(cx, cy - r * 0.48f, r * 1.0f, r * 0.5f), cx, cy, k * 2 * kPi / 3));
    }
    // Petals or blades are appended into one path and filled as one mask, so overlaps near the
    // centre are painted once.
    Mask m = FillPath(shape, c.w, c.h);
    c.Paint(Grow(m, 1.2f), edge);
    c.Paint(m, [&](float, float y) { return gfx::Mix(gfx::Lighten(col, 0.5f), col, (y - cy + r) / (2 * r)); });
    Path dot;
    dot.Circle(cx, cy, r * 0.18f);
    // The centre dot is added only for the blossom and leaf branches.
    c.Fill(dot, ctx.C("text.lit.top"));
}

// A horizontal plate with a soft gradient and a light rim.
void Plate(Canvas& c, float x, float y, float w, float h, float radius, Rgba fillTop, Rgba fillLow, Rgba rim) {
    Path p;
    p.RoundRect(x, y, w, h, radius);
    Mask m = FillPath(p, c.w, c.h);
    // The fill gradient spans exactly the plate's height, from fillTop at y to fillLow at y + h.
    c.Paint(m, gfx::LinearGradient(0, y, 0, y + h, {{0, fillTop}, {1, fillLow}}));
    Path inner;
    // The rim is inset 1.5 px on every side; its corner radius shrinks by the same amount but
    // never below 0.
    inner.RoundRect(x + 1.5f, y + 1.5f, w - 3, h - 3, std::max(0.0f, radius - 1.5f));
    c.Paint(StrokePath(inner, c.w, c.h, 1.2f), rim);
}

}  // namespace

// ---- img\chars.png -------------------------------------------------------------------

void PaintChars(const Context& ctx, Sheet& s) {
    LetterStyle plain = Plain(ctx), lit = Lit(ctx), tint = Tintable(ctx), sub = Subtractive(ctx);
    // gold is Plain with a 2 px edge and only its fill colours changed, so it has no glow.
    LetterStyle gold = Plain(ctx, 2.0f);
    gold.top = ctx.C("text.lit.top");
    gold.bottom = ctx.C("text.gold.low");

    // Digit sets and their marks.
    DigitSet(ctx, s, Cell::Digits40, 60, gold, 1.6f);
    // The 40 px cell marks share gold and bold 1.6 with the digits so they read as one run of
    // type.
    BaselineMark(ctx, s, Cell::Digits40Comma, ",", 52, gold, 1.6f);
    BaselineMark(ctx, s, Cell::Digits40Dot, ".", 52, gold, 1.6f);
    Word(ctx, s, Cell::Digits40Percent, 0, "%", 50, gold, Align::Centre, 1.4f, 3);
    DigitSet(ctx, s, Cell::Digits20, 30, plain, 0.9f);
    BaselineMark(ctx, s, Cell::Digits20Comma, ",", 26, plain, 0.9f);
    BaselineMark(ctx, s, Cell::Digits20Dot, ".", 26, plain, 0.9f);
    Word(ctx, s, Cell::Digits20Slash, 0, "/", 28, plain, Align::Centre, 0.9f, 2);
    Word(ctx, s, Cell::Digits20Percent, 0, "%", 26, plain, Align::Centre, 0.8f, 1.5f);
    DigitSet(ctx, s, Cell::Digits14, 20, plain, 0.7f);
    // Marks in cells only 7 (and below, 5) px wide: a thinner outline leaves room for the ink.
    LetterStyle narrow = Plain(ctx, 0.8f);
    BaselineMark(ctx, s, Cell::Digits14Comma, ",", 18, narrow, 0.7f);
    BaselineMark(ctx, s, Cell::Digits14Dot, ".", 18, narrow, 0.7f);
    Condensed(ctx, s, Cell::Digits14Slash, 0, "/", 19, plain, 0.7f);
    // The 60 px digits use the subtractive style: flat light glyphs with no edge of their own.
    DigitSet(ctx, s, Cell::Digits60, 50, sub, 2.2f);
    LetterStyle tiny = Plain(ctx, 0.8f);
    DigitSet(ctx, s, Cell::Digits10, 15, tiny, 0.5f);
    LetterStyle narrowest = Plain(ctx, 0.5f);
    BaselineMark(ctx, s, Cell::Digits10Comma, ",", 13, narrowest, 0.5f);
    BaselineMark(ctx, s, Cell::Digits10Dot, ".", 13, narrowest, 0.5f);
    Condensed(ctx, s, Cell::Digits10Slash, 0, "/", 14, tiny, 0.5f);
    Condensed(ctx, s, Cell::Digits10Percent, 0, "%", 13, tiny, 0.5f);
    Word(ctx, s, Cell::Digits10Dash, 0, "-", 13, tiny, Align::Centre, 0.5f, 1);

    // Emblem cell c shows the emblem for character c, centred at (10, 10) with radius 7.
    for (int c = 0; c < 3; ++c) {
        Canvas e = s.Blank(Cell::CharEmblems, c);
        Emblem(ctx, e, c, 10, 10, 7.0f);
        s.Put(Cell::CharEmblems, c, e);
    }
    Word(ctx, s, Cell::SpellHistoryLabel, 0, ctx.T("hud.history"), 18, plain, Align::Centre, 0.5f, 1.5f);
    Word(ctx, s, Cell::SpellHistorySlash, 0, "/", 19, plain, Align::Left, 0.7f, 1.5f);

    // Name glyphs: code c shows the c-th character of the alphabet line.
    std::vector<std::string> alphabet = SplitChars(ctx.T("letters.alphabet"));
    // Codes start at 1, so Letters cell 0 is never painted here; code c shows alphabet[c - 1].
    for (int code = 1; code < CellCount(Cell::Letters); ++code) {
        // A short alphabet line or a space in a used position stops the whole sheet with
        // MissingEntry naming the text entry, rather than leaving a blank glyph.
        if (code - 1 >= static_cast<int>(alphabet.size()) || alphabet[code - 1] == " ")
            throw gfx::MissingEntry(ctx.texts.Where("letters.alphabet") + ": no glyph for name code " + std::to_string(code));
        const std::string& glyph = alphabet[code - 1];
        Canvas c = s.Blank(Cell::Letters, code);
        Path p;
        float adv = ctx.font.Advance(glyph, 24);
        // Each glyph is centred by its advance on a fixed baseline at y = 23 at size 24.
        ctx.font.AddText(p, glyph, 24, (c.w - adv) * 0.5f, 23, 0.7f);
        // Wide letters are narrowed to the cell; then all of it kept clear of the edges.
        float x0, y0, x1, y1;
        // room is the cell width less the reach on both sides.
        float room = c.w - 2 * plain.Reach();
        // Only glyphs wider than room are squeezed, and only across; e.g. room 16 and ink 20 wide
        // gives k = 0.8, applied about the ink's middle and centred in the cell. Inside then fixes
        // height and position.
        if (p.Bounds(x0, y0, x1, y1) && (x1 - x0 > room)) {
            float k = room / (x1 - x0);
            float mid = (x0 + x1) * 0.5f;
            p.Transform(Xform::Translate(c.w * 0.5f, 0) * Xform::Scale(k, 1) * Xform::Translate(-mid, 0));
        }
        DrawLetters(c, Inside(p, static_cast<float>(c.w), static_cast<float>(c.h), plain.Reach()), plain);
        s.Put(Cell::Letters, code, c);
    }
    // Four key captions come from letters.key.0 to letters.key.3.
    for (int k = 0; k < 4; ++k) Word(ctx, s, Cell::LetterKeys, k, ctx.T(Key("letters.key", k)), 20, plain, Align::Centre, 0.6f, 2);

    // Stage panel captions.
    Word(ctx, s, Cell::LabelHiScore, 0, ctx.T("panel.hiscore"), 22, plain, Align::Left, 0.5f, 1.5f);
    Word(ctx, s, Cell::LabelScore, 0, ctx.T("panel.score"), 22, plain, Align::Left, 0.5f, 1.5f);
    Word(ctx, s, Cell::LabelNext, 0, ctx.T("panel.next"), 16, plain, Align::Left, 0.4f, 1.2f);
    for (int k = 0; k < 3; ++k)
        Word(ctx, s, Cell::LabelCounters, k, ctx.T(Key("panel.counter", k)), 15, plain, Align::Left, 0.4f, 1);

    // Boss hit-point bars.
    for (int bar = 0; bar < 2; ++bar) {
        // Both bars are painted the same way and differ only in the cell they go to.
        Cell cell = bar == 0 ? Cell::BossHpBar : Cell::BossHpBar2;
        Canvas c = s.Blank(cell);
        Rgba a = ctx.C("hpbar.left"), b = ctx.C("hpbar.right"), hi = ctx.C("hpbar.highlight");
        float h = static_cast<float>(c.h);
        // Colour blends left to right from hpbar.left to hpbar.right. Lightening falls off with
        // the square of the distance from the top: at y = h/2 it is 0.55 * 0.25 = 0.1375.
        c.Shade([&](float x, float y) {
            Rgba col = gfx::Mix(a, b, x / c.w);
            float edge = 1.0f - y / h;
            col = gfx::Lighten(col, 0.55f * edge * edge);
            // The top two rows lean 70% toward the highlight and the bottom 1.5 px is darkened,
            // giving a lit top edge and a shaded foot.
            if (y < 2) col = gfx::Mix(col, hi, 0.7f);
            if (y > h - 1.5f) col = gfx::Darken(col, 0.35f);
            return col;
        });
        s.Put(cell, 0, c);
    }

    LetterStyle small = Plain(ctx, 1.2f);
    // Letters that fly about the ship, turned and faded: a tight glow that dies
    // out inside the cell, so no square of light shows around them.
    LetterStyle flying = lit;
    flying.edgeWidth = 1.2f;
    // Both the edge width and the glow radius are trimmed from Lit's values.
    flying.glowRadius = 1.2f;
    for (int k = 0; k < 4; ++k) {
        Word(ctx, s, Cell::GaugeReadyLetters, k, ctx.T(Key("gauge.ready", k)), 18, flying, Align::Centre, 0.6f, 1);
        Word(ctx, s, Cell::GaugeFullLetters, k, ctx.T(Key("gauge.full", k)), 18, flying, Align::Centre, 0.6f, 1);
    }
    Word(ctx, s, Cell::CaptionShotUp, 0, ctx.T("caption.shotup"), 18, flying, Align::Centre, 0.5f, 1);
    Word(ctx, s, Cell::CaptionPowerUp, 0, ctx.T("caption.powerup"), 18, flying, Align::Centre, 0.5f, 1);
    Word(ctx, s, Cell::AbsorbPts, 0, ctx.T("panel.pts"), 16, small, Align::Left, 0.4f, 1);
    for (int k = 0; k < 4; ++k)
        Word(ctx, s, Cell::AttackResultWords, k, ctx.T(Key("attack.result", k)), 20, gold, Align::Centre, 0.7f, 1.5f);
    Word(ctx, s, Cell::HomingBreakWord, 0, ctx.T("attack.homing"), 22, gold, Align::Centre, 0.7f, 1.5f);

    // Title menus.
    for (int k = 0; k < 9; ++k) {
        // The same text goes into two parallel cell sets: the tintable version for ordinary items
        // and the lit version for the chosen one.
        const std::string& t = ctx.T(Key("menu.main", k));
        Word(ctx, s, Cell::MenuItems, k, t, 28, tint, Align::Left, 0.6f, 4);
        Word(ctx, s, Cell::MenuItemsLit, k, t, 28, lit, Align::Left, 0.6f, 4);
    }
    for (int d = 0; d < 6; ++d) {
        for (int litPass = 0; litPass < 2; ++litPass) {
            // Each difficulty is drawn twice: litPass 0 into DifficultyNormal with tint, and
            // litPass 1 into DifficultyLit with lit.
            Cell cell = litPass ? Cell::DifficultyLit : Cell::DifficultyNormal;
            const LetterStyle& st = litPass ? lit : tint;
            Canvas c = s.Blank(cell, d);
            // The kanji large, the English name small under them; both clear of the edges.
            float r = st.Reach();
            // The kanji box starts at y = 0 and is 25 + r tall, while the name box starts at y =
            // 24, so the two boxes overlap by 1 + r px.
            DrawLetters(c, gfx::FitText(ctx.font, ctx.T(Key("difficulty.kanji", d)), 0, 0, 120, 25 + r, 25, Align::Centre, 0.6f, r), st);
            DrawLetters(c, gfx::FitText(ctx.font, ctx.T(Key("difficulty.name", d)), 0, 24, 120, 16, 12, Align::Centre, 0.3f, r), st);
            s.Put(cell, d, c);
        }
    }
    for (int who = 0; who < 3; ++who) {
        // Name strip: the name, and the epithet smaller after it.
        Canvas n = s.Blank(Cell::CharNameStrips, who);
        Path name = gfx::FitText(ctx.font, ctx.T(Key("char.name", who)), 6, 0, 150, 30, 26, Align::Left, 0.7f, 2);
        float x0, y0, x1, y1;
        // x1 is the right edge of the fitted name's ink and anchors the epithet placed after it.
        name.Bounds(x0, y0, x1, y1);
        DrawLetters(n, name, plain);
        // The epithet starts 10 px past the name, and its width ends 4 px short of x = 320.
        // Example: x1 = 120 gives a box from 130 spanning 186 px, ending at 316.
        Path epithet = gfx::FitText(ctx.font, ctx.T(Key("char.epithet", who)), x1 + 10, 6, 320 - x1 - 14, 22, 17,
                                    Align::Left, 0.4f, 1);
        LetterStyle ep = plain;
        // The epithet is painted in the character's colour lightened by 0.45, with no gradient; ep
        // is reused below for the shot type.
        ep.top = ep.bottom = gfx::Lighten(ctx.C(who == 0 ? "char.bravika" : who == 1 ? "char.peldrin" : "char.quorra"), 0.45f);
        DrawLetters(n, epithet, ep);
        s.Put(Cell::CharNameStrips, who, n);

        // Picture strip: a ribbon in the character's colour, emblem, name and shot type.
        Canvas p = s.Blank(Cell::CharPictureStrips, who);
        Rgba col = ctx.C(who == 0 ? "char.bravika" : who == 1 ? "char.peldrin" : "char.quorra");
        // The ribbon runs from the colour darkened 0.35 at its top to darkened 0.7 at its foot,
        // both at 90% alpha, with a lightened rim.
        Plate(p, 2, 4, 316, 52, 10, gfx::WithAlpha(gfx::Darken(col, 0.35f), 0.9f), gfx::WithAlpha(gfx::Darken(col, 0.7f), 0.9f),
              gfx::WithAlpha(gfx::Lighten(col, 0.6f), 0.9f));
        // An additive sheen of the lightened colour fades from strength 0.18 at x = 0 to 0 at x =
        // 318, brightening the emblem end of the ribbon.
        p.Shade(2, 4, 318, 56, [&](float x, float) {
            float k = 0.18f * (1 - x / 318);
            return gfx::WithAlpha(gfx::Lighten(col, 0.7f), k);
        }, Blend::Add);
        Emblem(ctx, p, who, 30, 30, 20);
        DrawLetters(p, gfx::FitText(ctx.font, ctx.T(Key("char.name", who)), 58, 5, 250, 28, 26, Align::Left, 0.7f, 1), plain);
        DrawLetters(p, gfx::FitText(ctx.font, ctx.T(Key("char.shot", who)), 58, 33, 250, 20, 16, Align::Left, 0.4f, 1), ep);
        s.Put(Cell::CharPictureStrips, who, p);
    }
    for (int dir = 0; dir < 2; ++dir) {
        Cell cell = dir == 0 ? Cell::ArrowUp : Cell::ArrowDown;
        Canvas c = s.Blank(cell);
        Path tri;
        // Six numbers are three x, y vertex pairs: the up arrow has its tip at y = 8, and the down
        // arrow mirrors it with its tip at y = 32.
        if (dir == 0) tri.Polygon({20, 8, 34, 30, 6, 30});
        else tri.Polygon({20, 32, 34, 10, 6, 10});
        Mask m = FillPath(tri, 40, 40);
        // Glow, then edge, then fill are painted in that order, each over the last, so the fill
        // stays on top and the edge shows only as a rim.
        c.Paint(Blur(Grow(m, 2), 2.5f), ctx.C("text.lit.glow"));
        c.Paint(Grow(m, 1.5f), ctx.C("text.edge"));
        c.Paint(m, gfx::LinearGradient(0, 8, 0, 32, {{0, ctx.C("text.lit.top")}, {1, ctx.C("text.lit.low")}}));
        FadeEdges(c, 4);
        s.Put(cell, 0, c);
    }
    // Stage labels: the word large, the place small after it.
    for (int stage = 0; stage < 2; ++stage) {
        Cell cell = stage == 0 ? Cell::StageLabel1 : Cell::StageLabel2;
        Canvas c = s.Blank(cell);
        Path word = gfx::FitText(ctx.font, ctx.T(Key("stage.name", stage)), 4, 0, 110, 40, 30, Align::Left, 0.7f, 3);
        float x0, y0, x1, y1;
        // The place name is set 8 px past the right edge of the stage word's ink, and its box runs
        // to 2 px short of the cell's right edge.
        word.Bounds(x0, y0, x1, y1);
        DrawLetters(c, word, tint);
        DrawLetters(c, gfx::FitText(ctx.font, ctx.T(Key("stage.place", stage)), x1 + 8, 12, c.w - x1 - 10, 24, 18,
                                    Align::Left, 0.4f, 1), tint);
        s.Put(cell, 0, c);
    }
    Word(ctx, s, Cell::LockedLabel, 0, ctx.T("menu.locked"), 26, tint, Align::Left, 0.6f, 4);
    Word(ctx, s, Cell::BackLabel, 0, ctx.T("menu.back"), 26, tint, Align::Left, 0.6f, 3);
    Word(ctx, s, Cell::DemoLabel, 0, ctx.T("menu.demo"), 28, tint, Align::Left, 0.6f, 4);
    // DemoNumbers cells 0 and 1 read menu.demo.1 and menu.demo.2; the bare menu.demo entry is the
    // label above.
    for (int j = 0; j < 2; ++j) Word(ctx, s, Cell::DemoNumbers, j, ctx.T(Key("menu.demo", j + 1)), 28, tint, Align::Left, 0.6f, 4);
    Word(ctx, s, Cell::KeyConfigLabel, 0, ctx.T("menu.keyconfig"), 28, tint, Align::Left, 0.6f, 4);
    Word(ctx, s, Cell::StartLabel, 0, ctx.T("menu.start"), 28, tint, Align::Left, 0.6f, 4);
    // The spell practice header's word, lit like the title's chosen menu item.
    Word(ctx, s, Cell::SpellLabel, 0, ctx.T("menu.spell"), 24, lit, Align::Left, 0.6f, 3);

    // Result and records.
    for (int i = 0; i < 4; ++i) Word(ctx, s, Cell::ResultLabels, i, ctx.T(Key("result.label", i)), 24, plain, Align::Left, 0.6f, 2);
    for (int c = 0; c < 3; ++c) Word(ctx, s, Cell::ResultCharNames, c, ctx.T(Key("char.name", c)), 24, plain, Align::Left, 0.6f, 2);
    for (int st = 0; st < 2; ++st) Word(ctx, s, Cell::ResultStages, st, ctx.T(Key("stage.name", st)), 24, plain, Align::Left, 0.6f, 2);
    Word(ctx, s, Cell::ResultAllClear, 0, ctx.T("result.allclear"), 24, gold, Align::Left, 0.6f, 2);
    // Rank texts are rank.1 to rank.10, right-aligned; the first three ranks are gold and the rest
    // plain.
    for (int r = 0; r < 10; ++r) Word(ctx, s, Cell::Ranks, r, ctx.T(Key("rank", r + 1)), 24, r < 3 ? gold : plain, Align::Right, 0.6f, 3);

    // Dialogue window: a dark navy panel with a light rim, soft at the edges.
    {
        Canvas c = s.Blank(Cell::DialogueWindow);
        Rgba navy = ctx.C("dialogue.panel"), rim = ctx.C("dialogue.rim");
        Path body;
        body.RoundRect(4, 4, 392, 92, 14);
        // Blurring the filled mask softens the panel's outline before it is coloured.
        Mask m = Blur(FillPath(body, c.w, c.h), 1.5f);
        c.Paint(m, [&](float x, float y) {
            // Brightness runs from 1.0 at y = 0 down to 0.85 at y = 100.
            float shade = 0.85f + 0.15f * (1 - y / 100);
            float side = gfx::SmoothStep(0, 40, x) * gfx::SmoothStep(400, 360, x);
            Rgba k = gfx::Scale(navy, shade);
            // Alpha is 0.75 of the panel colour's alpha where side is 0, rising to the full alpha
            // where side is 1, so the left and right ends are more see-through.
            k.a = navy.a * (0.75f + 0.25f * side);
            return k;
        });
        Path rimPath;
        rimPath.RoundRect(7, 7, 386, 86, 11);
        c.Paint(Blur(StrokePath(rimPath, c.w, c.h, 1.4f), 0.6f), rim);
        s.Put(Cell::DialogueWindow, 0, c);
    }
    // Nine plates; the last two both use the plate.spare colour.
    static const char* plateColours[9] = {"char.bravika", "char.peldrin", "char.quorra", "char.fenwyl", "char.vessane",
                                          "char.sprelle", "char.guardian", "plate.spare", "plate.spare"};
    for (int p = 0; p < 9; ++p) {
        Canvas c = s.Blank(Cell::NamePlates, p);
        Rgba col = ctx.C(plateColours[p]);
        // The plate's top is the colour darkened 0.45 and its foot darkened 0.75, both at 92%
        // alpha, with the rim lightened 0.55 at 95% alpha.
        Plate(c, 3, 6, 114, 28, 6, gfx::WithAlpha(gfx::Darken(col, 0.45f), 0.92f), gfx::WithAlpha(gfx::Darken(col, 0.75f), 0.92f),
              gfx::WithAlpha(gfx::Lighten(col, 0.55f), 0.95f));
        DrawLetters(c, gfx::FitText(ctx.font, ctx.T(Key("plate", p)), 8, 6, 104, 28, 20, Align::Centre, 0.5f, 2), plain);
        s.Put(Cell::NamePlates, p, c);
    }
    for (int v = 0; v < 2; ++v) Word(ctx, s, Cell::IntroNames, v, ctx.T(Key("intro.name", v)), 24, gold, Align::Left, 0.6f, 2);
    Word(ctx, s, Cell::VessaneEpithet, 0, ctx.T("intro.epithet.0"), 30, plain, Align::Left, 0.7f, 3);
    {
        // Sprelle's epithet is one 360 x 60 banner cut in two halves.
        Canvas whole(360, 60);
        // The banner is drawn once at full width, so letters that cross the cut line are split
        // cleanly between the two cells.
        DrawLetters(whole, gfx::FitText(ctx.font, ctx.T("intro.epithet.1"), 0, 0, 360, 60, 30, Align::Left, 0.7f, 3), plain);
        for (int half = 0; half < 2; ++half) {
            Canvas c = s.Blank(Cell::SprelleEpithetHalves, half);
            // Half 1 draws the banner shifted 180 px left, so the banner's right half lands at the
            // cell's origin.
            c.Draw(whole, -180 * half, 0);
            s.Put(Cell::SprelleEpithetHalves, half, c);
        }
    }
}

// ---- img\number_c.png -------------------------------------------------------------------

void PaintNumberC(const Context& ctx, Sheet& s) {
    LetterStyle big;
    big.top = ctx.C("chain.top");
    big.bottom = ctx.C("chain.low");
    big.edge = ctx.C("text.edge");
    big.edgeWidth = 2.5f;
    big.glow = ctx.C("chain.glow");
    big.glowRadius = 4;
    // Cell d shows digit d. A 5 px pad, heavy bold and the widest glow on this sheet set these
    // digits apart from those in chars.png.
    for (int d = 0; d < 10; ++d) Word(ctx, s, Cell::BigDigits, d, std::to_string(d), 80, big, Align::Centre, 2.4f, 5);
    Word(ctx, s, Cell::ChainLabel, 0, ctx.T("chain.label"), 44, big, Align::Centre, 1.2f, 6);
}

// ---- img\report_string.bmp: vertical labels, light on nothing (drawn subtractively) --------

void PaintReportString(const Context& ctx, Sheet& s) {
    LetterStyle sub = Subtractive(ctx);
    // Each report label fills a single cell at index 0, laid out top to bottom with fixed font
    // settings and the subtractive style.
    auto vertical = [&](Cell cell, const std::string& text) {
        Canvas c = s.Blank(cell);
        Path p;
        ctx.font.AddVertical(p, text, 52, 30, 0, 1.6f, 60);
        DrawLetters(c, p, sub);
        s.Put(cell, 0, c);
    };
    vertical(Cell::ReportTitle, ctx.T("report.title"));
    vertical(Cell::ReportPlace1, ctx.T("report.place1"));
    vertical(Cell::ReportCrossed, ctx.T("report.crossed"));
    vertical(Cell::ReportForestCrossed, ctx.T("report.forest"));
    vertical(Cell::ReportDeaths, ctx.T("report.deaths"));
    vertical(Cell::ReportBombs, ctx.T("report.bombs"));
    vertical(Cell::ReportItems, ctx.T("report.items"));
    vertical(Cell::ReportAbsorbed, ctx.T("report.absorbed"));
    vertical(Cell::ReportGrazes, ctx.T("report.grazes"));
    vertical(Cell::ReportPower, ctx.T("report.power"));
    Canvas o = s.Blank(Cell::ReportOrnament);
    Path diamond;
    // Both diamonds are centred at (30, 30); taking the inner one out of the outer leaves a
    // diamond ring, painted flat white.
    diamond.Polygon({30, 8, 52, 30, 30, 52, 8, 30});
    Path hole;
    hole.Polygon({30, 20, 40, 30, 30, 40, 20, 30});
    Mask m = FillPath(diamond, 60, 60);
    m.Subtract(FillPath(hole, 60, 60));
    o.Paint(m, ctx.C("text.white"));
    s.Put(Cell::ReportOrnament, 0, o);
}

// ---- img\spell_result.png -------------------------------------------------------------------

void PaintSpellResult(const Context& ctx, Sheet& s) {
    LetterStyle cap;
    cap.top = ctx.C("banner.top");
    cap.bottom = ctx.C("banner.low");
    cap.edge = ctx.C("text.edge");
    cap.edgeWidth = 3;
    cap.glow = ctx.C("banner.glow");
    cap.glowRadius = 6;
    // Caption k reads spell.caption.k, so this order must match the text entries.
    const Cell captions[5] = {Cell::CaptionCaptured, Cell::CaptionCleared, Cell::CaptionTimeOut, Cell::CaptionBroken,
                              Cell::CaptionHoming};
    for (int k = 0; k < 5; ++k) {
        Canvas c = s.Blank(captions[k]);
        // Each caption is fitted vertically into a 160 x 320 box.
        DrawLetters(c, gfx::FitVertical(ctx.font, ctx.T(Key("spell.caption", k)), 0, 0, 160, 320, 76, 3.0f, 10), cap);
        s.Put(captions[k], 0, c);
    }
    struct Tiles {
        Cell cell;
        const char* key;
    };
    const Tiles tiles[4] = {{Cell::TilesWellDone, "spell.tiles.welldone"},
                            {Cell::TilesBreakThrough, "spell.tiles.break"},
                            {Cell::TilesFinished, "spell.tiles.finished"},
                            {Cell::TilesDestroyed, "spell.tiles.destroyed"}};
    LetterStyle tile = cap;
    tile.edgeWidth = 5;
    tile.glowRadius = 8;
    for (const Tiles& t : tiles) {
        std::vector<std::string> chars = SplitChars(ctx.T(t.key));
        // Each tile text must split into exactly two characters, one per cell index; any other
        // count stops the sheet with MissingEntry naming the entry.
        if (chars.size() != 2) throw gfx::MissingEntry(ctx.texts.Where(t.key) + ": needs two characters");
        for (int i = 0; i < 2; ++i) {
            Canvas c = s.Blank(t.cell, i);
            // Each character is fitted alone into a 200 x 200 box with heavy bold and a 14 px pad.
            DrawLetters(c, gfx::FitText(ctx.font, chars[i], 0, 0, 200, 200, 170, Align::Centre, 5.0f, 14), tile);
            s.Put(t.cell, i, c);
        }
    }
}

// ---- img\stage_titlecall.png, img\stage_titlecall2.png -------------------------------------

void PaintStageTitleCall(const Context& ctx, Sheet& s) {
    LetterStyle brush = Plain(ctx, 3.0f);
    brush.glow = ctx.C("titlecall.glow");
    brush.glowRadius = 5;
    // Six large title calls come from titlecall.big.0 to titlecall.big.5, each in its own cell.
    for (int n = 0; n < 6; ++n)
        Word(ctx, s, Cell::TitleCallBig, n, ctx.T(Key("titlecall.big", n)), 88, brush, Align::Centre, 3.5f, 6);
}

void PaintStageTitleCall2(const Context& ctx, Sheet& s) {
    LetterStyle line = Plain(ctx, 2.0f);
    for (int v = 0; v < 5; ++v) {
        std::vector<std::string> chars = SplitChars(ctx.T(Key("titlecall.line", v)));
        // Each line must split into exactly ten characters, or the sheet stops with MissingEntry.
        if (chars.size() != 10) throw gfx::MissingEntry(ctx.texts.Where(Key("titlecall.line", v)) + ": needs ten characters");
        for (int n = 0; n < 10; ++n) {
            const std::string& ch = chars[n];
            // Cells are numbered row by row: line v, character n goes to 10 * v + n, e.g. v = 2, n
            // = 3 is cell 23, and five lines fill cells 0 to 49.
            Word(ctx, s, Cell::TitleCallSmall, 10 * v + n, ch, 52, line, Align::Centre, 1.6f, 3);
        }
    }
    // Title pictures: the stage name large over a painted motif.
    for (int st = 0; st < 3; ++st) {
        Canvas c = s.Blank(Cell::StageTitlePictures, st);
        Rgba motif = ctx.C(Key("titlecall.motif", st));
        // a brush swash: a wide soft band with ragged ends
        c.Shade([&](float x, float y) {
            // band is a bell curve around a centre line that wanders as y = 100 + 18 sin(0.02 x +
            // st); 42 px off that line it drops to e^-1, about 0.37. st shifts the wave's phase
            // for each stage.
            float band = std::exp(-std::pow((y - 100 - 18 * std::sin(x * 0.02f + st)) / 42, 2.0f));
            // ends fades the swash in over x 0 to 40 and out over x 190 to 240.
            float ends = gfx::SmoothStep(0, 40, x) * gfx::SmoothStep(240, 190, x);
            float grain = 0.75f + 0.25f * Fbm(x * 0.08f, y * 0.5f, 91 + st, 3);
            // The swash's alpha never exceeds 0.85 of the product of band, ends and grain.
            return gfx::WithAlpha(motif, band * ends * grain * 0.85f);
        });
        AddGlow(c, 60, 70, 40, gfx::WithAlpha(gfx::Lighten(motif, 0.6f), 0.5f));
        // The swash and its light fade out before the cell's edges (the picture sweeps
        // in strip by strip; no strip should end in a hard line).
        FadeEdges(c, 10);
        LetterStyle big = Plain(ctx, 2.5f);
        big.glow = ctx.C("titlecall.glow");
        big.glowRadius = 5;
        DrawLetters(c, gfx::FitText(ctx.font, ctx.T(Key("titlecall.picture", st)), 10, 20, 220, 90, 80, Align::Centre, 2.5f, 4), big);
        // The subtitle box starts at y = 118, below the 20 to 110 box of the large name, so the
        // two lines do not overlap.
        DrawLetters(c, gfx::FitText(ctx.font, ctx.T(Key("titlecall.picture.sub", st)), 20, 118, 200, 40, 26, Align::Centre, 0.8f, 2), Plain(ctx, 1.5f));
        s.Put(Cell::StageTitlePictures, st, c);

        // One subtitle per stage, painted into its own cell alongside the picture and column.
        Word(ctx, s, Cell::StageSubtitles, st, ctx.T(Key("titlecall.subtitle", st)), 26, Plain(ctx), Align::Left, 0.6f, 4);

        Canvas col = s.Blank(Cell::StageColumns, st);
        LetterStyle ink = Plain(ctx, 2.0f);
        // Each column is fitted vertically into a 60 x 360 box.
        DrawLetters(col, gfx::FitVertical(ctx.font, ctx.T(Key("titlecall.column", st)), 0, 0, 60, 360, 50, 1.6f, 4), ink);
        s.Put(Cell::StageColumns, st, col);
    }
}

}  // namespace art
