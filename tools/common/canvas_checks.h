// Checks on painted pictures before they are written: every cell the game draws
// shows something, and keeps clear of its cell's edges unless the cell manifest
// marks those edges as meant to be reached (tiles, fills, bars, beams). Art that
// touches an unmarked edge ends in a hard line there, which shows as a square
// plate when the cell is drawn rotated, scaled or filtered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/cells.h"
#include "tools/common/image_writers.h"

namespace gfx {

// What is wrong with the rectangle's edges: empty when the art keeps clear of
// every side not in `allowed` (EdgeSide bits), else "reaches its left, top edge
// (alpha up to 51)". Art is a texel that is not transparent: alpha above 0, or
// in an opaque picture any colour but black.
std::string EdgeFault(const Image8& img, const CellRectT& r, uint8_t allowed, bool hasAlpha);

// Checks every cell of a picture (or a picture drawn whole, as one cell) against
// the manifest and adds a message naming the file and the cell to `errors` for a
// blank cell the game draws, or art reaching an edge the manifest does not mark.
void CheckPictureCells(Pic pic, const Image8& img, std::vector<std::string>& errors);

}  // namespace gfx
