/*
 * Checks that painted art fills the cells the game draws and stays off cell edges the manifest
 * does not allow. CheckPictureCells chooses the whole picture or each cell drawn from it.
 * CheckRect scans each rectangle for a visible texel, then EdgeFault reports which disallowed
 * outer sides the art reaches. Problems are appended to the caller's list rather than thrown, so
 * one run collects all of them.
 */
#include "tools/common/canvas_checks.h"

#include <algorithm>

namespace gfx {

namespace {

// With alpha, a texel shows when its alpha byte is nonzero. Without alpha, it shows when any
// colour byte is nonzero, so pure black counts as empty.
bool Shows(const Image8& img, int x, int y, bool hasAlpha) {
    const uint8_t* p = img.At(x, y);
    return hasAlpha ? p[3] != 0 : (p[0] | p[1] | p[2]) != 0;
}

// Cells that are meant to be empty: name code 0 and the blank key (code 80).
bool MeantEmpty(Cell c, int i) {
    return (c == Cell::Letters && i == 0) || (c == Cell::LetterKeys && i == 4);
}

// Joins the names of the set bits in order, bit k naming names[k]: bits 0 and 2 give "left, top".
std::string SideNames(uint8_t sides) {
    static const char* names[4] = {"left", "right", "top", "bottom"};
    std::string s;
    for (int k = 0; k < 4; ++k)
        if (sides & (1 << k)) s += (s.empty() ? "" : ", ") + std::string(names[k]);
    return s;
}

// The sides of the rectangle whose outermost texels show art.
uint8_t SidesTouched(const Image8& img, int x, int y, int w, int h, bool hasAlpha) {
    // Only the outermost columns and rows are read, so art one texel inside sets no bit.
    uint8_t sides = 0;
    for (int k = 0; k < h; ++k) {
        if (Shows(img, x, y + k, hasAlpha)) sides |= kEdgeLeft;
        if (Shows(img, x + w - 1, y + k, hasAlpha)) sides |= kEdgeRight;
    }
    for (int k = 0; k < w; ++k) {
        if (Shows(img, x + k, y, hasAlpha)) sides |= kEdgeTop;
        if (Shows(img, x + k, y + h - 1, hasAlpha)) sides |= kEdgeBottom;
    }
    return sides;
}

void CheckRect(const PictureInfo& pic, const std::string& what, const CellRectT& r, uint8_t allowed,
               bool mayBeEmpty, const Image8& img, std::vector<std::string>& errors) {
    bool any = false;
    for (int y = r.y; y < r.y + r.h && !any; ++y)
        for (int x = r.x; x < r.x + r.w && !any; ++x) any = Shows(img, x, y, pic.alpha);
    // A blank rectangle gets no edge check, and mayBeEmpty alone decides whether it is an error.
    if (!any) {
        if (!mayBeEmpty) errors.push_back(std::string(pic.path) + ": " + what + " is blank");
        return;
    }
    std::string fault = EdgeFault(img, r, allowed, pic.alpha);
    if (!fault.empty())
        errors.push_back(std::string(pic.path) + ": " + what + " " + fault +
                         ": keep a transparent border, or mark the cell in the manifest as meant to reach it");
}

}  // namespace

std::string EdgeFault(const Image8& img, const CellRectT& r, uint8_t allowed, bool hasAlpha) {
    // Allowed sides are masked out first, so art touching only allowed edges yields an empty
    // string.
    uint8_t touched = SidesTouched(img, r.x, r.y, r.w, r.h, hasAlpha) & ~allowed;
    if (!touched) return "";
    // How solid the art is where it meets the edges (the most opaque texel there).
    int most = 0;
    // An opaque picture has no alpha to report, so every touched side reports 255.
    auto look = [&](int x, int y) { most = std::max<int>(most, hasAlpha ? img.At(x, y)[3] : 255); };
    for (int k = 0; k < r.h; ++k) {
        if (touched & kEdgeLeft) look(r.x, r.y + k);
        if (touched & kEdgeRight) look(r.x + r.w - 1, r.y + k);
    }
    for (int k = 0; k < r.w; ++k) {
        if (touched & kEdgeTop) look(r.x + k, r.y);
        if (touched & kEdgeBottom) look(r.x + k, r.y + r.h - 1);
    }
    return "reaches its " + SideNames(touched) + " edge (alpha up to " + std::to_string(most) + ")";
}

void CheckPictureCells(Pic p, const Image8& img, std::vector<std::string>& errors) {
    const PictureInfo& pic = PictureOf(p);
    // A picture loaded whole is one rectangle over the image with picture-level edges, and it may
    // never be blank.
    if (pic.load == PicLoad::Whole) {
        CheckRect(pic, "the picture", {0, 0, img.w, img.h}, PictureEdges(p), false, img, errors);
        return;
    }
    for (int g = 0; g < kCellGroupCount; ++g) {
        Cell c = static_cast<Cell>(g);
        if (CellPic(c) != p) continue;
        // Unused groups and meant-empty cells may be blank, but any art they show must still keep
        // off disallowed edges.
        bool unused = CellInfo(c).status == CellStatus::Unused;
        for (int i = 0; i < CellCount(c); ++i)
            CheckRect(pic, std::string("cell ") + CellInfo(c).name + "[" + std::to_string(i) + "]", CellRect(c, i),
                      CellEdges(c), unused || MeantEmpty(c, i), img, errors);
    }
}

}  // namespace gfx
