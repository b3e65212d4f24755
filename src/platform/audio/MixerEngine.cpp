// The sound engine over SDL2_mixer.
//
// Music (a looped sound) is streamed: SDL_mixer's one music stream reads the
// file through its reader on the mixer thread. Every other sound is decoded
// whole when it is created and played on a mixer channel of its own. A sound
// created paused is not handed to the mixer until it is first unpaused, so it
// neither sounds nor advances before that.
//
// The mixer reports the end of a channel or of the music on its own thread; it
// only stores the serial number of the sound that ended, and the sounds compare
// it with their own. A channel's play position is counted from the bytes the
// mixer has taken from its sound.
#include "platform/audio/Engine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <set>

namespace audio {
namespace {

constexpr int kMaxChannels = 256;
// The pool grows by 16 channels whenever none is free (16, 32, 48 and so on) and stops at 256, the
// size of g_channels.
constexpr int kChannelStep = 16;

// Slots are static, so the pointer that countMixedBytes gets as its user data stays valid while
// sounds and engines come and go. The main thread sets serial and resets bytes; the callbacks set
// ended and add to bytes.
struct ChannelSlot {
    std::atomic<std::uint64_t> serial{0};  // the sound started on this channel
    std::atomic<std::uint64_t> ended{0};   // the last sound that ended on it
    std::atomic<std::uint64_t> bytes{0};   // bytes of the current sound mixed so far
};

ChannelSlot g_channels[kMaxChannels];
std::atomic<std::uint64_t> g_musicSerial{0};
std::atomic<std::uint64_t> g_musicEnded{0};
std::atomic<bool> g_mixerTaken{false};
// Only start() advances it, on the main thread, so it need not be atomic. The first serial is 1,
// which leaves 0 in the slots to mean that nothing has started or ended.
std::uint64_t g_lastSerial = 0;  // serials never repeat within the process

// Runs when a chunk plays out and also when Mix_HaltChannel cuts it off. SDL_mixer forbids calls
// to its own functions from here, so isFinished() picks the result up later.
void SDLCALL onChannelFinished(int channel) {
    if (channel >= 0 && channel < kMaxChannels) {
        g_channels[channel].ended.store(g_channels[channel].serial.load());
    }
}

void SDLCALL onMusicFinished() { g_musicEnded.store(g_musicSerial.load()); }

// Registered as a channel effect, but it leaves the samples as they are. len is in bytes of the
// output format, the same unit as bytesPerSecond. Relaxed order is enough because the count
// announces no other data.
void SDLCALL countMixedBytes(int, void*, int len, void* slot) {
    if (len > 0) {
        static_cast<ChannelSlot*>(slot)->bytes.fetch_add(static_cast<std::uint64_t>(len), std::memory_order_relaxed);
    }
}

// --- SDL_RWops over a FileReader -------------------------------------------

FileReader* readerOf(SDL_RWops* rw) { return static_cast<FileReader*>(rw->hidden.unknown.data1); }

Sint64 SDLCALL rwSize(SDL_RWops* rw) { return readerOf(rw)->getSize(); }

Sint64 SDLCALL rwSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    FileReader* reader = readerOf(rw);
    bool ok = false;
    switch (whence) {
        case RW_SEEK_SET:
            ok = reader->seek(offset, false);
            break;
        case RW_SEEK_CUR:
            ok = reader->seek(offset, true);
            break;
        case RW_SEEK_END:
            // The offset is normally negative here: in a file of 1000 bytes, -128 goes to byte
            // 872.
            ok = reader->seek(reader->getSize() + offset, false);
            break;
        default:
            break;
    }
    if (!ok) {
        // SDL_SetError returns -1, which is how an SDL seek reports failure.
        return SDL_SetError("cannot seek in %s", reader->getFileName().c_str());
    }
    return reader->getPos();
}

size_t SDLCALL rwRead(SDL_RWops* rw, void* ptr, size_t size, size_t maxnum) {
    // The division finds an overflow before size * maxnum is computed; a wrapped product would ask
    // for too few bytes.
    if (size == 0 || maxnum == 0 || maxnum > SIZE_MAX / size) {
        return 0;
    }
    FileReader* reader = readerOf(rw);
    auto* out = static_cast<unsigned char*>(ptr);
    const size_t wanted = size * maxnum;
    size_t done = 0;
    // One read may deliver less than was asked, so the loop goes on until the request is filled or
    // the reader has nothing more. A piece is capped at INT_MAX because FileReader::read takes an
    // int.
    while (done < wanted) {
        const int piece = static_cast<int>(std::min<size_t>(wanted - done, INT_MAX));
        const int got = reader->read(out + done, piece);
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    // SDL expects whole objects, not bytes: with size 4 and 38 bytes read the result is 9,
    // although the reader has moved past the last 2 bytes as well.
    return done / size;
}

size_t SDLCALL rwWrite(SDL_RWops*, const void*, size_t, size_t) {
    SDL_SetError("sound files are read only");
    return 0;
}

int SDLCALL rwClose(SDL_RWops* rw) {
    delete readerOf(rw);
    SDL_FreeRW(rw);
    return 0;
}

// Takes over the reader. If SDL_AllocRW fails, the reader is destroyed on return; otherwise it
// belongs to data1 until rwClose deletes it.
SDL_RWops* makeRWops(std::unique_ptr<FileReader> reader) {
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) {
        return nullptr;
    }
    rw->size = rwSize;
    rw->seek = rwSeek;
    rw->read = rwRead;
    rw->write = rwWrite;
    rw->close = rwClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = reader.release();
    return rw;
}

// Maps 0.0 to 1.0 onto SDL_mixer's 0 to 128, so 0.5 becomes 64. Callers pass volume_, which
// setVolume has already clamped.
int toMixerVolume(float volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }

// --- sounds ------------------------------------------------------------------

class MixerSound;

// What the engine shares with its sounds. Main thread only.
struct MixerState {
    bool open = false;       // the mixer's output is open
    int bytesPerSecond = 0;  // of the mixer's output format
    int allocatedChannels = 0;
    std::vector<bool> channelInUse;  // held by a sound until it is stopped or dropped
    // The sound that holds the mixer's one music stream, from its creation (even while paused)
    // until release() clears the pointer. The destructor calls release(), so the pointer does not
    // outlive the sound.
    MixerSound* streamOwner = nullptr;
    std::set<MixerSound*> sounds;  // every live sound, let go when the engine closes

