// The picture painter: shared context for the painters of each picture file.
// Every painter draws one whole file into a Sheet, cell by cell, using the
// manifest's rectangles (framework/cells.h), the palette and the lettering of
// content/art/, and the interface font.
#pragma once

#include <string>

#include "framework/cells.h"
#include "tools/common/canvas.h"
#include "tools/common/canvas_palette.h"
#include "tools/common/font.h"

namespace art {

using gfx::Align;
using gfx::Blend;
using gfx::Canvas;
using gfx::Mask;
using gfx::Path;
using gfx::Rgba;
using gfx::Xform;

struct Context {
    const gfx::Palette& palette;
    const gfx::TextTable& texts;
    const gfx::Font& font;
    Rgba C(const std::string& name) const { return palette.Get(name); }
    const std::string& T(const std::string& key) const { return texts.Get(key); }
};

class Sheet {
public:
    explicit Sheet(Pic p) : pic(p), canvas(PictureOf(p).w, PictureOf(p).h) {}
    // An empty canvas the size of rectangle i of the cell.
    Canvas Blank(Cell c, int i = 0) const;
    // Copies a painted cell canvas into rectangle i of the cell (it must be of this picture).
    void Put(Cell c, int i, const Canvas& cell);

    Pic pic;
    Canvas canvas;
};

using Painter = void (*)(const Context&, Sheet&);
// The painter of a picture; null for pictures left blank (no code draws them).
Painter PainterFor(Pic p);

}  // namespace art
