// Text: fontconfig look-ups, FreeType faces sized by their cell, glyph bitmaps
// and CP932 line layout.
#include "platform/sdlgl/text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/kit.h"

// Shared owner of the FreeType library handle; CreateFont gives every FontFace a copy of
// FontSystem's pointer, so the library is freed only after the last face that uses it.
struct FtLibrary {
    FT_Library lib = nullptr;
    // lib stays null when FT_Init_FreeType fails, and FontSystem then drops this object without
    // keeping it.
    ~FtLibrary() {
        if (lib) FT_Done_FreeType(lib);
    }
};

// The face reads its file through `stream` rather than mapping it: a mapped
// face keeps every page it has touched (the Japanese faces are about 8 MB, and
// the pages around each glyph loaded come in with it), where a read one holds
// only the tables it keeps and the glyph being loaded.
struct FontFace {
    std::shared_ptr<FtLibrary> library;   // outlives the face
    FT_StreamRec stream{};                // outlives the face too
    // -1 means no file; Open stores the descriptor even when a later step fails, and the
    // destructor closes it.
    int fd = -1;
    FT_Face face = nullptr;
    std::string family;
    std::string file;
    // The body runs before the members are destroyed, so FT_Done_Face runs while `library` and
    // `stream` are still alive.
    ~FontFace() {
        if (face) FT_Done_Face(face);
        if (fd >= 0) close(fd);
    }
    // Returns true only when FreeType accepted the face; after a false return the object is
    // discarded and its descriptor is closed by the destructor.
    bool Open(const std::string& path, int index);
};

namespace {

// FreeType's stream callback reads with pread at an absolute offset, so no shared file position is
// involved; it returns the bytes read, which can fall short at end of file or on an error.
unsigned long ReadFontFile(FT_Stream s, unsigned long offset, unsigned char* buffer, unsigned long count) {
    const int fd = static_cast<int>(s->descriptor.value);
    // For a 100-byte file, a seek to 100 succeeds (0) and a seek to 101 fails (1).
    if (count == 0) return offset > s->size ? 1 : 0;   // a seek: non-zero is an error
    unsigned long done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        // Interrupted reads are retried; any other error, or 0 at end of file, ends the loop with
        // a short count.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<unsigned long>(n);
    }
    return done;
}

void CloseFontFile(FT_Stream) {}   // the face's owner closes the file

}  // namespace

bool FontFace::Open(const std::string& path, int index) {
    // O_CLOEXEC keeps the descriptor out of child processes.
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    // An empty or unreadable file is refused before FreeType sees it.
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= 0) return false;
    stream.size = static_cast<unsigned long>(st.st_size);
    stream.descriptor.value = fd;
    stream.read = ReadFontFile;
    stream.close = CloseFontFile;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    // FreeType keeps the address of `stream`, which is why the FontFace is heap-allocated in
    // CreateFont and never moved afterwards.
    if (FT_Open_Face(library->lib, &args, index, &face) == 0) return true;
    // Reset so the destructor does not call FT_Done_Face on a face that did not open.
    face = nullptr;
    return false;
}

