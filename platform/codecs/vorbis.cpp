// Ogg Vorbis through libvorbisfile over the kit's file access, or over a whole file read beforehand.
#include "platform/codecs/vorbis.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/kit.h"

// Holds the decoder plus exactly one data source: a kit file handle when file is nonzero,
// otherwise bytes with pos. The callbacks receive a pointer to this State, so it has to stay at
// one address for the decoder's life.
struct VorbisStream::State {
    OggVorbis_File vf{};
    KitFileHandle file = 0;
    // True once ov_open_callbacks has succeeded; only then does the destructor call ov_clear.
    bool open = false;
    // A stream over bytes already read: those bytes and where reading is.
    std::vector<uint8_t> bytes;
    size_t pos = 0;
};

namespace {

size_t ReadCallback(void* ptr, size_t size, size_t nmemb, void* source) {
    auto* st = static_cast<VorbisStream::State*>(source);
    if (size == 0 || nmemb == 0) return 0;
    // Passes the item size and count through to the kit read; a negative result means an error.
    int64_t got = ReadKitFile(ptr, size, nmemb, st->file);
    if (got < 0) {
        errno = EIO;   // vorbisfile tells an error from the end by errno
        return 0;
    }
    errno = 0;
    return static_cast<size_t>(got);
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
    auto* st = static_cast<VorbisStream::State*>(source);
    // Turns the C stdio whence values into the kit's origin numbers 0, 1 and 2; any other value
    // fails the seek.
    int origin = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? 1 : whence == SEEK_END ? 2 : -1;
    if (origin < 0) return -1;
    return SeekKitFile(st->file, offset, origin) == 0 ? 0 : -1;
}

int CloseCallback(void* source) {
    auto* st = static_cast<VorbisStream::State*>(source);
    int r = 0;
    if (st->file) r = CloseKitFile(st->file);
    // Clearing the handle means a second close, or the failure path in OpenState, does nothing.
    st->file = 0;
    return r == 0 ? 0 : EOF;
}

long TellCallback(void* source) {
    auto* st = static_cast<VorbisStream::State*>(source);
    return static_cast<long>(TellKitFile(st->file));
}

size_t ReadBytesCallback(void* ptr, size_t size, size_t nmemb, void* source) {
    auto* st = static_cast<VorbisStream::State*>(source);
    if (size == 0 || nmemb == 0) return 0;
    // Returns only whole items: with size 4 and 10 bytes left, 2 items (8 bytes) are copied and
    // pos advances by 8.
    const size_t n = std::min(nmemb, (st->bytes.size() - st->pos) / size);
    std::memcpy(ptr, st->bytes.data() + st->pos, n * size);
    st->pos += n * size;
    errno = 0;
    return n;
}

int SeekBytesCallback(void* source, ogg_int64_t offset, int whence) {
    auto* st = static_cast<VorbisStream::State*>(source);
    const int64_t size = static_cast<int64_t>(st->bytes.size());
    int64_t to = whence == SEEK_SET ? offset
                 : whence == SEEK_CUR ? static_cast<int64_t>(st->pos) + offset
                 : whence == SEEK_END ? size + offset
                                      : -1;
    // Positions from 0 to the byte count, inclusive, are allowed; seeking to the very end is
    // valid.
    if (to < 0 || to > size) return -1;
    st->pos = static_cast<size_t>(to);
    return 0;
}

// Nothing to release; the bytes belong to State.
int CloseBytesCallback(void*) { return 0; }

long TellBytesCallback(void* source) { return static_cast<long>(static_cast<VorbisStream::State*>(source)->pos); }

}  // namespace

