// The sound mixer: handles, voices, loop points and levels, mixed into stereo
// float for the SDL audio device.
//
// Threads: the game thread makes every public call; the SDL audio callback runs
// Mix(); a worker decodes streamed music ahead into one ring per streamed voice;
// another decodes the Ogg sounds kept in memory from the bytes Load read, and
// the game thread takes each in whole once it is done.
// mutex_ guards sounds and voices (held by the callback while it mixes, so it is
// only ever held briefly elsewhere: files are opened and decoded outside it).
// A ring has one writer (the worker, or the game thread before the voice is
// handed over) and one reader (the mixing), synchronised by two counters.
#include "platform/sdlgl/mixer.h"

#include <SDL.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/codecs/vorbis.h"
#include "platform/codecs/wave.h"
#include "platform/kit.h"
#include "platform/sdlgl/driver_threads.h"

namespace {

struct StreamFrame {
    float l, r;
    int64_t pos;   // the source frame this is, so the position survives loop jumps
};

enum class Pop { Got, Underrun, End };

constexpr int kMaxVoices = 32;
constexpr uint64_t kPrefillFrames = 16384;

// (The full <chrono> cannot be built with the game's CP932 literals; the
// duration types come with <thread>.)
int64_t SteadyMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void LogSoundFailure(const char* path, const std::string& why) {
    std::string line = "sound file could not be loaded: ";
    line += path ? path : "(null)";
    line += " (" + why + ")\n";
    AppendLogLine(line.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------
// One streamed voice: its own decoder and ring.
// ---------------------------------------------------------------------------

struct StreamVoice {
    static constexpr uint64_t kCapacity = uint64_t{1} << 16;

    std::mutex decodeMutex;               // one decoding at a time
    std::unique_ptr<VorbisStream> dec;    // under decodeMutex
    int64_t total = 0;                    // under decodeMutex
    int64_t decodePos = 0;                // under decodeMutex
    std::vector<StreamFrame> ring = std::vector<StreamFrame>(kCapacity);
    std::atomic<uint64_t> written{0};
    std::atomic<uint64_t> read{0};
    std::atomic<bool> ended{false};       // no frame will be written any more
    std::atomic<bool> abandoned{false};   // its voice is gone
    std::atomic<int64_t> repeatTarget{-1};   // frame to jump back to at the end, -1 none

    // Decodes up to maxFrames more frames into the ring (fewer when it fills).
    void Fill(uint64_t maxFrames) {
        std::lock_guard<std::mutex> lock(decodeMutex);
        float tmp[2048 * 2];
        bool jumpedEmpty = false;   // a jump with no frame after it: the loop is empty
        while (maxFrames > 0 && !ended.load(std::memory_order_relaxed) &&
               !abandoned.load(std::memory_order_relaxed)) {
            const uint64_t w = written.load(std::memory_order_relaxed);
            const uint64_t room = kCapacity - (w - read.load(std::memory_order_acquire));
            if (room == 0) break;
            if (decodePos >= total) {
                int64_t t = repeatTarget.load(std::memory_order_relaxed);
                if (t >= total) t = 0;
                if (t < 0 || jumpedEmpty || !dec->Seek(t)) {
                    ended.store(true, std::memory_order_release);
                    break;
                }
                decodePos = t;
                jumpedEmpty = true;
                continue;
            }
            const int want = static_cast<int>(
                std::min<uint64_t>({room, maxFrames, 2048, static_cast<uint64_t>(total - decodePos)}));
            const int n = dec->Read(tmp, want);
            if (n <= 0) {
                // The data ends before the length the file claims, or is damaged:
                // its end is here.
                if (n == 0 && decodePos > 0) {
                    total = decodePos;
                    continue;
                }
                ended.store(true, std::memory_order_release);
                break;
            }
            jumpedEmpty = false;
            for (int i = 0; i < n; ++i)
                ring[(w + i) & (kCapacity - 1)] = {tmp[2 * i], tmp[2 * i + 1], decodePos + i};
            written.store(w + n, std::memory_order_release);
            decodePos += n;
            maxFrames -= n;
        }
    }

    Pop PopFrame(float* f, int64_t& pos) {
        const uint64_t r = read.load(std::memory_order_relaxed);
        const bool e = ended.load(std::memory_order_acquire);
        const uint64_t w = written.load(std::memory_order_acquire);
        if (r == w) return e ? Pop::End : Pop::Underrun;
        const StreamFrame& sf = ring[r & (kCapacity - 1)];
        f[0] = sf.l;
        f[1] = sf.r;
        pos = sf.pos;
        read.store(r + 1, std::memory_order_release);
        return Pop::Got;
    }
};

// ---------------------------------------------------------------------------
// Sounds and voices
// ---------------------------------------------------------------------------

struct MixerVoice {
    uint64_t serial = 0;
    bool loopType = false;
    // Source reading: memory sounds fetch at cursor, streamed ones pop the ring.
    int64_t cursor = 0;
    std::shared_ptr<StreamVoice> stream;
    // Linear interpolation between frame a (at aPos) and the next one, b.
    float a[2] = {0, 0}, b[2] = {0, 0};
    int64_t aPos = 0, bPos = 0;
    double frac = 1.0;
    bool haveB = true;
    bool needB = true;
    bool done = false;
    // No-device mode: where the voice is, in source frames.
    double silentPos = 0;
    // Fading out after a stop: output frames left of the ramp, of rampTotal.
    int rampLeft = 0, rampTotal = 0;
};

// An Ogg sound decoded into memory away from the game thread: queued, taken by
// the decoding worker or by a Play that needs it first, then done. The worker
// reads only the bytes it is given.
struct DecodeJob {
    enum : int { kQueued, kRunning, kDone };
    std::vector<uint8_t> bytes;   // the whole file; freed once decoded
    std::atomic<int> state{kQueued};
    std::mutex mutex;
    std::condition_variable done;
    // Valid once done.
    bool ok = false;
    std::string error;
    PcmSound pcm;

    bool Claim() {
        int queued = kQueued;
        return state.compare_exchange_strong(queued, kRunning);
    }
    bool Done() const { return state.load(std::memory_order_acquire) == kDone; }
    void Run() {
        std::unique_ptr<VorbisStream> vs = VorbisStream::OpenBytes(std::move(bytes), &error);
        ok = vs && DecodeAll(*vs, pcm, &error);
        vs.reset();
        {
            std::lock_guard<std::mutex> lock(mutex);
            state.store(kDone, std::memory_order_release);
        }
        done.notify_all();
    }
    // Returns once decoded, decoding here when no one has begun.
    void Wait() {
        if (Claim()) {
            Run();
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [this] { return Done(); });
    }
};

struct MixerSound {
    std::string path;
    int maxVoices = 1;
    int rate = 0;
    int64_t frames = 0;   // while decoding: the length the header gives
    PcmSound pcm;            // memory sounds
    std::shared_ptr<DecodeJob> decoding;   // until taken in: no voice, no samples
    bool streamed = false;   // streamed sounds reopen the file for every voice
    float gain = 1.0f;
    int64_t loopFrame = -1;
    int64_t remembered = 0;
    std::vector<MixerVoice> voices;   // oldest first
    std::vector<MixerVoice> tails;    // stopped voices fading out (mixed, not counted)
};

namespace {

// Where a voice jumps back to at the end of the sound, or -1 when it ends there.
int64_t RepeatTarget(const MixerSound& s, bool loopType) {
    if (s.frames <= 0) return -1;
    if (s.loopFrame >= 0) return s.loopFrame < s.frames ? s.loopFrame : 0;
    return loopType ? 0 : -1;
}

Pop Fetch(const MixerSound& s, MixerVoice& v, float* f, int64_t& pos) {
    if (v.stream) return v.stream->PopFrame(f, pos);
    if (v.cursor >= s.frames) {
        const int64_t t = RepeatTarget(s, v.loopType);
        if (t < 0) return Pop::End;
        v.cursor = t;
    }
    pos = v.cursor;
    f[0] = s.pcm.Sample(pos, 0);
    f[1] = s.pcm.Sample(pos, 1);
    ++v.cursor;
    return Pop::Got;
}

// Adds frames of one voice into out. Stops early (leaving the rest silent) when
// a stream has not been decoded far enough yet.
void MixVoice(const MixerSound& s, MixerVoice& v, float* out, int frames, double step) {
    float g = s.gain;
    for (int i = 0; i < frames; ++i) {
        if (v.rampTotal > 0) {
            // The stop ramp: (n-1)/n of the level down to 0 over its n frames.
            if (v.rampLeft <= 0) {
                v.done = true;
                return;
            }
            --v.rampLeft;
            g = s.gain * static_cast<float>(v.rampLeft) / static_cast<float>(v.rampTotal);
        }
        if (v.needB) {
            Pop p = Fetch(s, v, v.b, v.bPos);
            if (p == Pop::Underrun) return;
            v.needB = false;
            v.haveB = p == Pop::Got;
            if (!v.haveB) v.b[0] = v.b[1] = 0;
        }
        while (v.frac >= 1.0) {
            if (!v.haveB) {
                v.done = true;
                return;
            }
            v.a[0] = v.b[0];
            v.a[1] = v.b[1];
            v.aPos = v.bPos;
            v.frac -= 1.0;
            Pop p = Fetch(s, v, v.b, v.bPos);
            if (p == Pop::Underrun) {
                v.needB = true;
                return;
            }
            v.haveB = p == Pop::Got;
            if (!v.haveB) v.b[0] = v.b[1] = 0;
        }
        const float t = static_cast<float>(v.frac);
        out[2 * i] += (v.a[0] + (v.b[0] - v.a[0]) * t) * g;
        out[2 * i + 1] += (v.a[1] + (v.b[1] - v.a[1]) * t) * g;
        v.frac += step;
    }
}

// The frame a voice plays next: b once the interpolation has moved past a.
int64_t VoicePosition(const MixerVoice& v, bool silent) {
    if (silent) return static_cast<int64_t>(v.silentPos);
    return v.frac >= 1.0 ? v.bPos : v.aPos;
}

// Lets a voice go: its stream (if any) is freed by the worker, never here.
void RetireVoice(MixerVoice& v, std::vector<std::shared_ptr<StreamVoice>>& retired) {
    if (!v.stream) return;
    v.stream->abandoned.store(true);
    retired.push_back(std::move(v.stream));
}

}  // namespace

// ---------------------------------------------------------------------------
// Limiter
// ---------------------------------------------------------------------------

Limiter::Limiter(int rate)
    : holdFrames_(static_cast<int>(kHoldMs * rate / 1000)),
      release_(static_cast<float>(1.0 - std::exp(-1000.0 / (kReleaseMs * rate)))) {}

void Limiter::Process(float* stereo, int frames) {
    constexpr float kLimit = static_cast<float>(kMixLimit);
    for (int i = 0; i < frames; ++i) {
        float& l = stereo[2 * i];
        float& r = stereo[2 * i + 1];
        // NaN to silence; infinities to a finite size the gain can bring down.
        l = l == l ? std::clamp(l, -1e6f, 1e6f) : 0.0f;
        r = r == r ? std::clamp(r, -1e6f, 1e6f) : 0.0f;
        const float peak = std::max(std::fabs(l), std::fabs(r));
        if (peak >= 1.0f) facts_.overFullScale += (std::fabs(l) >= 1.0f) + (std::fabs(r) >= 1.0f);
        facts_.peakIn = std::max(facts_.peakIn, peak);
        if (peak * gain_ > kLimit) {
            gain_ = kLimit / peak;
            holdLeft_ = holdFrames_;
        } else if (holdLeft_ > 0) {
            --holdLeft_;
        } else if (gain_ < 1.0f) {
            gain_ += (1.0f - gain_) * release_;
            if (gain_ > 0.999f) gain_ = 1.0f;   // under a hundredth of a decibel
        }
        if (gain_ < 1.0f) {
            ++facts_.limitedFrames;
            facts_.lowestGain = std::min(facts_.lowestGain, gain_);
            l = std::clamp(l * gain_, -kLimit, kLimit);
            r = std::clamp(r * gain_, -kLimit, kLimit);
        }
    }
    facts_.frames += frames;
}

// ---------------------------------------------------------------------------
// Mixer
// ---------------------------------------------------------------------------

Mixer::Mixer(int outputRate)
    : outputRate_(outputRate > 0 ? outputRate : 48000), limiter_(outputRate_) {
    retired_.reserve(64);
}

Mixer::~Mixer() {
    CloseDevice();
    StopDecoder();
    std::lock_guard<std::mutex> lock(mutex_);
    sounds_.clear();
    retired_.clear();
}

MixerSound* Mixer::Find(int s) const {
    auto it = sounds_.find(s);
    return it == sounds_.end() ? nullptr : it->second.get();
}

// ---- output ---------------------------------------------------------------

bool Mixer::OpenDevice() {
    if (device_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        RunSilent(SteadyMs);
        return false;
    }
    audioSubsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = outputRate_;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = AudioCallback;
    want.userdata = this;
    SDL_AudioDeviceID dev =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioSubsystem_ = false;
        RunSilent(SteadyMs);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        device_ = dev;
        outputRate_ = have.freq;
        deviceFrames_ = have.samples;
        limiter_ = Limiter(outputRate_);
        closeRampLeft_ = -1;
        mode_ = Mode::Device;
        const char* driver = SDL_GetCurrentAudioDriver();
        deviceName_ = driver ? driver : "";
    }
    StartWorker();
    SDL_PauseAudioDevice(dev, 0);
    return true;
}

void Mixer::CloseDevice() {
    if (device_) {
        // Fade the mix out and let the device play it before it goes: the fading
        // mix and one silent one handed over, and that long again to be heard
        // (bounded, should the device have stopped pulling).
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closeRampLeft_ = StopRampFrames();
            mixesSinceQuiet_ = 0;
        }
        const int64_t until = SteadyMs() + 200;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (mixesSinceQuiet_ >= 2) break;
            }
            if (SteadyMs() >= until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 * deviceFrames_ / outputRate_ + 5));
        SDL_CloseAudioDevice(device_);   // returns once the callback has finished
        std::lock_guard<std::mutex> lock(mutex_);
        device_ = 0;
        closeRampLeft_ = -1;
        mode_ = Mode::Manual;
    }
    StopWorker();
    if (audioSubsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioSubsystem_ = false;
    }
}