    // Returns the lowest free channel, growing the pool when needed, or -1 when 256 are held. With
    // 16 channels held, the pool grows to 32 and channel 16 is returned. A channel whose sound has
    // played out stays held until that sound is released, because isFinished() still reads its
    // slot.
    int takeChannel() {
        for (int i = 0; i < allocatedChannels; ++i) {
            if (!channelInUse[i]) {
                channelInUse[i] = true;
                return i;
            }
        }
        if (allocatedChannels >= kMaxChannels) {
            return -1;
        }
        const int first = allocatedChannels;
        allocatedChannels = std::min(allocatedChannels + kChannelStep, kMaxChannels);
        Mix_AllocateChannels(allocatedChannels);
        channelInUse.resize(allocatedChannels, false);
        channelInUse[first] = true;
        return first;
    }
};

class MixerSound final : public Sound {
public:
    // Exactly one of chunk and music must be set, since the length is taken from chunk_ when there
    // is no music. The sound owns what it is given and frees it in release().
    MixerSound(std::shared_ptr<MixerState> state, Mix_Chunk* chunk, Mix_Music* music, bool looped)
        : state_(std::move(state)), chunk_(chunk), music_(music), looped_(looped) {
        state_->sounds.insert(this);
        if (music_ != nullptr) {
            const double seconds = Mix_MusicDuration(music_);
            lengthMs_ = seconds < 0 ? -1 : static_cast<int>(std::lround(seconds * 1000.0));
        } else if (state_->bytesPerSecond > 0) {
            // At 44100 Hz, 2 channels and 16 bits, bytesPerSecond is 176400, so 352800 bytes give
            // 2000 ms. The product needs 64 bits: alen * 1000 passes the 32-bit range at about 4.3
            // million bytes.
            lengthMs_ = static_cast<int>(static_cast<std::uint64_t>(chunk_->alen) * 1000 /
                                         static_cast<std::uint64_t>(state_->bytesPerSecond));
        }
    }

    ~MixerSound() override {
        release();
        state_->sounds.erase(this);
    }

    void setVolume(float volume) override {
        volume_ = std::clamp(volume, 0.0f, 1.0f);
        // Before the start the value is only kept, and start() applies it. After the end nothing
        // is sent: the music volume is global, and once this sound is released the stream may
        // belong to another one.
        if (!started_ || isFinished()) {
            return;
        }
        if (music_ != nullptr) {
            Mix_VolumeMusic(toMixerVolume(volume_));
        } else if (channel_ >= 0) {
            Mix_Volume(channel_, toMixerVolume(volume_));
        }
    }

