// The image table: a handle for every picture file, every rectangle cut from
// the sheets (laid out by the cell manifest in cells.h), the five draw targets
// and the four brightness copies. Filled once at start-up by LoadImages.
#pragma once

#include <cstdint>

#include "framework/cells.h"

struct ImageTableT {
    // 0 = never filled (draws nothing), -1 = a failed load.
    int32_t pic[kPictureCount];
    int32_t cell[kCellRectCount];
    int32_t banner360;        // 360x60 with alpha, composed at load
    int32_t flashCopies[4];   // white silhouettes: two 200x200, two 160x320

    int32_t Of(Pic p) const { return pic[static_cast<int>(p)]; }
    // Rectangle i of a group; 0 (draws nothing) outside the group.
    int32_t At(Cell c, int i = 0) const {
        return (i >= 0 && i < CellCount(c)) ? cell[CellIndex(c, i)] : 0;
    }
    // A run of handles starting at a group, for the digit helpers: a digit group
    // is followed by its marks in the manifest, so the set reads on past it.
    const int32_t* Set(Cell c) const { return &cell[CellIndex(c)]; }
};

extern ImageTableT ImageTable;

void ResetImageTable();
// Loads and cuts every picture. A missing file leaves its entries -1 (their draws
// show nothing) and is logged; start-up goes on.
bool LoadImages();
// Draws the title logo from its fourteen parts; glow > 0 adds the additive halo.
void DrawTitleLogo(int32_t glow, int32_t x, int32_t y, float scale);
