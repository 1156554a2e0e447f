#include "platform/sdlgl/picture_loader.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/codecs/image.h"
#include "platform/sdlgl/driver_threads.h"

namespace sdlgl {

void ShrinkInPlace(std::vector<uint8_t>& rgba, size_t bytes) {
    if (bytes >= rgba.size()) return;
    rgba.resize(bytes);
    // The whole pages past what is kept go back to the system. The buffer stays
    // where it is: a copy to a smaller one would hold both for a moment.
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(rgba.data()) + bytes + page - 1) / page * page;
    const uintptr_t to = (reinterpret_cast<uintptr_t>(rgba.data()) + rgba.capacity()) / page * page;
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

void PremultiplyAndMapCoverage(std::vector<uint8_t>& rgba, int w, int h, CoverageMask& coverage) {
    coverage.Reset(w, h);
    bool allOpaque = true;
    const size_t stride = coverage.Stride();
    for (int y = 0; y < h; ++y) {
        uint8_t* p = rgba.data() + static_cast<size_t>(y) * w * 4;
        uint8_t* bits = coverage.bits.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < w; ++x, p += 4) {
            const unsigned a = p[3];
            if (a == 255) {
                bits[x >> 3] |= static_cast<uint8_t>(1u << (x & 7));
                continue;
            }
            allOpaque = false;
            if (a == 0) {
                p[0] = p[1] = p[2] = 0;
                continue;
            }
            bits[x >> 3] |= static_cast<uint8_t>(1u << (x & 7));
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
        }
    }
    if (allOpaque) coverage = CoverageMask{};
}

void DropEmptyMargins(std::vector<uint8_t>& rgba, int w, int h, const CoverageMask& coverage,
                      int& storedW, int& storedH) {
    storedW = w;
    storedH = h;
    if (!coverage.Known()) return;
    int usedW = 0, usedH = 0;
    const size_t stride = coverage.Stride();
    for (int y = 0; y < h; ++y) {
        const uint8_t* bits = coverage.bits.data() + static_cast<size_t>(y) * stride;
        size_t last = stride;
        while (last > 0 && bits[last - 1] == 0) --last;
        if (last == 0) continue;
        const uint8_t top = bits[last - 1];
        int highest = 7;
        while (!(top >> highest & 1)) --highest;
        usedW = std::max(usedW, static_cast<int>(last - 1) * 8 + highest + 1);
        usedH = y + 1;
    }
    // One empty texel is kept past what shows, where the picture has room: reads
    // beyond the edge then repeat an empty texel, as they would read the margin.
    storedW = std::min(w, usedW + 1);
    storedH = std::min(h, usedH + 1);
    // Margins of a tenth of the picture or less are kept: a trimmed picture is
    // read through a rectangle texture, which a software GL samples more slowly,
    // and the sheets drawn most (the bullets', hundreds of times a frame) would
    // save only a few rows and columns. Kept whole, they brought the busiest
    // spells' frames 1-3 % closer to their floor for a megabyte at the peak.
    if (static_cast<int64_t>(storedW) * storedH * 10 >= static_cast<int64_t>(w) * h * 9) {
        storedW = w;
        storedH = h;
        return;
    }
    const size_t row = static_cast<size_t>(storedW) * 4;
    for (int y = 0; y < storedH; ++y)
        std::memmove(rgba.data() + y * row, rgba.data() + static_cast<size_t>(y) * w * 4, row);
    ShrinkInPlace(rgba, row * storedH);
}

void KeepPart(std::vector<uint8_t>& rgba, int w, int h, const CoverageMask& coverage, PictureRect part,
              int& storedX, int& storedY, int& storedW, int& storedH) {
    const int px0 = std::clamp(part.x, 0, w), py0 = std::clamp(part.y, 0, h);
    const int px1 = std::clamp(part.x + part.w, px0, w), py1 = std::clamp(part.y + part.h, py0, h);
    int x0 = px0, y0 = py0, x1 = px1, y1 = py1;
    if (coverage.Known()) {
        x0 = px1, y0 = py1, x1 = px0, y1 = py0;
        for (int y = py0; y < py1; ++y)
            for (int x = px0; x < px1; ++x)
                if (coverage.At(x, y)) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, y);
                    y1 = y + 1;
                }
    }
    if (x0 >= x1 || y0 >= y1) {   // nothing inside shows
        storedX = px0;
        storedY = py0;
        storedW = storedH = 1;
        rgba.assign(4, 0);
        rgba.shrink_to_fit();
        return;
    }
    x0 = std::max(x0 - 1, 0), y0 = std::max(y0 - 1, 0);
    x1 = std::min(x1 + 1, w), y1 = std::min(y1 + 1, h);
    storedX = x0;
    storedY = y0;
    storedW = x1 - x0;
    storedH = y1 - y0;
    // Closed up in place: each kept row lands at or before where it was read.
    const size_t row = static_cast<size_t>(storedW) * 4;
    for (int y = 0; y < storedH; ++y)
        std::memmove(rgba.data() + y * row, rgba.data() + (static_cast<size_t>(y0 + y) * w + x0) * 4, row);
    ShrinkInPlace(rgba, row * storedH);
}

