// Text: face look-up and fallback, cell-sized fonts, glyph bitmaps, and widths
// that agree with the layout. Needs the Japanese Mincho font package the set-up
// installs. (This file's string literals are stored in CP932, as the game's.)
#include "platform/sdlgl/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

class TextTest : public ::testing::Test {
protected:
    std::unique_ptr<Font> Open(const char* face, int size, int type = 2, int thickness = -1) {
        auto f = fonts.CreateFont(face, size, thickness, type, -1);
        EXPECT_TRUE(f) << face;
        return f;
    }
    static int Inked(const std::vector<uint8_t>& cov) {
        return static_cast<int>(std::count_if(cov.begin(), cov.end(), [](uint8_t c) { return c > 0; }));
    }
    static int Inked(const Glyph& g) { return Inked(g.coverage); }
    FontSystem fonts;
};

}  // namespace

TEST(FontFamilies, CountsExactNamesIgnoringCase) {
    const struct {
        const char* name;
        int count;
    } cases[] = {
        {"IPAexMincho", 1}, {"ipaexmincho", 1}, {"IPAex明朝", 1},
        {"IPAex", 0},       {"IPAexMincho2", 0}, {"No Such Face", 0}, {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FontSystem::FindFamily(c.name), c.count) << c.name;
    EXPECT_EQ(FontSystem::FindFamily(nullptr), 0);
}

TEST_F(TextTest, MissingFacesFallBackToAJapaneseFace) {
    ASSERT_TRUE(fonts.Ready());
    for (const char* face : {"ＭＳ ゴシック", "No Such Face", ""}) {
        auto f = Open(face, 24);
        ASSERT_TRUE(f);
        EXPECT_TRUE(FontSystem::FindFamily("IPAexMincho") == 0 || f->FamilyName() == "IPAexMincho" ||
                    f->FamilyName() == "IPAex明朝")
            << "got " << f->FamilyName();
        EXPECT_GT(Inked(f->GetGlyph(U'あ')), 20) << "the fallback draws kana";
    }
    EXPECT_FALSE(fonts.CreateFont("IPAexMincho", 0, -1, 2, -1));
}

TEST_F(TextTest, TheCellIsTheSizeAndGlyphsStayInIt) {
    for (int size : {14, 16, 18, 24, 32, 40}) {
        SCOPED_TRACE(size);
        auto f = Open("IPAexMincho", size);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->Size(), size);
        EXPECT_EQ(f->Ascender() + f->Descender(), size);
        EXPECT_GT(f->Ascender(), size / 2);
        // Japanese glyphs stay inside the cell (a pixel of rounding allowed).
        for (char32_t cp : {U'あ', U'漢', U'語', U'「', U'」', U'ー'}) {
            const Glyph& g = f->GetGlyph(cp);
            ASSERT_GT(g.width, 0);
            EXPECT_EQ(g.cellTop, f->Ascender() - g.top);
            EXPECT_GE(g.cellTop, -1) << static_cast<uint32_t>(cp);
            EXPECT_LE(g.cellTop + g.height, size + 1) << static_cast<uint32_t>(cp);
            EXPECT_EQ(g.coverage.size(), static_cast<size_t>(g.width) * g.height);
        }
        // Full-width kana advance about a cell, ASCII about half.
        EXPECT_NEAR(f->GetGlyph(U'あ').advance, size, 1);
        EXPECT_LT(f->GetGlyph(U'A').advance, size);
    }
}

TEST_F(TextTest, AJapaneseLineRendersAndMeasuresAsItLaysOut) {
    auto f = Open("IPAexMincho", 24);
    ASSERT_TRUE(f);
    const char* line = "霊夢は弾幕を避けた。Score 1,234";
    std::vector<PlacedGlyph> placed;
    const int width = f->Layout(line, -1, placed);
    ASSERT_EQ(placed.size(), 21u);
    int pen = 0;
    for (const PlacedGlyph& p : placed) {
        EXPECT_EQ(p.penX, pen);
        pen += p.glyph->advance;
        if (p.glyph->codePoint != U' ') {
            EXPECT_GT(Inked(*p.glyph), 0) << static_cast<uint32_t>(p.glyph->codePoint);
        }
    }
    EXPECT_EQ(width, pen);
    EXPECT_EQ(f->Measure(line, static_cast<int>(std::strlen(line))), width);
    EXPECT_EQ(placed[0].glyph->codePoint, U'霊');

    // Cut lengths: a split double-byte character counts nothing.
    const int first = f->GetGlyph(U'霊').advance;
    EXPECT_EQ(f->Measure(line, 0), 0);
    EXPECT_EQ(f->Measure(line, 1), 0);
    EXPECT_EQ(f->Measure(line, 2), first);
    EXPECT_EQ(f->Measure(line, 3), first);
    EXPECT_EQ(f->Measure(line, 1000), width) << "stops at the terminator";
    // Control bytes take no room.
    EXPECT_EQ(f->Measure("A\tB\r\n", -1), f->Measure("AB", -1));
}

