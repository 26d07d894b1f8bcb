// The built sounds and particle definitions: every file of the asset manifests is in the asset folder,
// decodes the way the game's mixer decodes it, and has the character its use needs (levels, lengths,
// loops that meet at the seam, particle textures that exist).
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/render/ImageCodec.h"
#include "engine/scene/ParticleSystem.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> manifest(const std::string& name) {
    std::ifstream in(fs::path(PP_SOURCE_DIR) / "assets" / "manifest" / name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

fs::path built(const std::string& file) { return fs::path(PP_ASSET_DIR) / file; }

// A sound decoded by SDL2_mixer as the game plays effects: left channel, -1..1.
struct Decoded {
    bool ok = false;
    std::string error;
    std::vector<double> left;
    int rate = 0;
    double seconds() const { return rate ? static_cast<double>(left.size()) / rate : 0.0; }
    double peak() const {
        double p = 0;
        for (double v : left) p = std::max(p, std::abs(v));
        return p;
    }
    double rms(size_t from = 0, size_t count = SIZE_MAX) const {
        count = std::min(count, left.size() - from);
        double s = 0;
        for (size_t i = from; i < from + count; ++i) s += left[i] * left[i];
        return count ? std::sqrt(s / static_cast<double>(count)) : 0.0;
    }
};

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double dbfs(double v) { return 20.0 * std::log10(std::max(v, 1e-9)); }

class AssetSounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ready_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
        if (ready_) {
            Uint16 format = 0;
            int channels = 0;
            Mix_QuerySpec(&rate_, &format, &channels);
            ready_ = format == AUDIO_S16SYS && channels == 2;
        }
    }
    static void TearDownTestSuite() {
        if (ready_) Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ready_ = false;
    }
    void SetUp() override { ASSERT_TRUE(ready_) << "SDL2_mixer did not open the dummy device: " << Mix_GetError(); }

    static Decoded decode(const fs::path& file) {
        Decoded d;
        Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
        if (!chunk) {
            d.error = Mix_GetError();
            return d;
        }
        const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
        const size_t frames = chunk->alen / 4;
        d.left.resize(frames);
        for (size_t i = 0; i < frames; ++i) d.left[i] = s[2 * i] / 32768.0;
        Mix_FreeChunk(chunk);
        d.rate = rate_;
        d.ok = frames > 0;
        if (!d.ok) d.error = "no samples";
        return d;
    }

    static inline bool ready_ = false;
    static inline int rate_ = 0;
};

// What the game asks of particular sounds: loops, lengths set by the game's timing, the music's range.
struct SoundNeed {
    const char* file;
    bool loops;
    double minSeconds, maxSeconds;
};
const SoundNeed kNeeds[] = {
    {"background.mp3", true, 20.0, 60.0},            // gentle music loop
    {"Fried sound.mp3", true, 1.0, 10.0},            // loops while the stove is on
    {"drink fill sound.mp3", true, 1.64, 1.66},      // restarted every 1.65 s while pouring, loops while drinking
    {"Rub Sound5.mp3", false, 2.5, 4.5},             // one rub sound per 4 s hold-off; the oil pours for 4.5 s
    {"Bread in toster sound.mp3", false, 4.0, 6.0},  // the toast pops up 4 s after the lever goes down
};
const SoundNeed* needOf(const std::string& file) {
    for (const auto& n : kNeeds)
        if (file == n.file) return &n;
    return nullptr;
}
constexpr const char* kMusic = "background.mp3";

TEST(AssetManifests, NameEverySoundAndParticleFileOnce) {
    for (const char* name : {"sounds.txt", "particles.txt"}) {
        auto files = manifest(name);
        EXPECT_FALSE(files.empty()) << name;
        std::map<std::string, int> seen;
        for (const auto& f : files) EXPECT_EQ(++seen[f], 1) << f << " listed twice in " << name;
    }
    auto sounds = manifest("sounds.txt");
    for (const auto& n : kNeeds)
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), n.file), sounds.end()) << n.file << " not in the manifest";
}

TEST_F(AssetSounds, EverySoundIsBuiltAndDecodesAtEffectLevel) {
    double loudestMusic = 0, softestEffectPeak = 1;
    for (const auto& file : manifest("sounds.txt")) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(fs::is_regular_file(built(file))) << "missing from " << PP_ASSET_DIR;
        Decoded d = decode(built(file));
        ASSERT_TRUE(d.ok) << d.error;
        const SoundNeed* need = needOf(file);
        const double lo = need ? need->minSeconds : 0.05, hi = need ? need->maxSeconds : 3.0;
        EXPECT_GE(d.seconds(), lo);
        EXPECT_LE(d.seconds(), hi);
        if (file == kMusic) {
            loudestMusic = d.peak();
            EXPECT_LE(dbfs(d.rms()), -20.0) << "the music must sit under the effects";
        } else {
            // Effects peak around -3 dBFS: loud enough over the music, never clipping.
            EXPECT_GE(dbfs(d.peak()), -5.0);
            EXPECT_LE(dbfs(d.peak()), -1.5);
            softestEffectPeak = std::min(softestEffectPeak, d.peak());
        }
    }
    EXPECT_LE(dbfs(loudestMusic), dbfs(softestEffectPeak) - 4.0) << "music peaks must stay below every effect";
}