int KeptRuns::Total() const {
    int n = 0;
    for (const auto& [first, end] : runs) n += end - first;
    return n;
}

int KeptRuns::Closed(int v) const {
    if (runs.empty()) return v;
    int before = 0;
    for (const auto& [first, end] : runs) {
        if (v < end) return before + v - first;
        before += end - first;
    }
    return before + v - runs.back().second;
}

namespace {

// The runs [first, end) joined where they meet or overlap, in order.
KeptRuns Joined(std::vector<std::pair<int, int>> spans) {
    std::sort(spans.begin(), spans.end());
    KeptRuns out;
    for (const auto& s : spans) {
        if (s.first >= s.second) continue;
        if (!out.runs.empty() && s.first <= out.runs.back().second)
            out.runs.back().second = std::max(out.runs.back().second, s.second);
        else out.runs.push_back(s);
    }
    return out;
}

}  // namespace

void KeptColumnsAndRows(const PictureParts& parts, int w, int h, KeptRuns& columns, KeptRuns& rows) {
    std::vector<std::pair<int, int>> xs, ys;
    for (const PictureRect& r : parts.rects) {
        // One texel around: a read at the rectangle's edge weighs the picture's own neighbours.
        xs.push_back({std::clamp(r.x - 1, 0, w), std::clamp(r.x + r.w + 1, 0, w)});
        ys.push_back({std::clamp(r.y - 1, 0, h), std::clamp(r.y + r.h + 1, 0, h)});
    }
    columns = Joined(std::move(xs));
    rows = Joined(std::move(ys));
}

void KeepParts(std::vector<uint8_t>& rgba, int w, int h, const PictureParts& parts, int& storedW, int& storedH) {
    KeptRuns columns, rows;
    KeptColumnsAndRows(parts, w, h, columns, rows);
    storedW = columns.Total();
    storedH = rows.Total();
    if (storedW == 0 || storedH == 0) {   // nothing inside the picture: one empty texel
        storedW = storedH = 1;
        rgba.assign(4, 0);
        rgba.shrink_to_fit();
        return;
    }
    // Closed up in place, in reading order: what is kept never lands past where it is read.
    uint8_t* out = rgba.data();
    for (const auto& [y0, y1] : rows.runs)
        for (int y = y0; y < y1; ++y)
            for (const auto& [x0, x1] : columns.runs) {
                const size_t n = static_cast<size_t>(x1 - x0) * 4;
                std::memmove(out, &rgba[(static_cast<size_t>(y) * w + x0) * 4], n);
                out += n;
            }
    ShrinkInPlace(rgba, static_cast<size_t>(storedW) * storedH * 4);
}

// ---- the pool's shared state ----------------------------------------------------------

struct DecodePool {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<PictureJob>> queue;
    size_t cap = 0;
    size_t held = 0;   // bytes of pixels the workers' jobs hold
    bool stopping = false;

    // Drops from the front the jobs no worker need take (deleted before they
    // were needed, or taken up by the thread that needs them); whether the
    // next one may begin within the cap. With nothing held, any one may.
    bool NextFits() {
        while (!queue.empty()) {
            const std::shared_ptr<PictureJob>& next = queue.front();
            if (next.use_count() == 1 || next->state_.load(std::memory_order_acquire) != PictureJob::kQueued) {
                queue.pop_front();
                continue;
            }
            return held == 0 || held + next->DecodingBytes() <= cap;
        }
        return false;
    }
};

// ---- one picture ------------------------------------------------------------------

PictureJob::PictureJob(std::string path, int w, int h, std::vector<uint8_t> bytes, PictureParts parts)
    : path_(std::move(path)), w_(w), h_(h), parts_(std::move(parts)), bytes_(std::move(bytes)) {}

PictureJob::~PictureJob() {
    if (!pool_) return;
    {
        std::lock_guard<std::mutex> lock(pool_->mutex);
        pool_->held -= counted_;
    }
    pool_->wake.notify_all();
}

bool PictureJob::Claim() {
    int expected = kQueued;
    return state_.compare_exchange_strong(expected, kRunning, std::memory_order_acq_rel);
}