namespace {

// A process-wide counter that gives each cached glyph of any font a distinct id, starting at 1.
std::atomic<uint32_t> g_nextGlyphId{1};

// Null input gives an empty string; the buffer allows three UTF-8 bytes per CP932 byte, the most a
// byte can become, and is then cut to the length Cp932ToUtf8 returns.
std::string SjisToUtf8(const char* sjis) {
    if (!sjis) return {};
    const size_t len = std::strlen(sjis);
    std::string out(len * 3 + 4, '\0');
    out.resize(Cp932ToUtf8(sjis, len, out.data(), out.size()));
    return out;
}

// Appends the code points of a UTF-8 string (well formed: iconv wrote it).
void Utf8ToCodePoints(const std::string& s, std::u32string& out) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is
        // 4; a continuation byte or 0xF8 and above gives 0.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A bad lead byte or a sequence cut by the end of the string becomes U+FFFD, and decoding
        // resumes at the next byte.
        if (n == 0 || i + n > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead's payload bits: E3 81 82 gives 0x3, then 0xC1, then 0x3042.
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
}

// One listed face; weightDistance and slant serve only to order the candidates.
struct FaceCandidate {
    std::string file;
    int index = 0;
    std::string family;
    int weightDistance = 0;
    int slant = 0;
};

// Every family name a font pattern carries.
std::vector<std::string> FamiliesOf(FcPattern* p) {
    std::vector<std::string> names;
    FcChar8* s = nullptr;
    // Reads the n-th family value until fontconfig reports no match.
    for (int n = 0; FcPatternGetString(p, FC_FAMILY, n, &s) == FcResultMatch; ++n)
        names.emplace_back(reinterpret_cast<const char*>(s));
    return names;
}

bool SameName(const std::string& a, const std::string& b) {
    return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(a.c_str()),
                              reinterpret_cast<const FcChar8*>(b.c_str())) == 0;
}

// The installed faces that match a pattern, regular upright ones first, then
// by file, so the choice does not depend on the listing order.
std::vector<FaceCandidate> ListFaces(FcPattern* pattern, const std::string* exactFamily) {
    std::vector<FaceCandidate> out;
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT,
                                       FC_SCALABLE, nullptr);
    FcFontSet* fs = os ? FcFontList(nullptr, pattern, os) : nullptr;
    if (fs) {
        for (int i = 0; i < fs->nfont; ++i) {
            FcPattern* p = fs->fonts[i];
            FcChar8* file = nullptr;
            if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
            // A face that reports no FC_SCALABLE value is treated as scalable.
            FcBool scalable = FcTrue;
            FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
            if (!scalable) continue;
            FaceCandidate c;
            c.file = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(p, FC_INDEX, 0, &c.index);
            // A missing weight counts as regular; a bold face (200) is 120 away from regular (80).
            int weight = FC_WEIGHT_REGULAR;
            FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
            c.weightDistance = std::abs(weight - FC_WEIGHT_REGULAR);
            FcPatternGetInteger(p, FC_SLANT, 0, &c.slant);
            std::vector<std::string> fams = FamiliesOf(p);
            // With an exact family, faces that do not carry that name, compared without case, are
            // dropped, and the name is kept as the face spells it.
            if (exactFamily) {
                auto it = std::find_if(fams.begin(), fams.end(),
                                       [&](const std::string& f) { return SameName(f, *exactFamily); });
                if (it == fams.end()) continue;
                c.family = *it;
            } else if (!fams.empty()) {
                c.family = fams.front();
            }
            out.push_back(std::move(c));
        }
        FcFontSetDestroy(fs);
    }
    if (os) FcObjectSetDestroy(os);
    // Upright (slant 0) comes before italic, then the weight closest to regular; file and index
    // break ties, so equal inputs always give the same order.
    std::sort(out.begin(), out.end(), [](const FaceCandidate& a, const FaceCandidate& b) {
        if (a.slant != b.slant) return a.slant < b.slant;
        if (a.weightDistance != b.weightDistance) return a.weightDistance < b.weightDistance;
        if (a.file != b.file) return a.file < b.file;
        return a.index < b.index;
    });
    return out;
}

std::vector<FaceCandidate> FacesOfFamily(const std::string& family) {
    // An empty name gives no candidates, so CreateFont falls through to the next list.
    if (family.empty()) return {};
    FcPattern* pat = FcPatternCreate();
    if (!pat) return {};
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    std::vector<FaceCandidate> out = ListFaces(pat, &family);
    FcPatternDestroy(pat);
    return out;
}

std::vector<FaceCandidate> JapaneseFaces() {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
    if (!pat) return {};
    std::vector<FaceCandidate> out = ListFaces(pat, nullptr);
    FcPatternDestroy(pat);
    return out;
}

