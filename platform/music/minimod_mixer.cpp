#include "platform/music/minimod_mixer.h"

#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <streambuf>

namespace minimod {

namespace {

// libopenmpt reports warnings to a stream; on our console they would wreck the screen.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

std::ostream& QuietLog()
{
    static NullBuffer Buffer;
    static std::ostream Log(&Buffer);
    return Log;
}

}  // namespace

ModuleMixer::ModuleMixer(const std::vector<std::uint8_t>& bytes, int rate) : Rate_(rate)
{
    auto first = std::make_unique<openmpt::module_ext>(bytes, QuietLog());
    Channels_ = first->get_num_channels();
    int groups = std::clamp(Channels_, 1, 4);
    Decoders_.push_back(std::move(first));
    for (int g = 1; g < groups; ++g) Decoders_.push_back(std::make_unique<openmpt::module_ext>(bytes, QuietLog()));
    for (int g = 0; g < groups; ++g) {
        auto& d = *Decoders_[static_cast<std::size_t>(g)];
        // The song's end is ours to handle: it goes on from its first position.
        d.set_repeat_count(0);
        auto* interactive = static_cast<openmpt::ext::interactive*>(d.get_interface(openmpt::ext::interactive_id));
        for (int k = 0; k < Channels_; ++k) interactive->set_channel_mute_status(k, k % 4 != g);
        Scratch_.emplace_back(ChunkFrames);
    }
}

ModuleMixer::~ModuleMixer() = default;

std::size_t ModuleMixer::ReadGroups(std::size_t frames)
{
    // The decoders play the same song with the same timing, so they end on the same frame.
    std::size_t got = frames;
    for (std::size_t g = 0; g < Decoders_.size(); ++g)
        got = std::min(got, Decoders_[g]->read(Rate_, frames, Scratch_[g].data()));
    return got;
}

void ModuleMixer::Render(float* out, std::size_t frames, const std::array<std::uint8_t, 4>& volumes)
{
    std::array<float, 4> target{};
    for (std::size_t g = 0; g < 4; ++g) target[g] = static_cast<float>(volumes[g]) / 256.0f;
    if (!Started_) Gains_ = target, Started_ = true;

    std::size_t done = 0, ramped = 0;
    bool restartedEmpty = false;
    while (done < frames) {
        std::size_t want = std::min(frames - done, ChunkFrames);
        std::size_t got = ReadGroups(want);
        if (got == 0) {
            if (restartedEmpty) {  // a song with nothing to play: silence rather than a spin
                std::fill(out + done, out + frames, 0.0f);
                return;
            }
            for (auto& d : Decoders_) d->set_position_order_row(0, 0);
            ++Restarts_;
            restartedEmpty = true;
            continue;
        }
        restartedEmpty = false;
        for (std::size_t i = 0; i < got; ++i, ++ramped) {
            float sum = 0;
            for (std::size_t g = 0; g < Decoders_.size(); ++g) {
                float gain = target[g];
                if (ramped < RampFrames && Gains_[g] != target[g])
                    gain = Gains_[g] + (target[g] - Gains_[g]) * static_cast<float>(ramped + 1) / RampFrames;
                sum += Scratch_[g][i] * gain;
            }
            out[done + i] = sum;
        }
        done += got;
    }
    if (ramped >= RampFrames)
        Gains_ = target;
    else
        for (std::size_t g = 0; g < 4; ++g)  // a buffer shorter than the ramp: go on from where it got to
            Gains_[g] += (target[g] - Gains_[g]) * static_cast<float>(ramped) / RampFrames;
}

void ToDeviceBytes(OutputStage stage, const float* in, std::uint8_t* out, std::size_t frames)
{
    constexpr float Half = (SpeakerLevels - 1) / 2.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        float x = std::clamp(in[i], -1.0f, 1.0f);
        if (stage == OutputStage::Speaker) x = std::nearbyint(x * Half) / Half;
        long value = std::lround(x * 128.0f) + 128;
        out[i] = static_cast<std::uint8_t>(std::clamp(value, 0L, 255L));
    }
}

}  // namespace minimod