    float getVolume() const override { return volume_; }

    void setIsPaused(bool paused) override {
        const bool was = paused_;
        paused_ = paused;
        if (released_) {
            return;
        }
        // Starting depends on started_, not on a change of paused_. A new sound already has
        // paused_ false, and play2D relies on setIsPaused(false) still starting it.
        if (!started_) {
            if (!paused) {
                start();
            }
            return;
        }
        if (paused == was || isFinished()) {
            return;
        }
        if (music_ != nullptr) {
            paused ? Mix_PauseMusic() : Mix_ResumeMusic();
        } else if (channel_ >= 0) {
            paused ? Mix_Pause(channel_) : Mix_Resume(channel_);
        }
    }

    bool getIsPaused() const override { return paused_; }

    void stop() override { release(); }

    bool isFinished() const override {
        // These cases must be ruled out first, because channel_ may then be -1 and would index
        // g_channels out of range below.
        if (released_ || startFailed_) {
            return true;
        }
        if (!started_) {
            return false;
        }
        if (music_ != nullptr) {
            return g_musicEnded.load() == serial_;
        }
        return g_channels[channel_].ended.load() == serial_;
    }

    bool isLooped() const override { return looped_; }

    int getPlayPosition() const override {
        if (isFinished()) {
            return -1;
        }
        if (!started_) {
            return 0;
        }
        if (music_ != nullptr) {
            const double seconds = Mix_GetMusicPosition(music_);
            return seconds < 0 ? -1 : static_cast<int>(std::lround(seconds * 1000.0));
        }
        const std::uint64_t length = chunk_->alen;
        if (length == 0 || state_->bytesPerSecond <= 0) {
            return 0;
        }
        std::uint64_t bytes = g_channels[channel_].bytes.load(std::memory_order_relaxed);
        // With 352800 bytes of sound at 176400 bytes per second and 441000 bytes mixed, a looped
        // sound is 88200 bytes into its second pass, which is 500 ms; an unlooped one is held at
        // its end, 2000 ms.
        bytes = looped_ ? bytes % length : std::min(bytes, length);
        return static_cast<int>(bytes * 1000 / static_cast<std::uint64_t>(state_->bytesPerSecond));
    }

    int getPlayLength() const override { return lengthMs_; }

    // The engine is closing: give the mixer's resources back now.
    void detach() { release(); }

private:
    // Runs at most once per sound. A failure is not reported to the caller: startFailed_ makes the
    // sound count as finished.
    void start() {
        started_ = true;
        serial_ = ++g_lastSerial;
        if (music_ != nullptr) {
            // Stored before playing, because the music could end on the mixer thread before
            // Mix_PlayMusic returns, and onMusicFinished must then find this serial.
            g_musicSerial.store(serial_);
            Mix_VolumeMusic(toMixerVolume(volume_));
            // -1 repeats without end in both play calls. To play once, music takes 1 (the number
            // of plays), while a channel takes 0 (the number of extra repeats).
            if (Mix_PlayMusic(music_, looped_ ? -1 : 1) != 0) {
                startFailed_ = true;
            }
            return;
        }
        channel_ = state_->takeChannel();
        if (channel_ < 0) {
            startFailed_ = true;  // every channel is taken: the sound ends at once
            return;
        }
        ChannelSlot& slot = g_channels[channel_];
        // The channel is idle here, so the slot can be set up before the mixer thread uses it.
        // Doing this after Mix_PlayChannel could lose counted bytes or record an old serial as
        // ended.
        slot.bytes.store(0);
        slot.serial.store(serial_);
        Mix_Volume(channel_, toMixerVolume(volume_));
        // SDL_mixer drops a channel's effects when the channel finishes, so the counter is
        // registered anew for each start, and before playing so that the first bytes count.
        Mix_RegisterEffect(channel_, countMixedBytes, nullptr, &slot);
        if (Mix_PlayChannel(channel_, chunk_, looped_ ? -1 : 0) < 0) {
            Mix_UnregisterAllEffects(channel_);
            state_->channelInUse[channel_] = false;
            channel_ = -1;
            startFailed_ = true;
        }
    }

