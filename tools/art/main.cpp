// velmora_art <content dir> <game dir> [--only Id ...] [--threads n] [--times]
//             [--preview dir [--crop x y w h] [--zoom n]]
// Paints every picture file of the cell manifest into the game folder.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/art/art.h"
#include "tools/common/canvas_checks.h"
#include "tools/common/content_build.h"
#include "tools/common/image_writers.h"

namespace art {

// Gives an empty canvas the size of cell `i`'s rectangle, so a painter can draw in cell-local
// coordinates and then hand the result to Put.
Canvas Sheet::Blank(Cell c, int i) const {
    CellRectT r = CellRect(c, i);
    return Canvas(r.w, r.h);
}

// Refuses a cell that belongs to another picture's sheet, so a painter cannot write into the wrong
// picture.
void Sheet::Put(Cell c, int i, const Canvas& cell) {
    if (CellPic(c) != pic)
        throw std::runtime_error(std::string("cell ") + CellInfo(c).name + " is not on " + PictureOf(pic).path);
    CellRectT r = CellRect(c, i);
    // Copies only where the cell rectangle and the given canvas overlap: a larger canvas is
    // clipped, and a smaller one leaves the rest of the rectangle as it was.
    for (int y = 0; y < r.h && y < cell.h; ++y)
        for (int x = 0; x < r.w && x < cell.w; ++x) {
            const float* s = cell.At(x, y);
            float* d = canvas.At(r.x + x, r.y + y);
            // All four channels are copied as they are, replacing what the sheet held there rather
            // than blending over it.
            for (int k = 0; k < 4; ++k) d[k] = s[k];
        }
}

namespace {

// The picture over a grey checker (so both light and dark art show), cropped and enlarged.
gfx::Image8 Preview(const gfx::Image8& img, const int crop[4], int zoom) {
    // A crop counts only when its width is positive, so the default {0,0,0,0} shows the whole
    // image.
    int cx = crop[2] > 0 ? crop[0] : 0, cy = crop[2] > 0 ? crop[1] : 0;
    int cw = crop[2] > 0 ? crop[2] : img.w, ch = crop[2] > 0 ? crop[3] : img.h;
    // Shrinks the crop to end at the image's right and bottom edges.
    cw = std::min(cw, img.w - cx);
    ch = std::min(ch, img.h - cy);
    gfx::Image8 out(cw * zoom, ch * zoom);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            // Integer division repeats each source pixel `zoom` times: with zoom 3, output x 0, 1
            // and 2 all read source x `cx`.
            const uint8_t* p = img.At(cx + x / zoom, cy + y / zoom);
            // The checker squares are 8 output pixels wide and alternate between greys 40 and 56.
            int bg = ((x / 8 + y / 8) % 2) ? 56 : 40;
            uint8_t* o = out.At(x, y);
            // Blends the pixel over the checker by its alpha in 8-bit integers: colour 200 with
            // alpha 128 over grey 40 gives (25600 + 5080) / 255 = 120.
            for (int k = 0; k < 3; ++k) o[k] = static_cast<uint8_t>((p[k] * p[3] + bg * (255 - p[3])) / 255);
            o[3] = 255;
        }
    return out;
}

// Reads the whole file in binary mode; returns false only when it cannot be opened.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

}  // namespace
}  // namespace art

