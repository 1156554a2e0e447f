/*
 * Checks the cell manifest from framework/cells.h without reading any picture. Each cell rectangle
 * must fit inside its picture. Rectangles on one picture may overlap only where kIntendedOverlaps
 * lists their pair, and each listed pair must really overlap. Picture paths, extensions and load
 * modes are checked against the groups cut from them. Hand-worked rectangles spot-check CellRect's
 * layout of several families, and the flat indices and title logo placements must each cover
 * everything.
 */
#include "framework/cells.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Rectangles are half-open: when one ends where the next begins (a.x + a.w == b.x) they do not
// overlap, so neighbours in a grid pass. A rectangle of zero width or height never overlaps
// anything.
bool Overlap(const CellRectT& a, const CellRectT& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The order of a pair in the list does not matter.
bool Intended(Cell a, Cell b) {
    for (const CellOverlap& o : kIntendedOverlaps)
        if ((o.a == a && o.b == b) || (o.a == b && o.b == a)) return true;
    return false;
}

// v & (v - 1) clears the lowest set bit, so it is zero only when one bit is set: 64 & 63 is 0, but
// 96 & 95 is 64. The v > 0 test rejects zero and negatives.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

std::string Describe(Cell c, int i) {
    CellRectT r = CellRect(c, i);
    return std::string(CellInfo(c).name) + "[" + std::to_string(i) + "] (" + std::to_string(r.x) +
           ", " + std::to_string(r.y) + ") " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

TEST(CellManifest, EveryCellLiesInsideItsSheet) {
    for (int g = 0; g < kCellGroupCount; ++g) {
        // Groups are walked by casting 0..kCellGroupCount-1 to Cell, so this loop reaches only the
        // enum values in that range.
        Cell c = static_cast<Cell>(g);
        const CellGroupInfo& info = CellInfo(c);
        ASSERT_GT(info.count, 0) << info.name;
        ASSERT_GT(info.run, 0) << info.name;
        ASSERT_GT(info.w, 0) << info.name;
        ASSERT_GT(info.h, 0) << info.name;
        const PictureInfo& pic = PictureOf(info.pic);
        // A group may cut only from a picture that is not loaded whole.
        EXPECT_NE(pic.load, PicLoad::Whole) << info.name << " cuts a picture that is drawn whole";
        for (int i = 0; i < info.count; ++i) {
            CellRectT r = CellRect(c, i);
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= pic.w && r.y + r.h <= pic.h)
                << Describe(c, i) << " leaves " << pic.path << " (" << pic.w << "x" << pic.h << ")";
        }
    }
}

TEST(CellManifest, NoTwoCellsOverlapUnlessListed) {
    struct Placed {
        Cell cell;
        int index;
        CellRectT rect;
    };
    // Rectangles are first sorted by picture, and then each unordered pair on one picture is
    // tested once. Two overlapping rectangles of the same group always fail, because the check
    // demands different groups.
    std::vector<std::vector<Placed>> byPic(kPictureCount);
    for (int g = 0; g < kCellGroupCount; ++g) {
        Cell c = static_cast<Cell>(g);
        for (int i = 0; i < CellCount(c); ++i)
            byPic[static_cast<int>(CellPic(c))].push_back({c, i, CellRect(c, i)});
    }
    for (const auto& cells : byPic)
        for (size_t a = 0; a < cells.size(); ++a)
            for (size_t b = a + 1; b < cells.size(); ++b) {
                const Placed& p = cells[a];
                const Placed& q = cells[b];
                if (!Overlap(p.rect, q.rect)) continue;
                EXPECT_TRUE(p.cell != q.cell && Intended(p.cell, q.cell))
                    << Describe(p.cell, p.index) << " overlaps " << Describe(q.cell, q.index);
            }
}

TEST(CellManifest, EveryListedOverlapIsReal) {
    // A listed share that no longer overlaps means one of the groups moved.
    for (const CellOverlap& o : kIntendedOverlaps) {
        bool any = false;
        for (int i = 0; i < CellCount(o.a); ++i)
            for (int j = 0; j < CellCount(o.b); ++j) any = any || Overlap(CellRect(o.a, i), CellRect(o.b, j));
        EXPECT_TRUE(any) << CellInfo(o.a).name << " / " << CellInfo(o.b).name;
        // A listed pair must also share a picture, since overlap is only meaningful on one sheet.
        EXPECT_EQ(CellPic(o.a), CellPic(o.b));
    }
}

TEST(CellManifest, PicturesAreDistinctAndLoadableAsDeclared) {
    std::set<std::string> paths;
    std::vector<int> groupsOf(kPictureCount, 0);
    // How many groups cut from each picture, checked below against its load mode.
    for (int g = 0; g < kCellGroupCount; ++g) ++groupsOf[static_cast<int>(kCellGroups[g].pic)];
    for (int p = 0; p < kPictureCount; ++p) {
        const PictureInfo& pic = kPictures[p];
        EXPECT_TRUE(paths.insert(pic.path).second) << "twice: " << pic.path;
        std::string path = pic.path;
        // Takes what follows the last dot. With no dot, npos + 1 wraps to 0 and the whole path is
        // compared.
        std::string ext = path.substr(path.rfind('.') + 1);
        const char* expected = pic.format == PicFormat::Png ? "png" : pic.format == PicFormat::Jpeg ? "jpg" : "bmp";
        EXPECT_EQ(ext, expected) << pic.path;
        // JPEG is the one format declared without alpha.
        EXPECT_EQ(pic.alpha, pic.format != PicFormat::Jpeg) << pic.path;
        // Whole pictures carry no groups. Any other picture is a sheet with power-of-two sides and
        // at least one group, and the Sheet mode allows exactly one.
        if (pic.load == PicLoad::Whole) {
            EXPECT_EQ(groupsOf[p], 0) << pic.path;
        } else {
            EXPECT_TRUE(IsPowerOfTwo(pic.w) && IsPowerOfTwo(pic.h)) << pic.path << " is a sheet";
            EXPECT_GE(groupsOf[p], 1) << pic.path << " has no cells";
        }
        if (pic.load == PicLoad::Sheet) {
            EXPECT_EQ(groupsOf[p], 1) << pic.path << " loads as one grid";
        }
    }
}

TEST(CellManifest, FamiliesRunInTheStatedOrder) {
    struct Case {
        Cell cell;
        int index;
        CellRectT rect;
    };
    // Worked by hand. Digits40 index 9 in rows of four is row 2, column 1, which gives x 40 and y
    // 120 with 40x60 cells. Digits60 runs five down a column, so index 5 starts the next column at
    // x 220, y 0. Out-of-range indices 10 and -1 give an all-zero rectangle.
    const Case cases[] = {
        {Cell::Digits40, 9, {40, 120, 40, 60}},       // rows of four
        {Cell::Digits60, 4, {160, 200, 60, 50}},      // 0-4 down x 160
        {Cell::Digits60, 5, {220, 0, 60, 50}},        // 5-9 down x 220
        {Cell::Letters, 75, {280 + 20 * 9, 180, 20, 30}},
        {Cell::LetterKeys, 4, {440, 210, 40, 30}},
        {Cell::Ranks, 9, {460, 400, 60, 30}},         // "10th"
        {Cell::NamePlates, 8, {360, 740, 120, 40}},
        {Cell::Portraits, 6, {0, 180, 120, 180}},     // portrait 7
        {Cell::HitSparks, 4 * 9 + 3, {120, 640, 40, 40}},
        {Cell::ShipFrames, 9 * 2 + 3 * 1 + 2, {400, 160, 80, 80}},
        {Cell::Digits40, 10, {0, 0, 0, 0}},           // past the end
        {Cell::Digits40, -1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(CellRect(c.cell, c.index), c.rect) << Describe(c.cell, c.index);
}

TEST(CellManifest, FlatIndicesCoverEveryRectangleOnce) {
    // Each group's CellIndex must equal the sum of the counts of the groups before it. The final
    // sum must equal kCellRectCount, so the flat numbering has no gaps and no overlaps.
    int next = 0;
    for (int g = 0; g < kCellGroupCount; ++g) {
        Cell c = static_cast<Cell>(g);
        EXPECT_EQ(CellIndex(c), next) << CellInfo(c).name;
        next += CellCount(c);
    }
    EXPECT_EQ(next, kCellRectCount);
}

TEST(CellManifest, TitleLogoPlacementsDrawEveryPart) {
    std::set<int> parts;
    // Every placement names a part in 0..13, and together they must use all 14; a part may appear
    // more than once.
    for (const TitleLogoPlacement& p : kTitleLogoPlacements) {
        ASSERT_TRUE(p.part >= 0 && p.part < 14);
        parts.insert(p.part);
    }
    EXPECT_EQ(parts.size(), 14u);
}

}  // namespace