    // The common end for stop(), detach() and the destructor; released_ lets only the first call
    // act. A sound that outlives the engine was released by detach(), so its later calls no longer
    // reach the mixer.
    void release() {
        if (released_) {
            return;
        }
        released_ = true;
        if (music_ != nullptr) {
            // Mix_HaltMusic acts on the global stream, so it is called only if this sound actually
            // started playing on it.
            if (started_ && !startFailed_) {
                Mix_HaltMusic();
            }
            Mix_FreeMusic(music_);
            music_ = nullptr;
            if (state_->streamOwner == this) {
                state_->streamOwner = nullptr;
            }
        }
        if (chunk_ != nullptr) {
            if (channel_ >= 0) {
                // Halting comes first, so that the mixer thread has stopped reading the samples
                // before the chunk is freed and the channel is offered to another sound.
                Mix_HaltChannel(channel_);
                state_->channelInUse[channel_] = false;
                channel_ = -1;
            }
            Mix_FreeChunk(chunk_);
            chunk_ = nullptr;
        }
    }

    // Shared, so that a sound dropped after the engine can still erase itself from the set of
    // sounds.
    std::shared_ptr<MixerState> state_;
    Mix_Chunk* chunk_;
    Mix_Music* music_;
    const bool looped_;
    float volume_ = 1.0f;
    bool paused_ = false;
    bool started_ = false;
    bool startFailed_ = false;
    bool released_ = false;
    int channel_ = -1;
    std::uint64_t serial_ = 0;
    int lengthMs_ = -1;
};

// A sound of an engine without any mixer: it never sounds; a sound played
// once counts as finished at once, a looped one plays on until it is stopped.
class SilentSound final : public Sound {
public:
    SilentSound(bool looped, bool paused) : looped_(looped), paused_(paused) {}
    void setVolume(float volume) override { volume_ = std::clamp(volume, 0.0f, 1.0f); }
    float getVolume() const override { return volume_; }
    void setIsPaused(bool paused) override { paused_ = paused; }
    bool getIsPaused() const override { return paused_; }
    void stop() override { stopped_ = true; }
    bool isFinished() const override { return stopped_ || !looped_; }
    bool isLooped() const override { return looped_; }
    int getPlayPosition() const override { return isFinished() ? -1 : 0; }
    int getPlayLength() const override { return -1; }

private:
    const bool looped_;
    bool paused_;
    bool stopped_ = false;
    float volume_ = 1.0f;
};

// --- the engine ----------------------------------------------------------------

class MixerEngine final : public Engine {
public:
    explicit MixerEngine(int driver) : state_(std::make_shared<MixerState>()) {
        info_.driver = "none";
        // Tests and claims the mixer in one step. The engine that comes second keeps state_->open
        // false, so play2D hands out SilentSound, and ownsMixer_ false, so its destructor leaves
        // the flag alone.
        if (g_mixerTaken.exchange(true)) {
            info_.note = "another sound engine is running";
            return;
        }
        ownsMixer_ = true;
        std::string why;
        if (driver == DriverNull) {
            why = "the null output driver is chosen";
        } else if (openOutput(nullptr, why)) {
            // SDL can end up on its dummy driver without being forced to here, for example through
            // the SDL_AUDIODRIVER environment variable.
            info_.audible = info_.driver != "dummy";
            if (!info_.audible) {
                info_.note = "the output driver discards the sound";
            }
            return;
        }
        // Play silently in real time, so that sounds still take their time and end.
        std::string silentWhy;
        // If this fails too, the note joins both reasons and sounds become SilentSound objects.
        if (!openOutput("dummy", silentWhy)) {
            why += "; " + silentWhy;
        }
        info_.audible = false;
        info_.note = why;
    }

    ~MixerEngine() override {
        // The game may still hold these sounds. They must return their chunks, music and channels
        // while the mixer is open; their own destructors remove them from the set later.
        const std::set<MixerSound*> live = state_->sounds;
        for (MixerSound* sound : live) {
            sound->detach();
        }
        if (state_->open) {
            // The callbacks are removed before the final halts, then the calls below undo
            // openOutput in reverse order.
            Mix_HookMusicFinished(nullptr);
            Mix_ChannelFinished(nullptr);
            Mix_HaltChannel(-1);
            Mix_HaltMusic();
            Mix_CloseAudio();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            state_->open = false;
        }
        if (ownsMixer_) {
            g_mixerTaken.store(false);
        }
    }