void Mixer::RunSilent(std::function<int64_t()> clockMs) {
    if (device_) CloseDevice();
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = Mode::Silent;
    silentClock_ = std::move(clockMs);
    silentLastMs_ = silentClock_ ? silentClock_() : 0;
    // Voices already sounding go on from where they are; nothing fades in silence.
    for (auto& [h, snd] : sounds_) {
        for (MixerVoice& v : snd->voices) v.silentPos = static_cast<double>(VoicePosition(v, false));
        for (MixerVoice& v : snd->tails) RetireVoice(v, retired_);
        snd->tails.clear();
    }
}

void Mixer::AudioCallback(void* self, uint8_t* stream, int len) {
    static_cast<Mixer*>(self)->Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

void Mixer::StartWorker() {
    StopWorker();
    {
        std::lock_guard<std::mutex> lock(workerMutex_);
        workerQuit_ = false;
    }
    worker_ = std::thread([this] { WorkerLoop(); });
}

void Mixer::StopWorker() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(workerMutex_);
        workerQuit_ = true;
    }
    workerWake_.notify_all();
    worker_.join();
}

void Mixer::WorkerLoop() {
    sdlgl::LetThreadRoam();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(workerMutex_);
            workerWake_.wait_for(lock, std::chrono::milliseconds(15), [this] { return workerQuit_; });
            if (workerQuit_) return;
        }
        PumpStreams();
    }
}