TEST_F(TextTest, GlyphsAreRenderedOnceAndKeepTheirPlace) {
    auto f = Open("IPAexMincho", 18);
    ASSERT_TRUE(f);
    const Glyph* a = &f->GetGlyph(U'弾');
    const uint32_t id = a->id;
    for (char32_t cp = 0x4E00; cp < 0x4E00 + 300; ++cp) f->GetGlyph(cp);   // grow the cache
    EXPECT_EQ(&f->GetGlyph(U'弾'), a);
    EXPECT_EQ(a->id, id);
    auto g = Open("IPAexMincho", 18);
    EXPECT_NE(g->GetGlyph(U'弾').id, id) << "ids are unique across fonts, for the atlas";
}

TEST_F(TextTest, TypesPlainEdgedAndBold) {
    auto plain = Open("IPAexMincho", 24, 0);
    auto smooth = Open("IPAexMincho", 24, 2);
    auto edged = Open("IPAexMincho", 24, 3);
    auto bold = Open("IPAexMincho", 24, 2, 9);
    ASSERT_TRUE(plain && smooth && edged && bold);

    const Glyph& p = plain->GetGlyph(U'永');
    EXPECT_TRUE(std::all_of(p.coverage.begin(), p.coverage.end(), [](uint8_t c) { return c == 0 || c == 255; }));
    const Glyph& s = smooth->GetGlyph(U'永');
    EXPECT_TRUE(std::any_of(s.coverage.begin(), s.coverage.end(), [](uint8_t c) { return c > 0 && c < 255; }));
    EXPECT_TRUE(s.edge.empty());

    // The outline lies under the glyph, one pixel around it.
    const Glyph& e = edged->GetGlyph(U'永');
    EXPECT_EQ(edged->EdgeWidth(), 1);
    EXPECT_EQ(e.width, s.width + 2);
    EXPECT_EQ(e.left, s.left - 1);
    EXPECT_EQ(e.cellTop, s.cellTop - 1);
    ASSERT_EQ(e.edge.size(), e.coverage.size());
    for (size_t i = 0; i < e.edge.size(); ++i) ASSERT_GE(e.edge[i], e.coverage[i]);
    EXPECT_GT(Inked(e.edge), Inked(e));

    EXPECT_GT(Inked(bold->GetGlyph(U'永')), Inked(s));
}

// Fonts opened with one name share its face, each at a size of its own: the
// glyphs of each, asked for in turn, are those of the same font opened alone.
TEST_F(TextTest, FontsOfOneFaceKeepTheirOwnSizes) {
    const int sizes[] = {24, 14, 40};
    std::vector<std::unique_ptr<Font>> shared, alone;
    std::vector<std::unique_ptr<FontSystem>> systems;
    for (int size : sizes) {
        shared.push_back(Open("IPAexMincho", size));
        systems.push_back(std::make_unique<FontSystem>());
        alone.push_back(systems.back()->CreateFont("IPAexMincho", size, -1, 2, -1));
        ASSERT_TRUE(shared.back() && alone.back());
    }
    for (char32_t cp : {U'A', U'\u6C38', U'\u3042'})
        for (size_t i = 0; i < shared.size(); ++i) {
            SCOPED_TRACE(sizes[i]);
            const Glyph& a = shared[i]->GetGlyph(cp);
            const Glyph& b = alone[i]->GetGlyph(cp);
            EXPECT_EQ(a.advance, b.advance);
            EXPECT_EQ(a.width, b.width);
            EXPECT_EQ(a.cellTop, b.cellTop);
            EXPECT_EQ(a.coverage, b.coverage);
        }
}

TEST(Cp932Lines, DecodeToTheCodePointsALineDraws) {
    const struct {
        const char* bytes;
        int length;
        std::u32string want;
    } cases[] = {
        {"ABC", -1, U"ABC"},
        {"ABC", 2, U"AB"},
        {"\x82\xa0\x82", -1, U"あ"},            // cut at the end of the string
        {"\x82\xa0\x82\xa2", 3, U"あ"},         // cut by the length
        {"\x81\x60", -1, U"～"},                // the wave dash as Windows has it
        {"\x87\x40", -1, U"①"},                 // NEC extension
        {"\xb1\xdd", -1, U"ｱﾝ"},                // half-width kana are single bytes
        {"\x80Z", -1, U"\uFFFDZ"},              // not a character
        {"a\nb", -1, U"a\nb"},                  // control characters stay for the caller
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeCp932Line(c.bytes, c.length), c.want) << c.bytes;
    EXPECT_TRUE(DecodeCp932Line(nullptr, 5).empty());
}