std::unique_ptr<VorbisStream> VorbisStream::Open(const char* path, std::string* error) {
    if (!path) {
        if (error) *error = "no path";
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->file = OpenKitFile(path);
    if (!state->file) {
        if (error) *error = "cannot open the file";
        return nullptr;
    }
    return OpenState(std::move(state), error);
}

std::unique_ptr<VorbisStream> VorbisStream::OpenBytes(std::vector<uint8_t> bytes, std::string* error) {
    auto state = std::make_unique<State>();
    state->bytes = std::move(bytes);
    return OpenState(std::move(state), error);
}

// Picks the callback set by whether a file handle is open, so OpenBytes (file 0) reads from
// memory. The State's address is passed as the data source and stays fixed because it lives on the
// heap.
std::unique_ptr<VorbisStream> VorbisStream::OpenState(std::unique_ptr<State> state, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::unique_ptr<VorbisStream>();
    };
    std::unique_ptr<VorbisStream> s(new VorbisStream);
    s->state_ = std::move(state);
    State& st = *s->state_;
    const ov_callbacks cb = st.file ? ov_callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback}
                                    : ov_callbacks{ReadBytesCallback, SeekBytesCallback, CloseBytesCallback,
                                                   TellBytesCallback};
    if (ov_open_callbacks(&st, &st.vf, nullptr, 0, cb) != 0) {
        if (st.file) CloseKitFile(st.file);   // vorbisfile leaves the source open when it fails
        st.file = 0;
        return fail("not an Ogg Vorbis stream");
    }
    st.open = true;
    vorbis_info* info = ov_info(&st.vf, -1);
    ogg_int64_t total = ov_pcm_total(&st.vf, -1);
    // Rates outside 1000..384000 Hz and streams with no channels are refused.
    if (!info || info->channels < 1 || info->rate < 1000 || info->rate > 384000)
        return fail("unplayable Vorbis format");
    // A total length is needed for Seek bounds and for DecodeAll's reservation.
    if (!ov_seekable(&st.vf) || total < 0) return fail("the stream's length cannot be read");
    s->rate_ = static_cast<int>(info->rate);
    s->channels_ = info->channels;
    s->total_ = total;
    return s;
}

VorbisStream::~VorbisStream() {
    if (state_ && state_->open) ov_clear(&state_->vf);   // closes the file through the callback
}

bool VorbisStream::Seek(int64_t frame) {
    // Frame total_ is allowed, which places the stream at its end.
    if (frame < 0 || frame > total_) return false;
    return ov_pcm_seek(&state_->vf, frame) == 0;
}

// stereo must hold 2 * maxFrames floats. The loop keeps asking until maxFrames is filled or the
// stream ends, because one ov_read_float call may return fewer frames.
int VorbisStream::Read(float* stereo, int maxFrames) {
    int written = 0;
    while (written < maxFrames) {
        float** pcm = nullptr;
        int section = 0;
        long n = ov_read_float(&state_->vf, &pcm, maxFrames - written, &section);
        if (n == OV_HOLE) continue;   // a gap in the data: decoding goes on after it
        // An error after some frames were written still returns those frames; the error surfaces
        // on the next call.
        if (n < 0) return written > 0 ? written : -1;
        if (n == 0) break;
        // The channel count is looked up per logical section, since chained streams may differ;
        // channels_ is the fallback.
        vorbis_info* info = ov_info(&state_->vf, section);
        const int ch = info ? info->channels : channels_;
        if (ch < 1) return -1;
        for (long i = 0; i < n; ++i) {
            float l = pcm[0][i];
            float r = ch >= 2 ? pcm[1][i] : l;
            stereo[2 * (written + i)] = l;
            stereo[2 * (written + i) + 1] = r;
        }
        written += static_cast<int>(n);
    }
    return written;
}

bool DecodeAll(VorbisStream& stream, PcmSound& out, std::string* error) {
    out = PcmSound{};
    out.rate = stream.Rate();
    out.channels = stream.Channels() >= 2 ? 2 : 1;
    // The length comes from the file: trust it for the reservation only when sane.
    if (stream.TotalFrames() <= int64_t{384000} * 600)
        out.samples.reserve(static_cast<size_t>(stream.TotalFrames()) * out.channels);
    float buf[4096 * 2];
    for (;;) {
        int n = stream.Read(buf, 4096);
        if (n < 0) {
            if (error) *error = "damaged Vorbis data";
            out.samples.clear();
            return false;
        }
        if (n == 0) break;
        if (out.channels == 2) {
            out.samples.insert(out.samples.end(), buf, buf + 2 * n);
        } else {
            // Read copies mono into both sides, so only the left value is kept.
            for (int i = 0; i < n; ++i) out.samples.push_back(buf[2 * i]);   // both sides alike
        }
    }
    return true;
}