    void addFileFactory(std::shared_ptr<FileFactory> factory) override { factory_ = std::move(factory); }

    std::shared_ptr<Sound> play2D(const std::string& path, bool looped, bool startPaused, StreamMode mode) override {
        lastError_.clear();
        if (!factory_) {
            lastError_ = "no file factory to open " + path;
            return nullptr;
        }
        std::unique_ptr<FileReader> reader = factory_->createFileReader(path);
        if (!reader) {
            lastError_ = "cannot open " + path;
            return nullptr;
        }
        // Checked only after the file was opened, so a missing file gives null even without a
        // mixer. The reader is dropped unread.
        if (!state_->open) {
            return std::make_shared<SilentSound>(looped, startPaused);
        }
        SDL_RWops* rw = makeRWops(std::move(reader));
        if (rw == nullptr) {
            lastError_ = "cannot read " + path + ": " + SDL_GetError();
            return nullptr;
        }
        // A finished stream still counts as taken until its sound is stopped or dropped. Meanwhile
        // a further looped sound, or one asked for with Stream, is decoded whole instead.
        const bool stream =
            (mode == StreamMode::Stream || (mode == StreamMode::Auto && looped)) && state_->streamOwner == nullptr;
        std::shared_ptr<MixerSound> sound;
        if (stream) {
            // The 1 hands rw to SDL_mixer, which closes it on failure too, so nothing is cleaned
            // up here. On success the music keeps reading through it until Mix_FreeMusic.
            Mix_Music* music = Mix_LoadMUS_RW(rw, 1);
            if (music == nullptr) {
                lastError_ = "cannot decode " + path + ": " + Mix_GetError();
                return nullptr;
            }
            sound = std::make_shared<MixerSound>(state_, nullptr, music, looped);
            state_->streamOwner = sound.get();
        } else {
            // Decodes into the mixer's output format, which is why alen can be divided by
            // bytesPerSecond.
            Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
            if (chunk == nullptr) {
                lastError_ = "cannot decode " + path + ": " + Mix_GetError();
                return nullptr;
            }
            sound = std::make_shared<MixerSound>(state_, chunk, nullptr, looped);
        }
        sound->setIsPaused(startPaused);
        return sound;
    }

    OutputInfo getOutputInfo() const override { return info_; }
    std::string getLastError() const override { return lastError_; }

private:
    bool openOutput(const char* forcedDriver, std::string& why) {
        if (forcedDriver != nullptr) {
            // SDL reads the hint while audio is initialised. Override priority beats the
            // environment variable, and the reset below keeps the choice from reaching later
            // initialisations.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, forcedDriver, SDL_HINT_OVERRIDE);
        }
        const int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
        if (forcedDriver != nullptr) {
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        }
        if (rc != 0) {
            why = std::string("no sound output: ") + SDL_GetError();
            return false;
        }
        Mix_Init(MIX_INIT_OGG);
        // The device may change the rate and channel count but not the sample format, so the real
        // values are queried below: 48000 Hz in stereo gives 192000 bytes per second.
        if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
            why = std::string("cannot open the sound output: ") + Mix_GetError();
            Mix_Quit();
            // SDL counts subsystem starts. Without this the second attempt would find audio
            // already running and the forced driver would have no effect.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        int frequency = 0;
        int channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        state_->bytesPerSecond = frequency * channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
        state_->allocatedChannels = Mix_AllocateChannels(kChannelStep);
        state_->channelInUse.assign(state_->allocatedChannels, false);
        Mix_ChannelFinished(onChannelFinished);
        Mix_HookMusicFinished(onMusicFinished);
        state_->open = true;
        const char* name = SDL_GetCurrentAudioDriver();
        info_.driver = name != nullptr ? name : "unknown";
        info_.frequency = frequency;
        info_.channels = channels;
        return true;
    }

    std::shared_ptr<MixerState> state_;
    std::shared_ptr<FileFactory> factory_;
    OutputInfo info_;
    std::string lastError_;
    bool ownsMixer_ = false;
};

}  // namespace

std::unique_ptr<Engine> createEngine(int driver) { return std::make_unique<MixerEngine>(driver); }

// The start and quit are counted by SDL, so a running engine keeps its output. The list is empty
// when audio cannot start or SDL reports a count of -1.
std::vector<std::string> listOutputDevices() {
    std::vector<std::string> names;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return names;
    }
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        names.emplace_back(name != nullptr ? name : "");
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

}  // namespace audio