// fontconfig's best match for an empty request: the last resort.
std::vector<FaceCandidate> AnyFace() {
    std::vector<FaceCandidate> out;
    FcPattern* pat = FcPatternCreate();
    if (!pat) return out;
    // The config and default substitutions fill the empty pattern as for a real request, so
    // FcFontMatch returns the configured default face.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    if (FcPattern* m = FcFontMatch(nullptr, pat, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
            FaceCandidate c;
            c.file = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(m, FC_INDEX, 0, &c.index);
            std::vector<std::string> fams = FamiliesOf(m);
            if (!fams.empty()) c.family = fams.front();
            out.push_back(c);
        }
        FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    return out;
}

// Coverage of a glyph's outline: the glyph dilated by a disc of the edge width.
std::vector<uint8_t> Dilate(const std::vector<uint8_t>& src, int w, int h, int radius) {
    std::vector<uint8_t> out(src.size(), 0);
    const int r2 = radius * radius + radius;   // a rounder disc than r * r
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t m = 0;
            // The search stops early once m reaches 255, since the maximum cannot grow past it.
            for (int dy = -radius; dy <= radius && m < 255; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= h) continue;
                // With radius 1, r2 is 2 and the diagonals (1+1) count, giving a 3x3 square; with
                // radius 2, r2 is 6, so the corners (8) are left out but (2,1) at 5 is kept.
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int xx = x + dx;
                    if (xx < 0 || xx >= w || dx * dx + dy * dy > r2) continue;
                    m = std::max(m, src[static_cast<size_t>(yy) * w + xx]);
                }
            }
            out[static_cast<size_t>(y) * w + x] = m;
        }
    return out;
}

// C0 controls and DEL; Layout and Measure skip them, so they take no space.
bool IsControl(char32_t cp) { return cp < 0x20 || cp == 0x7F; }

}  // namespace

// ---------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------

std::u32string DecodeCp932Line(const char* sjis, int byteLength) {
    // A negative byteLength reads up to the terminator; otherwise reading stops at byteLength or
    // the terminator, whichever comes first.
    std::u32string out;
    if (!sjis) return out;
    size_t n = 0;
    const size_t limit = byteLength < 0 ? SIZE_MAX : static_cast<size_t>(byteLength);
    while (n < limit && sjis[n]) ++n;
    // A double-byte character cut by the length (or the terminator) counts nothing.
    size_t whole = 0;
    // Steps by character to find where the last whole character ends: for "A" followed by a lone
    // byte that IsLeadByte accepts, `whole` stays 1.
    for (size_t i = 0; i < n;) {
        if (IsLeadByte(static_cast<unsigned char>(sjis[i]))) {
            if (i + 1 >= n) break;
            i += 2;
        } else {
            i += 1;
        }
        whole = i;
    }
    if (whole == 0) return out;
    // Same three-bytes-per-byte bound as SjisToUtf8.
    std::string utf8(whole * 3 + 4, '\0');
    utf8.resize(Cp932ToUtf8(sjis, whole, utf8.data(), utf8.size()));
    Utf8ToCodePoints(utf8, out);
    return out;
}

// ---------------------------------------------------------------------------
// FontSystem
// ---------------------------------------------------------------------------

FontSystem::FontSystem() {
    auto lib = std::make_shared<FtLibrary>();
    // On failure library_ stays null, and CreateFont then refuses every request.
    if (FT_Init_FreeType(&lib->lib) == 0) library_ = std::move(lib);
}

FontSystem::~FontSystem() = default;

// Counts the distinct spellings of the name, compared without case, among all installed families,
// so "Foo" and "FOO" count as two; an empty or null name gives 0.
int FontSystem::FindFamily(const char* sjisFace) {
    const std::string name = SjisToUtf8(sjisFace);
    if (name.empty()) return 0;
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    // An empty pattern lists every installed face.
    FcFontSet* fs = pat && os ? FcFontList(nullptr, pat, os) : nullptr;
    std::set<std::string> found;
    if (fs) {
        for (int i = 0; i < fs->nfont; ++i)
            for (const std::string& f : FamiliesOf(fs->fonts[i]))
                if (SameName(f, name)) found.insert(f);
        FcFontSetDestroy(fs);
    }
    if (os) FcObjectSetDestroy(os);
    if (pat) FcPatternDestroy(pat);
    return static_cast<int>(found.size());
}