void Mixer::PumpStreams() {
    std::vector<std::shared_ptr<StreamVoice>> list;
    {
        std::lock_guard<std::mutex> lock(streamMutex_);
        streams_.erase(std::remove_if(streams_.begin(), streams_.end(),
                                      [](const auto& sv) { return sv->abandoned.load(); }),
                       streams_.end());
        list = streams_;
    }
    for (auto& sv : list) sv->Fill(StreamVoice::kCapacity);
    std::vector<std::shared_ptr<StreamVoice>> dead;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dead.swap(retired_);
        retired_.reserve(64);
    }
    // dead and list release their references here, outside every lock.
}

// ---- mixing ---------------------------------------------------------------

void Mixer::Mix(float* out, int frames) {
    if (!out || frames <= 0) return;
    std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [h, sp] : sounds_) {
        MixerSound& snd = *sp;
        if (snd.voices.empty() && snd.tails.empty()) continue;
        const double step = static_cast<double>(snd.rate) / outputRate_;
        for (MixerVoice& v : snd.voices) MixVoice(snd, v, out, frames, step);
        for (MixerVoice& v : snd.tails) MixVoice(snd, v, out, frames, step);
        // Voices that reached their end go; their streams are freed by the worker.
        auto it = std::remove_if(snd.voices.begin(), snd.voices.end(), [&](MixerVoice& v) {
            if (!v.done) return false;
            RetireVoice(v, retired_);
            snd.remembered = 0;
            return true;
        });
        snd.voices.erase(it, snd.voices.end());
        auto tt = std::remove_if(snd.tails.begin(), snd.tails.end(), [&](MixerVoice& v) {
            if (!v.done) return false;
            RetireVoice(v, retired_);
            return true;
        });
        snd.tails.erase(tt, snd.tails.end());
    }
    limiter_.Process(out, frames);
    if (closeRampLeft_ >= 0) {
        const int total = std::max(1, StopRampFrames());
        for (int i = 0; i < frames; ++i) {
            if (closeRampLeft_ > 0) --closeRampLeft_;
            const float g = static_cast<float>(closeRampLeft_) / static_cast<float>(total);
            out[2 * i] *= g;
            out[2 * i + 1] *= g;
        }
        if (closeRampLeft_ == 0) ++mixesSinceQuiet_;
    }
}

