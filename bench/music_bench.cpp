// What the audio thread spends: rendering ZLTAPP.DAT at 10000 samples per second through the
// mixer (four decoders in lockstep) and a device's output stage, in 256-frame buffers as SDL
// asks for them. One iteration is one second of music; the counter cpu_per_music_second is the
// thread's CPU seconds per second of music (0.01 = 1 % of one core).
#include <benchmark/benchmark.h>
#include <time.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/music/minimod_mixer.h"

namespace {

std::vector<std::uint8_t> Tune()
{
    std::ifstream in(ZOLTA_SOURCE_DIR "/tools/ZLTAPP.DAT", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void RenderSeconds(benchmark::State& state, minimod::OutputStage stage, bool fading)
{
    constexpr int Rate = 10000, Buffer = 256;
    auto bytes = Tune();
    minimod::ModuleMixer mixer(bytes, Rate);
    std::vector<float> mono(Buffer);
    std::vector<std::uint8_t> out(Buffer);
    std::uint8_t volume = 255;
    double cpu = 0, seconds = 0;
    for (auto _ : state) {
        double begin = ThreadCpuSeconds();
        for (int done = 0; done < Rate; done += Buffer) {
            if (fading) volume = static_cast<std::uint8_t>(volume - 7);  // a new volume every buffer
            mixer.Render(mono.data(), Buffer, {volume, volume, volume, volume});
            minimod::ToDeviceBytes(stage, mono.data(), out.data(), Buffer);
            benchmark::DoNotOptimize(out.data());
        }
        cpu += ThreadCpuSeconds() - begin;
        seconds += 1;
    }
    state.counters["cpu_per_music_second"] = cpu / seconds;
    state.counters["music_seconds"] = seconds;
}

void BM_MusicSoundBlaster(benchmark::State& state) { RenderSeconds(state, minimod::OutputStage::Dac8, false); }
void BM_MusicPcSpeaker(benchmark::State& state) { RenderSeconds(state, minimod::OutputStage::Speaker, false); }
void BM_MusicFading(benchmark::State& state) { RenderSeconds(state, minimod::OutputStage::Dac8, true); }

}  // namespace

BENCHMARK(BM_MusicSoundBlaster)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MusicPcSpeaker)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MusicFading)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
