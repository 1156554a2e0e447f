// The sound mixer of the SDL/GL backend: sound handles (Ogg Vorbis and WAVE read
// through the kit's file access), up to N voices per handle, loop points,
// volume levels, and the mix itself into stereo float at the output rate. The
// SDL audio device pulls Mix(); without a device the mixer runs silent and
// play state follows the clock. Every public call is safe from the game thread
// while the device plays. Ogg sounds kept in memory are decoded by a worker of
// their own after Load returns; a sound sounds only once it is whole.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Keeps the mix at or under kMixLimit. A frame that would go over it sets the
// gain (both sides alike) so that it lands on the limit, at once; the gain holds
// a while, then returns to unity slowly, so one loud moment turns the mix down
// smoothly instead of clipping it, and what stays under the limit passes
// unchanged, bit for bit. NaN becomes silence.
class Limiter {
public:
    static constexpr double kHoldMs = 40;
    static constexpr double kReleaseMs = 150;   // time constant back towards unity

    explicit Limiter(int rate);
    // Limits frames x 2 interleaved floats in place.
    void Process(float* stereo, int frames);

    struct Facts {
        int64_t frames = 0;          // frames processed
        int64_t overFullScale = 0;   // samples at or past full scale as they came in
        int64_t limitedFrames = 0;   // frames let out at a gain below unity
        float peakIn = 0;            // the loudest sample that came in
        float lowestGain = 1;
    };
    const Facts& facts() const { return facts_; }
    float gain() const { return gain_; }

private:
    float gain_ = 1.0f;
    int holdLeft_ = 0;
    int holdFrames_;
    float release_;   // share of the distance to unity covered each frame
    Facts facts_;
};

struct MixerSound;    // a loaded handle (internal)
struct StreamVoice;   // the decoder of one streamed voice (internal)
struct DecodeJob;     // a sound on its way to memory (internal)

class Mixer {
public:
    // Sounds that decode to at most this long are kept decoded in memory;
    // longer Ogg files are streamed from the file while they play.
    static constexpr int kMemorySeconds = 10;
    // A voice stopped while it sounds (Stop, a voice cut for a new one, the
    // device closing) fades out over this long rather than ending on a click.
    static constexpr int kStopRampMs = 5;

    explicit Mixer(int outputRate = 48000);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // ---- output ----------------------------------------------------------
    // Opens the default SDL audio device (SDL_INIT_AUDIO only) as stereo float
    // and starts pulling Mix() from its callback, with a worker decoding
    // streamed music ahead. False when there is no device: the mixer then runs
    // silent on the monotonic clock (RunSilent) and every call still works.
    bool OpenDevice();
    // Closes the device (and the audio subsystem it opened); sounds stay loaded.
    // What sounds is first faded out over the stop ramp and let play out.
    void CloseDevice();
    bool HasDevice() const { return device_ != 0; }
    int OutputRate() const { return outputRate_; }
    const std::string& DeviceName() const { return deviceName_; }

    // No-device mode: nothing is decoded; voices advance by the time clockMs()
    // (milliseconds) says has passed, so IsPlaying ends a sound after its length
    // and Stop remembers where it was. OpenDevice falls back to this with the
    // monotonic clock; tests pass a clock of their own. Until either runs, the
    // mixer advances only through Mix() (the manual mode tests drive).
    void RunSilent(std::function<int64_t()> clockMs);

    // ---- the kit's sound operations (results as the kit's) ---------------
    // Loads an .ogg or .wav through OpenKitFile/ReadKitFile. voices: how many
    // may sound at once (<= 0 means 1). Handle >= 1, or -1 (with a log line).
    // The file is read and its header checked here; an Ogg sound kept in memory
    // is decoded afterwards, on the decoding worker. Its first Play waits for
    // that (decoding it right there when the worker has not begun it); a file
    // whose data turns out damaged is logged then and stays silent.
    int Load(const char* path, int voices);
    // Sounds Load left decoding: takes in those the worker has finished (and
    // logs the damaged ones), waiting up to waitMs for one more when some are
    // left. True once none are left.
    bool FinishDecoding(int waitMs);
    // Frees a handle (its voices stop). 0 / -1.
    int Delete(int s);
    void DeleteAll();
    // playType 0 normal (waits for the end when a device plays and the sound
    // does not repeat), 1 background, 3 loop. fromTop 1 starts at the first
    // frame, 0 where the handle last stopped. A handle already sounding gets
    // another voice; past its voice count the oldest voice is cut.
    int Play(int s, int playType, int fromTop);
    // Stops every voice of the handle and remembers the newest one's position.
    // The handle stops at once (IsPlaying 0, no voice counted); what it was
    // playing fades out over the stop ramp in the mix.
    int Stop(int s);
    // 1 while any voice sounds, 0 when none, -1 for an invalid handle.
    int IsPlaying(int s);
    // Level in hundredths of a decibel (10000 unity, <= 0 silent); applies at
    // once to sounding voices and to later plays.
    int SetLevel(int level, int s);
    // Loop start in milliseconds (frame = ms * rate / 1000, rounded down); once
    // set (>= 0) every play of the handle jumps back there at its end, without a
    // gap. -1 clears it; the loop type without one repeats from the start.
    int SetLoopStart(int ms, int s);

