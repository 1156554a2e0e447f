// Text for the SDL/GL backend: faces found through fontconfig, opened with
// FreeType and scaled so a line's cell is exactly the font size, glyphs rendered
// once into 8-bit coverage bitmaps, and line layout and width measuring of
// CP932 strings. No GL here: the renderer packs the bitmaps into its atlas.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// One rendered glyph. The bitmap's top-left pixel goes to
// (penX + left, lineY + cellTop); penX then moves on by advance.
struct Glyph {
    uint32_t id = 0;          // unique in the process: a key for the atlas
    char32_t codePoint = 0;
    int width = 0, height = 0;   // bitmap size in pixels (0 x 0 for blanks)
    int left = 0;                // pen x to the bitmap's first column
    int top = 0;                 // baseline up to the bitmap's first row (FreeType's bitmap_top)
    int cellTop = 0;             // line top down to the bitmap's first row (= ascender - top)
    int advance = 0;             // whole pixels
    std::vector<uint8_t> coverage;   // width * height, row by row, 0..255
    // Edged fonts only: the outline's coverage, same size and place as coverage
    // (the glyph is padded by the edge width on every side). Empty otherwise.
    std::vector<uint8_t> edge;
};

// A glyph placed on a line: its x relative to the line's start.
struct PlacedGlyph {
    const Glyph* glyph;
    int penX;
};

struct FtLibrary;  // the FreeType library (internal)
struct FT_SizeRec_;  // a FreeType size of a face (internal)
struct FontFace;   // an opened FreeType face (internal)

// A font object: one face at one size. Not thread-safe; the game thread owns it.
class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int Size() const { return size_; }            // cell height in pixels
    int Ascender() const { return ascender_; }    // line top to baseline
    int Descender() const { return size_ - ascender_; }
    bool Antialiased() const { return antialias_; }
    int EdgeWidth() const { return edge_; }       // 0 = no outline
    const std::string& FamilyName() const;        // the face actually used (UTF-8)
    const std::string& FilePath() const;

    // The glyph of a Unicode code point, rendered on first use and cached. A code
    // point the face lacks gives the face's missing-glyph box. The reference
    // stays valid for the font's life.
    const Glyph& GetGlyph(char32_t codePoint);

    // Lays out the first byteLength bytes of a CP932 line (byteLength < 0: up to
    // the terminator). A double-byte character cut by the length counts nothing;
    // control characters draw nothing and take no room. Returns the width: where
    // the next glyph would start.
    int Layout(const char* sjis, int byteLength, std::vector<PlacedGlyph>& out);

    // The width of the first byteLength bytes, the same as Layout's.
    int Measure(const char* sjis, int byteLength);

private:
    friend class FontSystem;
    Font() = default;

    // The face, shared by the fonts opened with the same name; each has a
    // size of its own in it, made the face's active one before a glyph loads.
    std::shared_ptr<FontFace> face_;
    FT_SizeRec_* ftSize_ = nullptr;
    int size_ = 0;
    int ascender_ = 0;
    bool antialias_ = true;
    int edge_ = 0;
    int embolden_ = 0;   // 26.6 outline strength, 0 = default weight
    std::unordered_map<char32_t, Glyph> cache_;
};

// The font service: one FreeType library, the fontconfig look-ups.
class FontSystem {
public:
    FontSystem();
    ~FontSystem();
    FontSystem(const FontSystem&) = delete;
    FontSystem& operator=(const FontSystem&) = delete;

    bool Ready() const { return library_ != nullptr; }

    // Number of installed font families whose name equals the given one (CP932
    // bytes), letters compared case-insensitively. Needs no window; usable
    // without a FontSystem object.
    static int FindFamily(const char* sjisFace);

    // Opens a font: the named face, else IPAex Mincho, else any face fontconfig
    // offers for Japanese, else its best match for anything. size is the cell
    // height in pixels (ascender + descender = size). thickness: -1 or 0..6 the
    // default weight, 7..9 bolder. type: 0 plain, 1 edged, 2 antialiased,
    // 3 antialiased and edged. edgeWidth: the outline width of edged types
    // (<= 0 means 1). Null only when FreeType can open no face at all.
    std::unique_ptr<Font> CreateFont(const char* sjisFace, int size, int thickness, int type,
                                     int edgeWidth);

private:
    std::shared_ptr<FtLibrary> library_;   // fonts keep it alive too
    // The face each asked name led to, while a font still uses it: the next
    // font of that name (another size) reads no face file again.
    std::map<std::string, std::weak_ptr<FontFace>> faces_;
};

// Decodes the first byteLength bytes of a CP932 string (byteLength < 0: up to
// the terminator) into the code points a line draws: a trailing cut double-byte
// character is dropped, invalid bytes become U+FFFD, control characters stay in
// (callers skip them).
std::u32string DecodeCp932Line(const char* sjis, int byteLength);