void PictureJob::Run() {
    DecodedImage img;
    std::string why;
    bool decoded = DecodeImage(bytes_.data(), bytes_.size(), img, &why);
    std::vector<uint8_t>().swap(bytes_);
    if (decoded && (img.w != w_ || img.h != h_)) {
        decoded = false;
        why = "the picture's size differs from its header";
    }
    if (decoded) {
        PremultiplyAndMapCoverage(img.rgba, w_, h_, coverage);
        if (parts_.Whole()) DropEmptyMargins(img.rgba, w_, h_, coverage, storedW, storedH);
        else if (parts_.rects.size() == 1)
            KeepPart(img.rgba, w_, h_, coverage, parts_.rects[0], storedX, storedY, storedW, storedH);
        else KeepParts(img.rgba, w_, h_, parts_, storedW, storedH);
        pixels = std::move(img.rgba);
    } else {
        error = why.empty() ? "damaged picture" : why;
    }
    ok = decoded;
    if (pool_) {   // from now on only what is kept counts
        {
            std::lock_guard<std::mutex> lock(pool_->mutex);
            pool_->held -= counted_;
            counted_ = pixels.size();   // the pages past it went back
            pool_->held += counted_;
        }
        pool_->wake.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_.store(kDone, std::memory_order_release);
    }
    done_.notify_all();
}

void PictureJob::Wait() {
    if (Done()) return;
    if (Claim()) {
        Run();
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return Done(); });
}

// ---- the heaps -----------------------------------------------------------------------

void TuneHeaps() {
    static const bool tuned = [] {
        // Pictures are large, made on the workers' heaps and freed on others: each
        // one freed would raise the C library's threshold for taking memory straight
        // from the system, and the next ones would be carved from the heaps, leaving
        // holes there once they go. A fixed threshold keeps them mapped on their
        // own, so a picture let go of (or trimmed) gives its memory back.
        // A fixed threshold also stops the library raising the threshold for giving
        // the top of a heap back, which would stay at 128 KiB: the GL driver's
        // buffers of every frame would then be handed back and taken again each
        // frame (hundreds of page faults a frame, and the drawing thread copying in
        // the driver). Up to 32 MiB free at a heap's top is kept for the next frame.
        const bool thresholds =
            mallopt(M_MMAP_THRESHOLD, 256 * 1024) == 1 && mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024) == 1;
        // One heap for every thread. The trim between scenes gives back only the
        // free pages inside the other threads' heaps, never their free tops, and
        // those tops are where the decoding threads leave what a scene's pictures
        // needed: each heap's top crept up a little with every scene. In the one
        // heap the trim reaches it all. The threads take the heap's lock for small
        // blocks only (pictures are mapped on their own), and rarely.
        const bool oneHeap = mallopt(M_ARENA_MAX, 1) == 1;
        return thresholds && oneHeap;
    }();
    (void)tuned;
}

// ---- the pool -----------------------------------------------------------------------

PictureDecoder::PictureDecoder(size_t decodedCap) : pool_(std::make_shared<DecodePool>()) {
    pool_->cap = decodedCap;
}

PictureDecoder::~PictureDecoder() { Stop(); }

void PictureDecoder::Start() {
    TuneHeaps();
    // The game thread reads the files and uploads; the rest of the machine decodes.
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned count = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 8u);
    pool_->stopping = false;
    for (unsigned i = 0; i < count; ++i) {
        try {
            workers_.emplace_back([this] { WorkerLoop(); });
        } catch (const std::system_error&) {
            break;   // fewer workers; with none, waiting decodes
        }
    }
}

std::shared_ptr<PictureJob> PictureDecoder::Submit(std::string path, int w, int h,
                                                   std::vector<uint8_t> bytes, PictureParts parts) {
    auto job = std::make_shared<PictureJob>(std::move(path), w, h, std::move(bytes), std::move(parts));
    {
        std::lock_guard<std::mutex> lock(pool_->mutex);
        if (workers_.empty()) Start();
        if (workers_.empty()) return job;
        pool_->queue.push_back(job);
    }
    pool_->wake.notify_one();
    return job;
}

void PictureDecoder::WorkerLoop() {
    pthread_setname_np(pthread_self(), "velmora-pics");
    LetThreadRoam();
    DecodePool& pool = *pool_;
    for (;;) {
        std::shared_ptr<PictureJob> job;
        {
            std::unique_lock<std::mutex> lock(pool.mutex);
            pool.wake.wait(lock, [&pool] { return pool.stopping || pool.NextFits(); });
            if (pool.stopping) return;
            job = std::move(pool.queue.front());
            pool.queue.pop_front();
            if (!job->Claim()) continue;   // the thread that needs it decodes it
            job->pool_ = pool_;
            job->counted_ = job->DecodingBytes();
            pool.held += job->counted_;
        }
        job->Run();
    }
}

void PictureDecoder::Stop() {
    {
        std::lock_guard<std::mutex> lock(pool_->mutex);
        pool_->stopping = true;
    }
    pool_->wake.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    std::lock_guard<std::mutex> lock(pool_->mutex);
    pool_->queue.clear();
    pool_->stopping = false;
}

size_t PictureDecoder::DecodedBytes() const {
    std::lock_guard<std::mutex> lock(pool_->mutex);
    return pool_->held;
}

bool PictureDecoder::HeldBack() const {
    std::lock_guard<std::mutex> lock(pool_->mutex);
    return !pool_->NextFits() && !pool_->queue.empty();
}

}  // namespace sdlgl
