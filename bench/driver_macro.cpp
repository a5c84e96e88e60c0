// How closely a played macro keeps its stored pauses: a macro of 95 events with 50 ms pauses,
// played by the translation under the driver's scheduler (DeadlineTimer armed for the
// translation's next deadline on the monotonic clock, nothing sleeping), into a recording output
// that stamps each event on the monotonic clock in microseconds. Judged by
//   99th percentile of |measured gap - stored pause|     (goal at most 1 ms on an idle machine)

#include "driver/Configuration.h"
#include "driver/DeadlineTimer.h"
#include "driver/Translator.h"
#include "model/CombTable.h"
#include "model/KeyAssignment.h"
#include "model/KeySettingImage.h"
#include "model/MacroTable.h"
#include "platform/KeyboardLayout.h"
#include "platform/LittleEndian.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace {

constexpr int Events = 95;
constexpr int PauseMs = 50;

std::int64_t monotonicMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

std::shared_ptr<const Configuration> macroConfiguration() {
    KeySettingImage keys;
    keys.bytes[0] = std::uint8_t(KeyboardLayout::virtualKey(KEY_M));
    le::writeI32(keys.bytes, 4, AssignMacro);
    MacroTable macros;
    const int index = macros.AddMacro(QStringLiteral("timing"));
    for (int e = 0; e < Events; ++e) {
        macros.AppendEvent(index, std::uint8_t('A' + (e / 2) % 26), e % 2 == 1);
        macros.SetDelay(index, e, PauseMs);
    }
    auto macroImage = std::make_unique<MacroTable::Image>();
    auto combImage = std::make_unique<CombTable::Image>();
    macros.SaveToImage(*macroImage);
    return Configuration::fromImages(keys.bytes, *macroImage, *combImage);
}

// Plays the macro once; the gaps between consecutive output events, in microseconds.
std::vector<std::int64_t> play() {
    Translator translator;
    translator.setConfiguration(macroConfiguration(), DeadlineTimer::now());
    std::vector<std::int64_t> stamps;
    auto record = [&](const OutputEvents& events) {
        const std::int64_t at = monotonicMicroseconds();
        for (std::size_t i = 0; i < events.size(); ++i)
            stamps.push_back(at);
    };

    QEventLoop loop;
    DeadlineTimer timer;
    auto arm = [&] {
        const auto deadline = translator.nextDeadline();
        if (!deadline)
            loop.quit();
        timer.arm(deadline);
    };
    QObject::connect(&timer, &DeadlineTimer::expired, [&] {
        record(translator.expire(DeadlineTimer::now()));
        arm();
    });
    record(translator.key(KEY_M, 1, DeadlineTimer::now()));
    record(translator.key(KEY_M, 0, DeadlineTimer::now()));
    arm();
    loop.exec();

    std::vector<std::int64_t> gaps;
    for (std::size_t i = 1; i < std::min<std::size_t>(stamps.size(), Events); ++i)
        gaps.push_back(stamps[i] - stamps[i - 1]);
    return gaps;
}

void BM_MacroPauses(benchmark::State& state) {
    std::vector<double> errors;
    for (auto _ : state) {
        for (std::int64_t gap : play())
            errors.push_back(std::abs(double(gap) / 1000.0 - PauseMs));
    }
    std::sort(errors.begin(), errors.end());
    auto percentile = [&](double p) {
        return errors.empty() ? 0.0 : errors[std::size_t(p * double(errors.size() - 1))];
    };
    state.counters["gaps"] = double(errors.size());
    state.counters["p50_error_ms"] = percentile(0.5);
    state.counters["p99_error_ms"] = percentile(0.99);
    state.counters["max_error_ms"] = errors.empty() ? 0.0 : errors.back();
}
BENCHMARK(BM_MacroPauses)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    KeyboardLayout::setLayout(QStringLiteral("us"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