void Mixer::AdvanceSilentLocked() {
    if (mode_ != Mode::Silent || !silentClock_) return;
    const int64_t now = silentClock_();
    const int64_t elapsed = now - silentLastMs_;
    silentLastMs_ = now;
    if (elapsed <= 0) return;
    for (auto& [h, sp] : sounds_) {
        MixerSound& snd = *sp;
        for (MixerVoice& v : snd.voices) {
            double pos = v.silentPos + static_cast<double>(elapsed) * snd.rate / 1000.0;
            if (pos >= static_cast<double>(snd.frames)) {
                const int64_t t = RepeatTarget(snd, v.loopType);
                if (t < 0) {
                    v.done = true;
                    continue;
                }
                const double len = static_cast<double>(snd.frames - t);
                pos = t + std::fmod(pos - static_cast<double>(snd.frames), len);
            }
            v.silentPos = pos;
        }
        auto it = std::remove_if(snd.voices.begin(), snd.voices.end(),
                                 [](const MixerVoice& v) { return v.done; });
        if (it != snd.voices.end()) snd.remembered = 0;
        snd.voices.erase(it, snd.voices.end());
    }
}

// ---- the kit's operations ---------------------------------------------------

int Mixer::Load(const char* path, int voices) {
    if (!path) return -1;
    auto snd = std::make_unique<MixerSound>();
    snd->path = path;
    snd->maxVoices = std::clamp(voices, 1, kMaxVoices);

    uint8_t sig[4] = {0, 0, 0, 0};
    KitFileHandle h = OpenKitFile(path);
    if (!h) {
        LogSoundFailure(path, "cannot open the file");
        return -1;
    }
    const int64_t got = ReadKitFile(sig, 1, 4, h);
    CloseKitFile(h);
    std::string error;
    if (got == 4 && std::memcmp(sig, "RIFF", 4) == 0) {
        std::vector<uint8_t> bytes;
        if (!ReadWholeKitFile(path, bytes)) {
            LogSoundFailure(path, "cannot read the file");
            return -1;
        }
        if (!ParseWave(bytes.data(), bytes.size(), snd->pcm, &error)) {
            LogSoundFailure(path, error);
            return -1;
        }
    } else if (got == 4 && std::memcmp(sig, "OggS", 4) == 0) {
        std::unique_ptr<VorbisStream> vs = VorbisStream::Open(path, &error);
        if (!vs) {
            LogSoundFailure(path, error);
            return -1;
        }
        snd->rate = vs->Rate();
        snd->frames = vs->TotalFrames();
        if (vs->TotalFrames() <= int64_t{kMemorySeconds} * vs->Rate()) {
            // Decoded on the worker, from bytes of its own: it never reads a file.
            vs.reset();
            auto job = std::make_shared<DecodeJob>();
            if (!ReadWholeKitFile(path, job->bytes)) {
                LogSoundFailure(path, "cannot read the file");
                return -1;
            }
            snd->decoding = std::move(job);
        } else {
            snd->streamed = true;
        }
    } else {
        LogSoundFailure(path, "neither Ogg Vorbis nor WAVE");
        return -1;
    }
    if (!snd->streamed && !snd->decoding) {
        snd->rate = snd->pcm.rate;
        snd->frames = snd->pcm.Frames();
    }
    std::shared_ptr<DecodeJob> job = snd->decoding;

    int handle;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        AdvanceSilentLocked();
        handle = nextHandle_++;
        sounds_[handle] = std::move(snd);
    }
    if (job) {
        std::lock_guard<std::mutex> lock(decodeMutex_);
        if (!decoder_.joinable()) {
            decodeQuit_ = false;
            decoder_ = std::thread([this] { DecoderLoop(); });
        }
        decodeQueue_.push_back(std::move(job));
        decodeWake_.notify_one();
    }
    return handle;
}

