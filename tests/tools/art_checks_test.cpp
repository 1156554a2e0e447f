// The painter's checks on a finished picture: art that reaches an edge of its
// cell the manifest does not mark, and a blank cell the game draws, stop the
// build with a message naming the file and the cell.
#include "tools/common/canvas_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gfx::Image8;

// A w x h picture with a block of art from (x0, y0) to (x1, y1), exclusive.
Image8 Block(int w, int h, int x0, int y0, int x1, int y1, uint8_t alpha = 255, uint8_t grey = 200) {
    Image8 img(w, h);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint8_t* p = img.At(x, y);
            p[0] = p[1] = p[2] = grey;
            p[3] = alpha;
        }
    return img;
}

bool Mentions(const std::vector<std::string>& errors, const std::string& text) {
    for (const std::string& e : errors)
        if (e.find(text) != std::string::npos) return true;
    return false;
}

TEST(ArtChecks, ArtReachingAnEdgeNotAllowedIsFound) {
    const CellRectT cell{0, 0, 40, 40};
    struct Case {
        const char* what;
        Image8 img;
        uint8_t allowed;
        bool hasAlpha;
        const char* fault;  // empty: clean
    } cases[] = {
        {"clear of every edge", Block(40, 40, 1, 1, 39, 39), 0, true, ""},
        {"cut at the right", Block(40, 40, 10, 10, 40, 30), 0, true, "reaches its right edge (alpha up to 255)"},
        {"a glow's last trace at the top", Block(40, 40, 10, 0, 30, 20, 1), 0, true,
         "reaches its top edge (alpha up to 1)"},
        {"a beam running on, as marked", Block(40, 40, 15, 0, 25, 40), kEdgeAlong, true, ""},
        {"a beam too wide for its mark", Block(40, 40, 0, 0, 25, 40), kEdgeAlong, true, "reaches its left edge"},
        {"a fill, as marked", Block(40, 40, 0, 0, 40, 40), kEdgeAll, true, ""},
        {"an opaque picture, black at its border", Block(40, 40, 0, 0, 40, 40, 255, 0), 0, false, ""},
        {"an opaque picture, art at its border", Block(40, 40, 0, 5, 20, 20), 0, false, "reaches its left edge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string fault = gfx::EdgeFault(c.img, cell, c.allowed, c.hasAlpha);
        if (*c.fault == 0) EXPECT_EQ(fault, "");
        else EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
    // A cell inside a sheet is judged by its own edges, not the sheet's.
    EXPECT_EQ(gfx::EdgeFault(Block(100, 100, 30, 30, 50, 50), {20, 20, 40, 40}, 0, true), "");
    EXPECT_NE(gfx::EdgeFault(Block(100, 100, 30, 30, 60, 50), {20, 20, 40, 40}, 0, true), "");
}

TEST(ArtChecks, PicturesAreJudgedByTheirManifestMarks) {
    // The banner glare is drawn whole and stretched: a streak cut by its ends is a fault.
    std::vector<std::string> errors;
    gfx::CheckPictureCells(Pic::Glare, Block(256, 64, 0, 28, 256, 36), errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("img\\glare.png: the picture reaches its left, right edge", 0), 0u) << errors[0];
    errors.clear();
    gfx::CheckPictureCells(Pic::Glare, Block(256, 64, 20, 28, 236, 36), errors);
    EXPECT_TRUE(errors.empty());
    gfx::CheckPictureCells(Pic::Glare, Image8(256, 64), errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("is blank"), std::string::npos);
    // The ripple lattice tiles: the manifest lets it fill its picture.
    errors.clear();
    gfx::CheckPictureCells(Pic::Sippou, Block(256, 256, 0, 0, 256, 256), errors);
    EXPECT_TRUE(errors.empty());

    // A sheet cut into cells: a fireball whose tail runs into its cell's top is named.
    CellRectT r = CellRect(Cell::Fireball, 1);
    errors.clear();
    gfx::CheckPictureCells(Pic::EshotFire, Block(256, 128, r.x + 12, r.y, r.x + 28, r.y + 36), errors);
    EXPECT_TRUE(Mentions(errors, "img\\eshot_fire.png: cell Fireball[1] reaches its top edge")) << errors.size();
    EXPECT_TRUE(Mentions(errors, "cell Fireball[0] is blank"));
    EXPECT_FALSE(Mentions(errors, "FireballSpare"));  // cut but drawn by nothing: may stay blank
}

}  // namespace
