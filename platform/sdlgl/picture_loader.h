// Pictures decoded away from the game thread. The kit reads a picture's bytes
// through the file table and checks its header on the game thread, then hands
// the bytes to a small pool of worker threads that decode, premultiply and map
// which texels show. The game thread waits only when it needs the pixels, and
// decodes a picture itself when no worker has begun it. Workers touch neither
// GL nor the file table.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sdlgl {

// Which texels of a picture show (alpha > 0), one bit each; rows of
// (w + 7) / 8 bytes, bit x % 8 of byte x / 8. No bits: unknown.
struct CoverageMask {
    int w = 0, h = 0;
    std::vector<uint8_t> bits;

    bool Known() const { return !bits.empty(); }
    size_t Stride() const { return (static_cast<size_t>(w) + 7) / 8; }
    bool At(int x, int y) const { return bits[static_cast<size_t>(y) * Stride() + x / 8] >> (x % 8) & 1; }
    void Reset(int width, int height) {
        w = width;
        h = height;
        bits.assign(Stride() * static_cast<size_t>(height), 0);
    }
};

// Straight RGBA to premultiplied in place ((c * a + 127) / 255 per channel),
// and the mask of texels with alpha > 0; the mask stays unknown when every
// texel is opaque (nothing could be skipped anyway).
void PremultiplyAndMapCoverage(std::vector<uint8_t>& rgba, int w, int h, CoverageMask& coverage);

// Keeps the first `bytes` of the pixels and gives the whole pages of the
// buffer past them back to the system, without moving them (a smaller copy
// would hold both at once). The capacity stays; nothing past the size may be
// read again.
void ShrinkInPlace(std::vector<uint8_t>& rgba, size_t bytes);

// Drops the empty columns at the right and rows at the bottom of premultiplied
// pixels (texels that do not show are zero) but one: GL 3.3 takes any texture
// size, so a sheet padded out to a power of two need not hold its padding.
// storedW x storedH is what is left (one empty texel when nothing shows). An
// unknown mask (every texel opaque), or margins of a tenth of the picture or
// less, leave the pixels whole.
void DropEmptyMargins(std::vector<uint8_t>& rgba, int w, int h, const CoverageMask& coverage,
                      int& storedW, int& storedH);

// A rectangle of a picture, in its pixels. Empty (no size): the whole picture.
struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Whole() const { return w <= 0 || h <= 0; }
    bool Holds(int rx, int ry, int rw, int rh) const {
        return Whole() || (rx >= x && ry >= y && rx + rw <= x + w && ry + rh <= y + h);
    }
    bool operator==(const PictureRect&) const = default;
};

// The rectangles of a picture a scene draws, held together (none: the whole
// picture). One is held as the texels around what shows inside it (KeepPart);
// several as the picture's texels where a kept column meets a kept row
// (KeepParts): the columns and rows of each rectangle and one texel around it.
struct PictureParts {
    std::vector<PictureRect> rects;
    PictureParts() = default;
    PictureParts(std::initializer_list<PictureRect> r) : rects(r) {}
    bool Whole() const { return rects.empty(); }
    bool Holds(int rx, int ry, int rw, int rh) const {
        if (Whole()) return true;
        for (const PictureRect& r : rects)
            if (r.Holds(rx, ry, rw, rh)) return true;
        return false;
    }
    bool operator==(const PictureParts&) const = default;
};

// Runs of a picture's columns (or rows) kept, in order and apart: [first, end).
struct KeptRuns {
    std::vector<std::pair<int, int>> runs;
    bool Empty() const { return runs.empty(); }
    int Total() const;
    // Where column v of the picture (inside a run) lies once the runs are
    // closed up; v itself without runs.
    int Closed(int v) const;
};
// The columns and rows several rectangles keep within a w x h picture.
void KeptColumnsAndRows(const PictureParts& parts, int w, int h, KeptRuns& columns, KeptRuns& rows);
// Keeps of the pixels the texels where kept columns meet kept rows, closed up:
// storedW x storedH.
void KeepParts(std::vector<uint8_t>& rgba, int w, int h, const PictureParts& parts, int& storedW, int& storedH);