// ---- decoding -------------------------------------------------------------

void Mixer::DecoderLoop() {
    pthread_setname_np(pthread_self(), "velmora-sounds");
    sdlgl::LetThreadRoam();
    for (;;) {
        std::shared_ptr<DecodeJob> job;
        {
            std::unique_lock<std::mutex> lock(decodeMutex_);
            decodeWake_.wait(lock, [this] { return decodeQuit_ || !decodeQueue_.empty(); });
            if (decodeQuit_) return;
            job = std::move(decodeQueue_.front());
            decodeQueue_.pop_front();
        }
        // Held by the queue alone: its sound was deleted before its turn.
        if (job.use_count() > 1 && job->Claim()) job->Run();
        job.reset();
        {
            std::lock_guard<std::mutex> lock(decodeMutex_);
            ++decodesFinished_;
        }
        decodeDone_.notify_all();
    }
}

void Mixer::StopDecoder() {
    {
        std::lock_guard<std::mutex> lock(decodeMutex_);
        decodeQuit_ = true;
        decodeQueue_.clear();
    }
    decodeWake_.notify_all();
    if (decoder_.joinable()) decoder_.join();
}

std::string Mixer::TakeDecodedLocked(MixerSound& snd) {
    DecodeJob& job = *snd.decoding;
    std::string failure;
    if (job.ok) {
        snd.pcm = std::move(job.pcm);
        snd.rate = snd.pcm.rate;
        snd.frames = snd.pcm.Frames();
    } else {
        // Damaged data: the handle stays and plays silence.
        snd.pcm = PcmSound{};
        snd.frames = 0;
        failure = job.error.empty() ? "damaged Vorbis data" : job.error;
    }
    snd.decoding.reset();
    return failure;
}

