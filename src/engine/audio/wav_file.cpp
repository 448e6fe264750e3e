/*
 * Writes a clip as a 44-byte WAV header followed by its samples as 16-bit integers. PutU32 and
 * PutU16 emit the low byte first, as WAV requires, whatever the host's byte order.
 */
#include "engine/audio/wav_file.hpp"

#include <cstdint>
#include <fstream>

#include "engine/core/log.hpp"

namespace engine {

namespace {
void PutU32(std::ofstream& out, uint32_t v) {
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
    out.write(b, 4);
}
void PutU16(std::ofstream& out, uint16_t v) {
    const char b[2] = {char(v & 0xff), char((v >> 8) & 0xff)};
    out.write(b, 2);
}
}  // namespace

bool WriteWav(const AudioClip& clip, const std::filesystem::path& path, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    auto fail = [&](const std::string& why) {
        std::string line = Str("cannot write \"", path.string(), "\": ", why);
        Log::Error(line);
        if (error) *error = line;
        return false;
    };
    if (!out) return fail("cannot open the file");
    std::vector<int16_t> pcm = clip.ToInt16();
    uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * sizeof(int16_t));
    uint16_t channels = static_cast<uint16_t>(clip.channels());
    uint32_t rate = static_cast<uint32_t>(clip.frequency());
    out.write("RIFF", 4);
    // Counts what follows this field: 4 bytes for the WAVE tag, 24 for the format chunk and 8 for
    // the data chunk's header, plus the samples.
    PutU32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, channels);
    PutU32(out, rate);
    // Bytes per second: 44100 Hz stereo gives 176400, at 4 bytes per frame.
    PutU32(out, rate * channels * 2);
    PutU16(out, static_cast<uint16_t>(channels * 2));
    PutU16(out, 16);
    out.write("data", 4);
    PutU32(out, dataBytes);
    for (int16_t s : pcm)
        PutU16(out, static_cast<uint16_t>(s));
    // A stream stays failed after an error, so one check covers the writes above.
    if (!out) return fail("write failed");
    return true;
}

}  // namespace engine