int main(int argc, char** argv) {
    using namespace art;
    auto start = std::chrono::steady_clock::now();
    if (argc < 3) {
        std::fprintf(stderr, "usage: velmora_art <content dir> <game dir> [--only Id ...] [--threads n] [--times] "
                     "[--preview dir [--crop x y w h] [--zoom n]]\n");
        // Exit code 2 means bad usage and 1 means failed content, so callers can tell the two
        // apart.
        return 2;
    }
    std::string contentDir = argv[1], gameDir = argv[2];
    std::vector<std::string> only;
    std::string previewDir;  // flattened copies on a grey checker, for looking at
    int crop[4] = {0, 0, 0, 0};
    int zoom = 1;
    bool times = false;
    // hardware_concurrency may report 0; the clamp below raises that to at least one thread and
    // caps it at eight.
    int threads = static_cast<int>(std::thread::hardware_concurrency());
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        // Each option takes its values with ++i, and `--only` may repeat. An option missing its
        // values falls through to the unknown-argument error.
        if (a == "--only" && i + 1 < argc) only.push_back(argv[++i]);
        else if (a == "--threads" && i + 1 < argc) threads = std::atoi(argv[++i]);
        else if (a == "--times") times = true;
        else if (a == "--preview" && i + 1 < argc) previewDir = argv[++i];
        else if (a == "--zoom" && i + 1 < argc) zoom = std::max(1, std::atoi(argv[++i]));
        else if (a == "--crop" && i + 4 < argc)
            for (int k = 0; k < 4; ++k) crop[k] = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "velmora_art: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    threads = std::clamp(threads, 1, 8);

    // Sources.
    std::vector<std::string> errors;
    gfx::Palette palette;
    gfx::TextTable texts;
    const std::string palettePath = contentDir + "/art/palette.txt";
    const std::string textsPath = contentDir + "/art/texts.txt";
    std::string src;
    // Both sources and the font are checked before anything is reported, so every missing source
    // shows up in a single run.
    if (!ReadFile(palettePath, src)) errors.push_back(palettePath + ": cannot be read");
    else palette.Load(palettePath, src, errors);
    if (!ReadFile(textsPath, src)) errors.push_back(textsPath + ": cannot be read");
    else texts.Load(textsPath, src, errors);
    std::string fontError;
    // Only the font's path is found here; each worker opens its own Font from it.
    std::string fontFile = gfx::FindFontFile("IPAexMincho", &fontError);
    if (fontFile.empty()) errors.push_back("interface font: " + fontError + " (install fonts-ipaexfont-mincho)");
    if (!errors.empty()) {
        for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        return 1;
    }

    // Jobs, biggest first so the threads finish together.
    std::vector<Pic> jobs;
    for (int p = 0; p < kPictureCount; ++p) {
        const PictureInfo& info = kPictures[p];
        if (!only.empty() && std::find(only.begin(), only.end(), info.name) == only.end()) continue;
        jobs.push_back(static_cast<Pic>(p));
    }
    // Largest area first; stable_sort keeps manifest order among pictures of equal size.
    std::stable_sort(jobs.begin(), jobs.end(), [](Pic a, Pic b) {
        return PictureOf(a).w * PictureOf(a).h > PictureOf(b).w * PictureOf(b).h;
    });

    // Each `next++` returns a distinct index, so every job goes to exactly one worker; a worker
    // stops once its index passes the end.
    std::atomic<size_t> next{0};
    std::mutex errorLock;
    auto worker = [&]() {
        gfx::Font font;
        std::string err;
        // If the font cannot be opened, only this worker stops; the others keep taking jobs.
        if (!font.Open(fontFile, &err)) {
            std::lock_guard<std::mutex> lock(errorLock);
            errors.push_back("interface font: " + err);
            return;
        }
        Context ctx{palette, texts, font};
        for (size_t j = next++; j < jobs.size(); j = next++) {
            Pic pic = jobs[j];
            const PictureInfo& info = PictureOf(pic);
            // Errors collect here without the lock and are merged once at the end of the job.
            std::vector<std::string> local;
            auto started = std::chrono::steady_clock::now();
            try {
                Sheet sheet(pic);
                Painter paint = PainterFor(pic);
                if (paint) paint(ctx, sheet);
                gfx::Image8 img = sheet.canvas.ToImage(!info.alpha);
                if (!previewDir.empty() && pic == Pic::TitleLogo) {
                    // The logo as the title draws it, assembled at scale 1.
                    Canvas logo(620, 460);
                    // Each placement copies its part's rectangle out of the painted sheet and
                    // draws it at (ox, oy) on the 620×460 canvas.
                    for (const TitleLogoPlacement& p : kTitleLogoPlacements) {
                        CellRectT r = CellRect(kTitleLogoParts[p.part]);
                        Canvas part(r.w, r.h);
                        for (int y = 0; y < r.h; ++y)
                            for (int x = 0; x < r.w; ++x)
                                for (int k = 0; k < 4; ++k) part.At(x, y)[k] = sheet.canvas.At(r.x + x, r.y + y)[k];
                        logo.Draw(part, p.ox, p.oy);
                    }
                    std::string err;
                    gfx::WriteFileWhole(previewDir + "/TitleLogoAssembled.png",
                                        gfx::EncodePng(Preview(logo.ToImage(), crop, zoom), false, &err), &err);
                }
                if (!previewDir.empty()) {
                    std::string err;
                    gfx::WriteFileWhole(previewDir + "/" + info.name + ".png",
                                        gfx::EncodePng(Preview(img, crop, zoom), false, &err), &err);
                }
                // Pictures without a painter are still encoded and written, as the sheet's blank
                // canvas, but skip the cell checks.
                if (paint) gfx::CheckPictureCells(pic, img, local);
                std::vector<uint8_t> bytes;
                std::string encodeError;
                switch (info.format) {
                case PicFormat::Png: bytes = gfx::EncodePng(img, info.alpha, &encodeError); break;
                case PicFormat::Jpeg: bytes = gfx::EncodeJpeg(img, 92, &encodeError); break;
                case PicFormat::Bmp: bytes = gfx::EncodeBmp32(img); break;
                }
                // Empty bytes are taken as a failed encode and recorded against the picture's
                // path.
                if (bytes.empty()) local.push_back(std::string(info.path) + ": " + encodeError);
                else if (!gfx::WriteFileWhole(content::HostPath(gameDir, info.path), bytes, &encodeError))
                    local.push_back(encodeError);
            } catch (const std::exception& e) {
                // Any exception from painting or encoding is recorded for this picture, and the
                // worker goes on to the next job.
                local.push_back(std::string(info.path) + ": " + e.what());
            }
            if (times) {
                double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
                // The lock keeps timing lines from different threads from interleaving.
                std::lock_guard<std::mutex> lock(errorLock);
                std::printf("  %-24s %7.0f ms\n", info.name, ms);
            }
            if (!local.empty()) {
                std::lock_guard<std::mutex> lock(errorLock);
                errors.insert(errors.end(), local.begin(), local.end());
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();

    // Unused palette and text entries are reported only on a full run, because a run limited by
    // `--only` skips pictures that use them.
    if (only.empty()) {
        palette.ReportUnused(errors);
        texts.ReportUnused(errors);
    }
    if (!errors.empty()) {
        // Sorting makes the error list independent of how the threads were scheduled.
        std::sort(errors.begin(), errors.end());
        for (const std::string& e : errors) std::fprintf(stderr, "velmora_art: %s\n", e.c_str());
        return 1;
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The count is the number of jobs, which `--only` may reduce.
    std::printf("velmora_art: %zu pictures in %.1f s (%d threads)\n", jobs.size(), seconds, threads);
    return 0;
}