void Mixer::WaitDecoded(int s) {
    std::shared_ptr<DecodeJob> job;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const MixerSound* snd = Find(s);
        if (!snd || !snd->decoding) return;
        job = snd->decoding;
    }
    job->Wait();   // outside the lock: the callback keeps mixing
    std::string path, failure;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        MixerSound* snd = Find(s);
        if (!snd || snd->decoding != job) return;
        path = snd->path;
        failure = TakeDecodedLocked(*snd);
    }
    if (!failure.empty()) LogSoundFailure(path.c_str(), failure);
}

bool Mixer::FinishDecoding(int waitMs) {
    uint64_t finished;
    {
        std::lock_guard<std::mutex> lock(decodeMutex_);
        finished = decodesFinished_;
    }
    auto takeDone = [this] {
        std::vector<std::pair<std::string, std::string>> failures;
        bool left = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto& [h, snd] : sounds_) {
                if (!snd->decoding) continue;
                if (!snd->decoding->Done()) {
                    left = true;
                    continue;
                }
                std::string failure = TakeDecodedLocked(*snd);
                if (!failure.empty()) failures.emplace_back(snd->path, std::move(failure));
            }
        }
        for (const auto& [path, why] : failures) LogSoundFailure(path.c_str(), why);
        return !left;
    };
    if (takeDone()) return true;
    if (waitMs <= 0) return false;
    {
        std::unique_lock<std::mutex> lock(decodeMutex_);
        decodeDone_.wait_for(lock, std::chrono::milliseconds(waitMs),
                             [&] { return decodesFinished_ != finished; });
    }
    return takeDone();
}