    // ---- mixing ----------------------------------------------------------
    // Adds every sounding voice into out (frames x 2 interleaved floats,
    // overwritten), linear resampling, mono to both sides, then through the
    // limiter: never past kMixLimit.
    void Mix(float* out, int frames);
    // Decodes ahead for streamed voices: the worker's step, for tests in the
    // manual mode. Never called from the audio callback.
    void PumpStreams();

    // ---- facts, for tests and the log ------------------------------------
    int SourceRate(int s) const;            // -1 for an invalid handle
    int64_t LengthFrames(int s) const;      // decoded length in source frames
    bool IsStreamed(int s) const;
    int64_t RememberedPosition(int s) const;   // where a fromTop 0 play starts
    int64_t PlayPosition(int s) const;   // the newest voice's next frame (as of the last mix), else -1
    int VoiceCount(int s) const;            // voices sounding now (not those fading out)
    int StopRampFrames() const { return outputRate_ * kStopRampMs / 1000; }
    Limiter::Facts LimiterFacts() const;

private:
    enum class Mode { Manual, Device, Silent };
    MixerSound* Find(int s) const;
    void AdvanceSilentLocked();
    void StopLocked(MixerSound& snd);
    void FadeOutLocked(MixerSound& snd, size_t count);
    void EndVoicesLocked(MixerSound& snd, bool toRetired);
    void WorkerLoop();
    void StartWorker();
    void StopWorker();
    void DecoderLoop();
    void StopDecoder();
    // Takes a finished decoding into its sound; the log line for a damaged one.
    static std::string TakeDecodedLocked(MixerSound& snd);
    // Waits until the handle's sound is whole (or gone).
    void WaitDecoded(int s);
    static void AudioCallback(void* self, uint8_t* stream, int len);

    mutable std::mutex mutex_;   // guards everything below but the streams' rings
    std::map<int, std::unique_ptr<MixerSound>> sounds_;
    int nextHandle_ = 1;
    int outputRate_;
    Mode mode_ = Mode::Manual;
    uint32_t device_ = 0;        // SDL_AudioDeviceID
    bool audioSubsystem_ = false;
    std::string deviceName_;
    uint64_t voiceSerial_ = 0;
    Limiter limiter_;
    // The device closing: the whole mix fades over the stop ramp, then stays
    // silent; the mixes handed out since are counted.
    int closeRampLeft_ = -1;   // -1 while not closing
    int mixesSinceQuiet_ = 0;
    int deviceFrames_ = 1024;   // the device's buffer

    std::function<int64_t()> silentClock_;
    int64_t silentLastMs_ = 0;

    // Streamed voices the worker feeds, and the ones the audio callback let go
    // of (freed by the worker, never inside the callback).
    std::mutex streamMutex_;
    std::vector<std::shared_ptr<StreamVoice>> streams_;
    std::vector<std::shared_ptr<StreamVoice>> retired_;   // under mutex_
    std::thread worker_;
    std::mutex workerMutex_;
    std::condition_variable workerWake_;
    bool workerQuit_ = false;

    // The decoding worker (started by the first sound it is given) and its queue.
    std::thread decoder_;
    std::mutex decodeMutex_;
    std::condition_variable decodeWake_;   // a job queued, or quitting
    std::condition_variable decodeDone_;   // a job finished
    std::deque<std::shared_ptr<DecodeJob>> decodeQueue_;
    uint64_t decodesFinished_ = 0;
    bool decodeQuit_ = false;
};
