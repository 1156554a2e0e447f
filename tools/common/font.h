// Lettering for the content builder: the interface font (found through
// fontconfig) turned into vector paths, so text is filled, outlined and glowed
// like any other shape. One Font per thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/canvas.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace gfx {

// Code points of a UTF-8 string; a malformed byte becomes U+FFFD.
std::vector<char32_t> DecodeUtf8(const std::string& s);

// The font file of a family through fontconfig; empty (and a message) when the
// match is not that family.
std::string FindFontFile(const std::string& family, std::string* error);

class Font {
public:
    Font() = default;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool Open(const std::string& file, std::string* error);
    bool IsOpen() const { return face_ != nullptr; }
    bool HasGlyph(char32_t c) const;

    // Adds the text's outline at em size `size` px, pen starting at (x, baseline y);
    // `bold` thickens strokes by that many px. Returns the advance.
    float AddText(Path& out, const std::string& utf8, float size, float x, float y, float bold = 0) const;
    float Advance(const std::string& utf8, float size) const;
    // Vertical writing: each character centred in a size x size square, top to
    // bottom from (cx, top); long marks and dashes are turned upright.
    void AddVertical(Path& out, const std::string& utf8, float size, float cx, float top, float bold = 0,
                     float pitch = 0) const;
    // Ascender and descender (positive down) for `size`.
    float Ascent(float size) const;
    float Descent(float size) const;

private:
    float AddGlyph(Path& out, char32_t c, float size, const Xform& place, float bold) const;
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
};

enum class Align : uint8_t { Left, Centre, Right };

// Text laid on one line and fitted into the box: the ink is scaled down (never
// up beyond `size`) to fit w x h with `pad` px to spare, then placed by `align`
// horizontally and centred vertically on its ink.
Path FitText(const Font& font, const std::string& utf8, float x, float y, float w, float h, float size,
             Align align = Align::Centre, float bold = 0, float pad = 1);
// The same for a vertical column of characters in the box.
Path FitVertical(const Font& font, const std::string& utf8, float x, float y, float w, float h, float size,
                 float bold = 0, float pad = 1);

}  // namespace gfx