std::unique_ptr<Font> FontSystem::CreateFont(const char* sjisFace, int size, int thickness,
                                             int type, int edgeWidth) {
    if (!library_ || size <= 0) return nullptr;
    // The asked face, then IPAex Mincho, then any Japanese face, then anything;
    // each list is looked up only when the ones before it gave no usable face.
    const std::string asked = SjisToUtf8(sjisFace);
    std::shared_ptr<FontFace> face;
    // faces_ keeps only weak references keyed by the asked name, a fallback included; a face stays
    // reused while any Font holds it, and is looked up again once all of them are gone.
    if (auto known = faces_.find(asked); known != faces_.end()) face = known->second.lock();
    for (int step = 0; step < 4 && !face; ++step) {
        const std::vector<FaceCandidate> candidates = step == 0   ? FacesOfFamily(asked)
                                                      : step == 1 ? FacesOfFamily("IPAexMincho")
                                                      : step == 2 ? JapaneseFaces()
                                                                  : AnyFace();
        for (const FaceCandidate& c : candidates) {
            auto f = std::make_unique<FontFace>();
            f->library = library_;
            // Faces that fail to open, are not scalable, or have no vertical span are skipped and
            // freed by the unique_ptr.
            if (!f->Open(c.file, c.index)) continue;
            if (!FT_IS_SCALABLE(f->face) || f->face->ascender - f->face->descender <= 0) continue;
            f->family = c.family;
            f->file = c.file;
            face = std::move(f);
            break;
        }
    }
    if (!face) return nullptr;
    faces_[asked] = face;

    // A size of its own in the face, scaled so that ascender + descender spans
    // exactly the size.
    std::unique_ptr<Font> font(new Font);
    // Each Font gets its own FT_Size, so fonts of several sizes can share one face; GetGlyph
    // activates it again before every load.
    if (FT_New_Size(face->face, &font->ftSize_) != 0) return nullptr;
    font->face_ = face;
    FT_Activate_Size(font->ftSize_);
    FT_Size_RequestRec req{};
    req.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    req.width = 0;
    // Heights are in 26.6 fixed point: size 24 asks for 1536, a 24-pixel span from ascender to
    // descender.
    req.height = static_cast<FT_Long>(size) * 64;
    if (FT_Request_Size(face->face, &req) != 0) return nullptr;

    const double span = static_cast<double>(face->face->ascender - face->face->descender);
    font->size_ = size;
    // With ascender 880, descender -120 and size 24, this is 880*24/1000 = 21.12, rounded to 21.
    font->ascender_ = static_cast<int>(std::lround(face->face->ascender * size / span));
    font->ascender_ = std::clamp(font->ascender_, 0, size);
    // Type 0 is mono, 1 mono with an edge, 2 antialiased, 3 antialiased with an edge.
    font->antialias_ = type >= 2;
    font->edge_ = (type == 1 || type == 3) ? (edgeWidth > 0 ? edgeWidth : 1) : 0;
    // Thickness 7 to 9 maps to 1 to 3, anything above 9 to 3, and anything below 7 to 0; the next
    // line scales this to the size in 26.6 units, so thickness 8 at size 24 gives 2*24*64/48 = 64,
    // one pixel.
    font->embolden_ = thickness >= 7 ? std::min(thickness, 9) - 6 : 0;
    font->embolden_ = font->embolden_ * size * 64 / 48;
    return font;
}

// ---------------------------------------------------------------------------
// Font
// ---------------------------------------------------------------------------

Font::~Font() {
    if (ftSize_) FT_Done_Size(ftSize_);   // before the face, which the last font closes
}

const std::string& Font::FamilyName() const { return face_->family; }
const std::string& Font::FilePath() const { return face_->file; }