// A soft cue (the wiggle of an item touched too early) answers quietly: it peaks at least 6 dB under
// every effect, and is still there to be heard (not far under the music either).
TEST_F(AssetSounds, SoftCuesPeakAtLeast6dBUnderEveryEffect) {
    double softestEffectPeak = 1;
    for (const auto& file : manifest("sounds.txt")) {
        if (file == kMusic) continue;
        Decoded d = decode(built(file));
        ASSERT_TRUE(d.ok) << file << ": " << d.error;
        softestEffectPeak = std::min(softestEffectPeak, d.peak());
    }
    const auto cues = manifest("soft-sounds.txt");
    ASSERT_FALSE(cues.empty());
    for (const auto& file : cues) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(fs::is_regular_file(built(file))) << "missing from " << PP_ASSET_DIR;
        Decoded d = decode(built(file));
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_GE(d.seconds(), 0.1);
        EXPECT_LE(d.seconds(), 1.0) << "a cue is short: it may answer every half second";
        EXPECT_LE(dbfs(d.peak()), dbfs(softestEffectPeak) - 6.0);
        EXPECT_GE(dbfs(d.peak()), -16.0);
    }
}

// A loop must run from its last sample into its first as smoothly as anywhere inside: the step across the
// seam is no bigger than the steps the sound takes within itself, and there is no silence at either end
// (an encoder's padding left in would show as a gap).
TEST_F(AssetSounds, LoopsMeetAtTheSeam) {
    for (const auto& need : kNeeds) {
        if (!need.loops) continue;
        SCOPED_TRACE(need.file);
        Decoded d = decode(built(need.file));
        ASSERT_TRUE(d.ok) << d.error;
        const auto& x = d.left;
        std::vector<double> steps;
        steps.reserve(x.size());
        for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::abs(x[i] - x[i - 1]));
        std::sort(steps.begin(), steps.end());
        const double usualStep = steps[steps.size() * 999 / 1000];
        const double seamStep = std::abs(x.front() - x.back());
        EXPECT_LE(seamStep, usualStep) << "end " << x.back() << " start " << x.front();

        const size_t window = static_cast<size_t>(d.rate / 100);  // 10 ms
        const double whole = d.rms();
        EXPECT_GE(d.rms(0, window), 0.2 * whole) << "quiet start";
        EXPECT_GE(d.rms(x.size() - window, window), 0.2 * whole) << "quiet end";
    }
}

// The encoder pads the start and the end of an MP3; the header says by how much and the mixer's decoder
// drops it, so a loop keeps its exact length. Checked against the synthesised source of each loop.
TEST_F(AssetSounds, LoopsDecodeToTheirExactLength) {
    for (const auto& need : kNeeds) {
        if (!need.loops) continue;
        SCOPED_TRACE(need.file);
        std::string wav = need.file;
        wav.replace(wav.size() - 4, 4, ".wav");
        const fs::path source = fs::path(PP_BINARY_DIR) / "sound-wav" / wav;
        if (!fs::is_regular_file(source)) GTEST_SKIP() << "no synthesised source in " << source;
        Decoded mp3 = decode(built(need.file));
        Decoded raw = decode(source);
        ASSERT_TRUE(mp3.ok && raw.ok) << mp3.error << raw.error;
        EXPECT_EQ(mp3.left.size(), raw.left.size());
    }
}

TEST(AssetParticles, EveryDefinitionIsBuiltParsesAndHasItsTexture) {
    for (const auto& file : manifest("particles.txt")) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(fs::is_regular_file(built(file))) << "missing from " << PP_ASSET_DIR;
        const eng::ParticleConfig c = eng::parseParticlePlist(readText(built(file)));
        ASSERT_TRUE(c.valid) << c.error;
        EXPECT_GT(c.maxParticles, 0);
        EXPECT_GT(c.lifespan, 0.0f);
        EXPECT_GT(c.emissionRate, 0.0f);
        EXPECT_EQ(c.blend, eng::BlendFunc::premultiplied()) << "textures are premultiplied";

        ASSERT_FALSE(c.textureFileName.empty());
        const fs::path texture = built(c.textureFileName);
        ASSERT_TRUE(fs::is_regular_file(texture)) << c.textureFileName << " not built";
        std::ifstream in(texture, std::ios::binary);
        std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        eng::DecodedImage image;
        std::string reason;
        ASSERT_TRUE(eng::decodePng(bytes, image, reason)) << c.textureFileName << ": " << reason;
        EXPECT_GT(image.width, 0);
        EXPECT_GT(image.height, 0);
    }
}

// Nothing in the game stops the crumbs of a bite: they, and the step sparkle's own default, end by
// themselves. The stove starts and stops the smoke and bubbles, so those emit without end.
TEST(AssetParticles, BurstsEndAndStoveEffectsRunUntilStopped) {
    struct Case {
        const char* file;
        bool endless;
    };
    for (const Case& k :
         {Case{"EatingParticle.plist", false}, Case{"ActionComplete.plist", false}, Case{"FryPan_Smoke.plist", true},
          Case{"FryPanBubble.plist", true}, Case{"FryPanBubbleBlast.plist", true}, Case{"ToolComplete.plist", true}}) {
        SCOPED_TRACE(k.file);
        const eng::ParticleConfig c = eng::parseParticlePlist(readText(built(k.file)));
        ASSERT_TRUE(c.valid) << c.error;
        if (k.endless) {
            EXPECT_LT(c.duration, 0.0f);
        } else {
            EXPECT_GT(c.duration, 0.0f);
            EXPECT_LE(c.duration + c.lifespan + c.lifespanVariance, 4.0f);
        }
    }
}

}  // namespace
