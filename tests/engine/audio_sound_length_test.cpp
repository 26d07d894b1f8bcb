// Playing time read from sound file headers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/SoundLength.h"
#include "tests/engine/audio_test_sounds.h"

namespace eng {
namespace {

std::vector<unsigned char> readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(SoundLength, WavFromItsHeader) {
    struct Row {
        uint32_t samples, rate;
        double seconds;
    };
    for (Row r : {Row{8000, 8000, 1.0}, Row{2000, 8000, 0.25}, Row{22050, 44100, 0.5}, Row{0, 8000, 0.0}}) {
        auto len = soundLengthSeconds(testsounds::wavBytes(r.samples, r.rate));
        ASSERT_TRUE(len.has_value()) << r.samples;
        EXPECT_DOUBLE_EQ(*len, r.seconds);
    }
    // A data size larger than the file (a writer that stopped early) counts what is there.
    auto cut = testsounds::wavBytes(8000);
    cut.resize(cut.size() - 8000);
    EXPECT_DOUBLE_EQ(soundLengthSeconds(cut).value_or(-1), 0.5);
}

TEST(SoundLength, UnknownBytesGiveNothing) {
    const std::vector<std::vector<unsigned char>> rows = {
        {},
        {'h', 'e', 'l', 'l', 'o'},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},                  // sync bits but a reserved version
        {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},  // no chunks
        {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 4, 0, 0, 0},  // no format
        {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F},  // a tag bigger than the file
    };
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_FALSE(soundLengthSeconds(rows[i]).has_value()) << "row " << i;
}

TEST(SoundLength, Mp3FromItsFrames) {
    if (!testsounds::haveMp3Tools()) GTEST_SKIP() << "sox or lame is not installed; MP3 lengths not checked";
    char tmpl[] = "/tmp/pp-length-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    struct Row {
        const char* options;
        double seconds;
    };
    // Constant rate with and without the encoder's summary frame, variable rate, low sample rate.
    for (Row r : {Row{"-b 128", 0.3}, Row{"-b 64 -t", 1.0}, Row{"-V 5", 2.0}, Row{"--resample 16 -b 32", 0.5},
                  Row{"-b 96 --add-id3v2", 0.4}}) {
        const std::string mp3 = dir + "/tone.mp3";
        ASSERT_TRUE(testsounds::makeMp3(mp3, r.seconds, r.options)) << r.options;
        auto len = soundLengthSeconds(readAll(mp3));
        ASSERT_TRUE(len.has_value()) << r.options;
        // The encoder pads to whole frames (1152 samples, 26 ms at 44.1 kHz) at both ends.
        EXPECT_NEAR(*len, r.seconds, 0.08) << r.options;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace eng
