// make_wave: writes a short tone sequence as a 16-bit PCM mono wave file, so the program's sounds are our own.
//
//   make_wave OUT.wav NOTE...      NOTE is FREQUENCY:MILLISECONDS, frequency 0 for a pause
//
// Each note rises and falls over a few milliseconds so that no click is heard between notes.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kAmplitude = 0.35; // of full scale: audible, never harsh
constexpr double kEdgeSeconds = 0.006;

struct Note {
    double hz = 0;
    int ms = 0;
};

bool parseNote(const char *text, Note &note)
{
    const char *colon = std::strchr(text, ':');
    if (!colon)
        return false;
    char *end = nullptr;
    errno = 0;
    note.hz = std::strtod(text, &end);
    if (end != colon || errno || note.hz < 0 || note.hz > kRate / 2.0)
        return false;
    const long ms = std::strtol(colon + 1, &end, 10);
    if (*end || errno || ms <= 0 || ms > 5000)
        return false;
    note.ms = int(ms);
    return true;
}

void put16(std::string &out, uint16_t v)
{
    out += char(v & 0xff);
    out += char(v >> 8);
}

void put32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xff);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_wave OUT.wav FREQUENCY:MILLISECONDS...\n");
        return 2;
    }
    std::vector<int16_t> samples;
    for (int i = 2; i < argc; ++i) {
        Note note;
        if (!parseNote(argv[i], note)) {
            std::fprintf(stderr, "make_wave: bad note '%s' (want FREQUENCY:MILLISECONDS)\n", argv[i]);
            return 2;
        }
        const int count = note.ms * kRate / 1000;
        const int edge = std::min(int(kEdgeSeconds * kRate), count / 2);
        for (int n = 0; n < count; ++n) {
            double gain = 1.0;
            if (n < edge)
                gain = double(n) / edge;
            else if (n >= count - edge)
                gain = double(count - 1 - n) / edge;
            const double v = note.hz > 0 ? std::sin(2 * M_PI * note.hz * n / kRate) * kAmplitude * gain : 0.0;
            samples.push_back(int16_t(std::lround(v * 32767)));
        }
    }

    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::string wav;
    wav += "RIFF";
    put32(wav, 36 + dataBytes);
    wav += "WAVE";
    wav += "fmt ";
    put32(wav, 16); // PCM format chunk size
    put16(wav, 1);  // PCM
    put16(wav, 1);  // mono
    put32(wav, kRate);
    put32(wav, kRate * 2); // bytes per second
    put16(wav, 2);         // bytes per frame
    put16(wav, 16);        // bits per sample
    wav += "data";
    put32(wav, dataBytes);
    for (int16_t s : samples)
        put16(wav, uint16_t(s));

    // Written beside the target and renamed over it: an interrupted build never leaves half a sound behind.
    const std::string out = argv[1];
    const std::string tmp = out + ".part";
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "make_wave: cannot write %s: %s\n", tmp.c_str(), std::strerror(errno));
        return 1;
    }
    const bool written = std::fwrite(wav.data(), 1, wav.size(), f) == wav.size();
    if (std::fclose(f) != 0 || !written || std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "make_wave: cannot write %s: %s\n", out.c_str(), std::strerror(errno));
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
