// The inside of the MiniMod player: a module decoded by libopenmpt with exact per-channel volume,
// and the output stages of the emulated devices. No SDL here, so tests and the benchmark render
// buffers directly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace openmpt {
class module_ext;
}

namespace minimod {

// One decoder per volume group: group g (0-3) plays the module's channels k (1-based) with
// (k - 1) mod 4 = g, the others muted. All decoders run in lockstep and we add them up, each
// scaled by volume/256, so a volume is exact and holds from the next rendered frame on
// (after a short ramp that keeps a change from clicking).
class ModuleMixer {
public:
    // Throws std::bad_alloc when memory runs out and openmpt::exception (or std::exception) when
    // libopenmpt does not take the bytes as a module.
    ModuleMixer(const std::vector<std::uint8_t>& bytes, int rate);
    ~ModuleMixer();
    ModuleMixer(const ModuleMixer&) = delete;
    ModuleMixer& operator=(const ModuleMixer&) = delete;

    // Renders mono samples (-1..1 at full scale) with the four channel volumes 0-255. At the end of
    // the song the music goes on from its first position. Never allocates.
    void Render(float* out, std::size_t frames, const std::array<std::uint8_t, 4>& volumes);

    int Channels() const { return Channels_; }
    int Groups() const { return static_cast<int>(Decoders_.size()); }
    std::uint64_t Restarts() const { return Restarts_; }  // how often the song came back to its start

    // Frames of the ramp from one volume to the next.
    static constexpr std::size_t RampFrames = 32;
    static constexpr std::size_t ChunkFrames = 512;

private:
    std::size_t ReadGroups(std::size_t frames);  // into scratch_, in lockstep; 0 at the song's end

    int Rate_;
    int Channels_ = 0;
    std::vector<std::unique_ptr<openmpt::module_ext>> Decoders_;
    std::vector<std::vector<float>> Scratch_;  // one chunk per group
    std::array<float, 4> Gains_{};             // what the last frame was scaled by
    bool Started_ = false;
    std::uint64_t Restarts_ = 0;
};

// The emulated output devices, by the device numbers of the device table.
enum class OutputStage : std::uint8_t {
    Speaker,  // PC speaker: a pulse-width sample player reaches only a few levels
    Dac8,     // 8-bit mono DAC (Sound Blaster, D/A converter on a printer port)
};

// Frames the audio thread renders at a time (the host device's buffer, and the silent sink's):
// 25.6 ms at the program's 10000 samples per second.
constexpr std::size_t DeviceBufferFrames = 256;

// Number of levels the speaker stage reaches (an odd number, so silence is exactly mid-level).
constexpr int SpeakerLevels = 33;

// Mono samples to unsigned 8-bit, the way the device would give them out; 128 is silence.
void ToDeviceBytes(OutputStage stage, const float* in, std::uint8_t* out, std::size_t frames);

}  // namespace minimod
