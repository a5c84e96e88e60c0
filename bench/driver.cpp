// The driver's path for key events — read from the keyboard's node, translate, write to the
// virtual device — side by side in one run with a bare forwarder that reads the same events
// and writes them unchanged, through the same kind of descriptors: Unix socket pairs stand in
// for the event node and /dev/uinput. Judged by
//   time of the driver's path / time of the forwarder   (goal at most 1.2)
//   time of the translation alone, per key event         (goal under 1 microsecond)
// The key table is stored the way the tool stores it: every letter another key, and a
// combination on one key, so each lookup finds a record.
#include "driver/ConfigurationSource.h"
#include "driver/OutputDevice.h"
#include "driver/Translator.h"
#include "platform/Registry.h"

#include "RunTimesReporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <linux/input.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

DriverTime monotonicNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The stored key table: 92 records; the letters send the next letter, Q a combination.
void storeConfiguration() {
    std::vector<std::uint8_t> keys(92 * 12, 0);
    for (int i = 0; i < 92; ++i) {
        const std::int32_t code = 0x20 + i;
        std::int32_t type = 1;  // AssignDefault
        std::int32_t value = 0;
        if (code >= 'A' && code < 'Z') {
            type = 9;  // AssignSingleKey
            value = code + 1;
        }
        if (code == 'Q') {
            type = 8;  // AssignCombination
            value = 0;
        }
        const std::int32_t record[3] = {code, type, value};
        std::memcpy(keys.data() + i * 12, record, sizeof record);
    }
    std::vector<std::uint8_t> combinations(52404, 0);
    combinations[0] = 0xA2;  // left Ctrl
    combinations[1] = 'S';
    const std::int32_t count = 1;
    std::memcpy(combinations.data() + 52400, &count, sizeof count);
    std::optional<Registry> key = Registry::createKey(QStringLiteral("Software\\Quorv\\Zelt"));
    const std::vector<std::uint8_t> macros(130404, 0);
    if (!key || !key->setValue(QStringLiteral("KeySetting"), Registry::RegBinary, keys) ||
        !key->setValue(QStringLiteral("MacroSetting"), Registry::RegBinary, macros) ||
        !key->setValue(QStringLiteral("CombSetting"), Registry::RegBinary, combinations))
        std::fprintf(stderr, "cannot store the key table\n");
}

struct Descriptors {
    int node[2] = {-1, -1};    // the keyboard writes [0], the path reads [1]
    int device[2] = {-1, -1};  // the path writes [0], the desktop reads [1]
    Descriptors() {
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, node);
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, device);
    }
    ~Descriptors() {
        for (int fd : {node[0], node[1], device[0], device[1]})
            ::close(fd);
    }
};

// One key event as the kernel delivers it from a keyboard: scan code, key, report.
void keyboardWrites(int fd, int code, int value) {
    input_event events[3]{};
    events[0].type = EV_MSC;
    events[0].code = MSC_SCAN;
    events[0].value = 0x70004;
    events[1].type = EV_KEY;
    events[1].code = std::uint16_t(code);
    events[1].value = value;
    events[2].type = EV_SYN;
    events[2].code = SYN_REPORT;
    if (::write(fd, events, sizeof events) != ssize_t(sizeof events))
        std::abort();
}

void desktopReads(int fd) {
    input_event events[16];
    if (::read(fd, events, sizeof events) <= 0)
        std::abort();
}

void driverPath(benchmark::State& state, Translator& translator) {
    Descriptors fds;
    input_event in[64];
    std::vector<input_event> buffer;
    int value = 1;
    for (auto _ : state) {
        keyboardWrites(fds.node[0], KEY_A, value);
        const ssize_t got = ::read(fds.node[1], in, sizeof in);
        for (ssize_t i = 0; i < got / ssize_t(sizeof(input_event)); ++i) {
            // As the input device hands them on: keys only, no repeats.
            if (in[i].type != EV_KEY || in[i].value == 2)
                continue;
            OutputDevice::write(fds.device[0],
                                translator.key(in[i].code, in[i].value, monotonicNow()), buffer);
        }
        desktopReads(fds.device[1]);
        value = 1 - value;
    }
    // The next run starts with a press: the translation would take another press of a key it
    // holds for none.
    if (value == 0)
        translator.key(KEY_A, 0, monotonicNow());
    state.SetItemsProcessed(state.iterations());
}

void forwarder(benchmark::State& state) {
    Descriptors fds;
    input_event in[64];
    int value = 1;
    for (auto _ : state) {
        keyboardWrites(fds.node[0], KEY_A, value);
        const ssize_t got = ::read(fds.node[1], in, sizeof in);
        if (got <= 0 || ::write(fds.device[0], in, std::size_t(got)) != got)
            std::abort();
        desktopReads(fds.device[1]);
        value = 1 - value;
    }
    state.SetItemsProcessed(state.iterations());
}

// A press and a release per iteration, each counted as one event.
void translation(benchmark::State& state, Translator& translator, int code) {
    DriverTime now = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(translator.key(code, 1, ++now));
        benchmark::DoNotOptimize(translator.key(code, 0, ++now));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    storeConfiguration();
    ConfigurationSource source;
    source.start();
    Translator translator;
    translator.setConfiguration(source.current(), 0);

    benchmark::RegisterBenchmark("driver/read-translate-write", driverPath, std::ref(translator));
    benchmark::RegisterBenchmark("driver/forwarder", forwarder);
    benchmark::RegisterBenchmark("translate/single-key", translation, std::ref(translator), KEY_A);
    benchmark::RegisterBenchmark("translate/combination", translation, std::ref(translator), KEY_Q);
    benchmark::RegisterBenchmark("translate/own-function", translation, std::ref(translator),
                                 KEY_1);
    RunTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto& t = reporter.times;
    if (t.contains("driver/read-translate-write") && t.contains("driver/forwarder")) {
        const auto& driver = t.at("driver/read-translate-write");
        const auto& bare = t.at("driver/forwarder");
        std::printf("\ndriver path / forwarder: %.2f real, %.2f CPU (goal at most 1.2)\n",
                    driver.real / bare.real, driver.cpu / bare.cpu);
    }
    for (const char* name :
         {"translate/single-key", "translate/combination", "translate/own-function"})
        if (t.contains(name))
            std::printf("%s: %.1f ns per key event (goal under 1000)\n", name,
                        t.at(name).cpu / 2);
    return 0;
}