const Glyph& Font::GetGlyph(char32_t codePoint) {
    auto it = cache_.find(codePoint);
    if (it != cache_.end()) return it->second;
    // The entry is made before loading, so a glyph whose load or render fails keeps only its id
    // and code point and is never retried.
    Glyph& g = cache_[codePoint];
    g.id = g_nextGlyphId.fetch_add(1);
    g.codePoint = codePoint;

    FT_Face f = face_->face;
    FT_Activate_Size(ftSize_);   // the face is shared by the fonts of other sizes
    // NO_BITMAP forces an outline so emboldening can apply; light hinting is used for antialiased
    // fonts and mono hinting otherwise.
    const FT_Int32 load = FT_LOAD_NO_BITMAP | (antialias_ ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO);
    // When the code point fails, glyph 0 of the face is tried; the function gives up only when
    // both fail.
    if (FT_Load_Char(f, codePoint, load) != 0 && FT_Load_Glyph(f, 0, load) != 0) return g;
    FT_GlyphSlot slot = f->glyph;
    if (embolden_ > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Embolden(&slot->outline, embolden_);
    // Emboldening widens the outline, so its 26.6 amount, rounded to pixels, is added to the
    // advance: 64 adds one pixel.
    const int extra = embolden_ > 0 ? (embolden_ + 32) >> 6 : 0;
    // The advance is rounded from 26.6: 1000 becomes (1000+32)>>6 = 16.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6) + extra;
    if (FT_Render_Glyph(slot, antialias_ ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return g;

    const FT_Bitmap& bm = slot->bitmap;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    // The bitmap grows by the edge width on every side so the dilated edge fits: a 10-pixel-wide
    // glyph with edge 2 becomes 14.
    const int pad = edge_;
    g.width = w > 0 && h > 0 ? w + 2 * pad : 0;
    g.height = w > 0 && h > 0 ? h + 2 * pad : 0;
    g.left = slot->bitmap_left - pad;
    g.top = slot->bitmap_top + pad;
    // cellTop is the bitmap's offset below the top of the cell: with ascender 21 and top 18 it is
    // 3.
    g.cellTop = ascender_ - g.top;
    // A blank glyph such as a space has no bitmap but keeps its advance.
    if (g.width == 0) return g;
    g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
    for (int y = 0; y < h; ++y) {
        // A negative pitch means the rows are stored bottom-up, so the row index is flipped.
        const unsigned char* row = bm.pitch >= 0 ? bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch
                                                 : bm.buffer + static_cast<ptrdiff_t>(h - 1 - y) * -bm.pitch;
        uint8_t* dst = &g.coverage[static_cast<size_t>(y + pad) * g.width + pad];
        for (int x = 0; x < w; ++x) {
            // Mono bitmaps hold one bit per pixel, most significant first; gray bitmaps with fewer
            // than 256 levels are stretched, so level 3 of 4 becomes 255.
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                dst[x] = bm.num_grays == 256 ? row[x]
                                              : static_cast<uint8_t>(row[x] * 255 / std::max(1, bm.num_grays - 1));
        }
    }
    // The edge plane is the glyph's coverage dilated by the edge width.
    if (pad > 0) g.edge = Dilate(g.coverage, g.width, g.height, pad);
    return g;
}

// Places each glyph at a pen position in pixels starting from 0 and returns the total advance.
int Font::Layout(const char* sjis, int byteLength, std::vector<PlacedGlyph>& out) {
    out.clear();
    int pen = 0;
    for (char32_t cp : DecodeCp932Line(sjis, byteLength)) {
        if (IsControl(cp)) continue;
        const Glyph& g = GetGlyph(cp);
        out.push_back({&g, pen});
        pen += g.advance;
    }
    return pen;
}

// Gives the same width Layout returns for the same input, without recording where each glyph goes.
int Font::Measure(const char* sjis, int byteLength) {
    int pen = 0;
    for (char32_t cp : DecodeCp932Line(sjis, byteLength))
        if (!IsControl(cp)) pen += GetGlyph(cp).advance;
    return pen;
}