// Ends every voice of a sound. Streams the game thread lets go of could close
// their file right here, under the lock the callback waits on: with toRetired
// they go to the worker (or the next PumpStreams) to be freed instead.
void Mixer::EndVoicesLocked(MixerSound& snd, bool toRetired) {
    for (std::vector<MixerVoice>* list : {&snd.voices, &snd.tails}) {
        for (MixerVoice& v : *list) {
            if (!v.stream) continue;
            v.stream->abandoned.store(true);
            if (toRetired) retired_.push_back(std::move(v.stream));
        }
        list->clear();
    }
}

// Moves the oldest count voices to the tails, fading out; without a mix to
// fade them (no device) they simply end.
void Mixer::FadeOutLocked(MixerSound& snd, size_t count) {
    count = std::min(count, snd.voices.size());
    const int ramp = StopRampFrames();
    for (size_t i = 0; i < count; ++i) {
        MixerVoice& v = snd.voices[i];
        if (mode_ == Mode::Silent || ramp <= 0) {
            RetireVoice(v, retired_);
            continue;
        }
        v.rampLeft = v.rampTotal = ramp;
        snd.tails.push_back(std::move(v));
    }
    snd.voices.erase(snd.voices.begin(), snd.voices.begin() + static_cast<std::ptrdiff_t>(count));
}

void Mixer::StopLocked(MixerSound& snd) {
    if (!snd.voices.empty()) snd.remembered = VoicePosition(snd.voices.back(), mode_ == Mode::Silent);
    FadeOutLocked(snd, snd.voices.size());
}

int Mixer::Delete(int s) {
    std::unique_ptr<MixerSound> gone;   // freed after the lock is let go
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sounds_.find(s);
    if (it == sounds_.end()) return -1;
    EndVoicesLocked(*it->second, true);
    gone = std::move(it->second);
    sounds_.erase(it);
    return 0;
}

void Mixer::DeleteAll() {
    std::map<int, std::unique_ptr<MixerSound>> gone;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [h, snd] : sounds_) EndVoicesLocked(*snd, true);
    gone.swap(sounds_);
}