// Keeps only the texels a draw of `part` can read: what shows inside it (all
// of it where the mask is unknown: every texel opaque) and one texel around
// that, the picture's own neighbours, so a read at its edge weighs the same
// texels it would in the whole picture. storedX, storedY, storedW x storedH
// is what is left; when nothing inside shows, one empty texel.
void KeepPart(std::vector<uint8_t>& rgba, int w, int h, const CoverageMask& coverage, PictureRect part,
              int& storedX, int& storedY, int& storedW, int& storedH);

// How many bytes of decoded pixels the workers may hold at once: pictures
// decoded and not yet uploaded, and those being decoded (counted whole, as a
// picture decodes whole before its margins or the part wanted are cut out).
// Past it they wait until uploads free some; a picture needed now is decoded
// by whoever needs it. The largest picture (8 MiB) always fits, alone. What
// it holds comes on top of all a scene holds at its changes and as a boss's
// pictures come back mid-stage, where the game's memory is at its highest.
inline constexpr size_t kDecodedBytesCap = 8u << 20;

// Sets the C library's heaps up for the game: pictures mapped on their own,
// up to 32 MiB kept free at a heap's top between frames, and one heap shared
// by every thread, so that the trim between scenes reaches all of it. Takes
// effect once, and fully only before any other thread has allocated (heaps
// made before it stay in use): the kit calls it as it starts, before the GL
// driver's and the mixer's threads, and the decoder again as its workers start.
void TuneHeaps();

struct DecodePool;

// One picture on its way from file bytes to pixels.
class PictureJob {
public:
    // parts: only those rectangles of the picture are wanted (whole when none).
    PictureJob(std::string path, int w, int h, std::vector<uint8_t> bytes, PictureParts parts = {});
    ~PictureJob();   // gives back what its pixels counted against the pool
    PictureJob(const PictureJob&) = delete;
    PictureJob& operator=(const PictureJob&) = delete;

    const std::string& path() const { return path_; }
    int w() const { return w_; }
    int h() const { return h_; }
    const PictureParts& parts() const { return parts_; }
    bool Done() const { return state_.load(std::memory_order_acquire) == kDone; }
    // Returns once decoded, decoding on the calling thread when no worker has
    // begun. The results below are valid after it.
    void Wait();

    bool ok = false;
    std::string error;              // why not, when !ok
    // Premultiplied RGBA, top row first, storedW x storedH: the picture's
    // texels from (storedX, storedY); for the whole picture its top left, and
    // the texels right of and below it are empty; for several parts, those
    // KeepParts keeps (from 0, 0).
    std::vector<uint8_t> pixels;
    int storedX = 0, storedY = 0, storedW = 0, storedH = 0;
    CoverageMask coverage;          // the whole picture, w x h

private:
    friend class PictureDecoder;
    friend struct DecodePool;
    enum : int { kQueued, kRunning, kDone };
    bool Claim();
    void Run();
    size_t DecodingBytes() const { return static_cast<size_t>(w_) * h_ * 4; }

    std::string path_;
    int w_, h_;
    PictureParts parts_;
    std::vector<uint8_t> bytes_;   // freed once decoded
    std::atomic<int> state_{kQueued};
    std::mutex mutex_;
    std::condition_variable done_;
    // Set while a worker's decoding counts against the pool (guarded by its mutex).
    std::shared_ptr<DecodePool> pool_;
    size_t counted_ = 0;
};

// The worker pool: started by the first picture, stopped by Stop (the kit's
// shutdown) or the destructor. Jobs nobody holds any more are skipped.
class PictureDecoder {
public:
    explicit PictureDecoder(size_t decodedCap = kDecodedBytesCap);
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    std::shared_ptr<PictureJob> Submit(std::string path, int w, int h, std::vector<uint8_t> bytes,
                                       PictureParts parts = {});
    // Joins the workers; jobs still queued are decoded by whoever waits on them.
    void Stop();
    // Bytes of pixels the workers hold now (decoded or being decoded).
    size_t DecodedBytes() const;
    // Whether a queued picture waits for decoded pixels to be let go.
    bool HeldBack() const;

private:
    void Start();
    void WorkerLoop();

    std::shared_ptr<DecodePool> pool_;
    std::vector<std::thread> workers_;
};

}  // namespace sdlgl