int Mixer::Play(int s, int playType, int fromTop) {
    WaitDecoded(s);
    std::unique_lock<std::mutex> lock(mutex_);
    AdvanceSilentLocked();
    MixerSound* snd = Find(s);
    if (!snd) return -1;

    MixerVoice v;
    v.loopType = playType == kPlayLoop;
    int64_t start = fromTop ? 0 : snd->remembered;
    if (start < 0 || start >= snd->frames) start = 0;
    v.cursor = start;
    v.aPos = v.bPos = start;
    v.silentPos = static_cast<double>(start);

    if (snd->streamed && mode_ != Mode::Silent) {
        // Open and start decoding outside the lock: the callback keeps mixing.
        const std::string path = snd->path;
        const int64_t target = RepeatTarget(*snd, v.loopType);
        lock.unlock();
        std::string error;
        auto sv = std::make_shared<StreamVoice>();
        sv->dec = VorbisStream::Open(path.c_str(), &error);
        if (!sv->dec || !sv->dec->Seek(start)) {
            LogSoundFailure(path.c_str(), sv->dec ? "cannot seek in the stream" : error);
            return -1;
        }
        sv->total = sv->dec->TotalFrames();
        sv->decodePos = start;
        sv->repeatTarget.store(target);
        sv->Fill(kPrefillFrames);
        lock.lock();
        snd = Find(s);
        if (!snd) return -1;
        v.stream = sv;
        {
            std::lock_guard<std::mutex> sl(streamMutex_);
            streams_.push_back(sv);
        }
        workerWake_.notify_all();
    }

    if (static_cast<int>(snd->voices.size()) >= snd->maxVoices) FadeOutLocked(*snd, 1);
    v.serial = ++voiceSerial_;
    const uint64_t serial = v.serial;
    snd->voices.push_back(std::move(v));

    // The normal type returns when the sound has ended; a repeating sound never
    // ends, and without a device nothing would end it, so those return at once.
    if (playType == kPlayNormal && mode_ == Mode::Device && RepeatTarget(*snd, false) < 0) {
        for (;;) {
            MixerSound* cur = Find(s);
            if (!cur || std::none_of(cur->voices.begin(), cur->voices.end(),
                                     [&](const MixerVoice& x) { return x.serial == serial; }))
                break;
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            lock.lock();
        }
    }
    return 0;
}

int Mixer::Stop(int s) {
    std::lock_guard<std::mutex> lock(mutex_);
    AdvanceSilentLocked();
    MixerSound* snd = Find(s);
    if (!snd) return -1;
    StopLocked(*snd);
    return 0;
}

int Mixer::IsPlaying(int s) {
    std::lock_guard<std::mutex> lock(mutex_);
    AdvanceSilentLocked();
    MixerSound* snd = Find(s);
    if (!snd) return -1;
    return snd->voices.empty() ? 0 : 1;
}

int Mixer::SetLevel(int level, int s) {
    std::lock_guard<std::mutex> lock(mutex_);
    MixerSound* snd = Find(s);
    if (!snd) return -1;
    snd->gain = static_cast<float>(SoundLevelToGain(level));
    return 0;
}

int Mixer::SetLoopStart(int ms, int s) {
    std::lock_guard<std::mutex> lock(mutex_);
    AdvanceSilentLocked();
    MixerSound* snd = Find(s);
    if (!snd) return -1;
    snd->loopFrame = ms < 0 ? -1 : static_cast<int64_t>(ms) * snd->rate / 1000;
    for (MixerVoice& v : snd->voices)
        if (v.stream) v.stream->repeatTarget.store(RepeatTarget(*snd, v.loopType));
    return 0;
}

// ---- facts ----------------------------------------------------------------

int Mixer::SourceRate(int s) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const MixerSound* snd = Find(s);
    return snd ? snd->rate : -1;
}

int64_t Mixer::LengthFrames(int s) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const MixerSound* snd = Find(s);
    return snd ? snd->frames : -1;
}

bool Mixer::IsStreamed(int s) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const MixerSound* snd = Find(s);
    return snd && snd->streamed;
}

int64_t Mixer::RememberedPosition(int s) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const MixerSound* snd = Find(s);
    return snd ? snd->remembered : -1;
}

int64_t Mixer::PlayPosition(int s) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const MixerSound* snd = Find(s);
    if (!snd || snd->voices.empty()) return -1;
    return VoicePosition(snd->voices.back(), mode_ == Mode::Silent);
}

Limiter::Facts Mixer::LimiterFacts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return limiter_.facts();
}

int Mixer::VoiceCount(int s) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const MixerSound* snd = Find(s);
    return snd ? static_cast<int>(snd->voices.size()) : -1;
}
