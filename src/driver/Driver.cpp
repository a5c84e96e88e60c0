/*
 * Connects the driver's parts. Keyboard nodes found by KeyboardFinder are opened as InputDevices,
 * their keys go through the Translator stamped with monotonic time, and the resulting events go to
 * the uinput OutputDevice. ConfigurationSource supplies the snapshots, ToolLink relays the tool's
 * reload and restore requests, SessionWatcher reports when the session is away, and StopSignals
 * ends the loop. Keyboards are grabbed only while the output exists, the session is present and
 * the driver is not stopping. After each batch of output, the deadline timer is rearmed from the
 * Translator.
 */
#include "driver/Driver.h"

#include "driver/ConfigurationSource.h"
#include "driver/DeadlineTimer.h"
#include "driver/InputDevice.h"
#include "driver/KeyboardFinder.h"
#include "driver/OutputDevice.h"
#include "driver/SessionWatcher.h"
#include "driver/StopSignals.h"
#include "driver/ToolLink.h"
#include "driver/Translator.h"

#include <QCoreApplication>
#include <QFile>

#include <linux/input.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {
DriverTime monotonicNow() {
    return DeadlineTimer::now();
}

const char* const HowToFix =
    "run `bash scripts/setup run` once (it installs the access rule "
    "70-halda-keyboard.rules), then plug the keyboard in again or log in again";

// Keys for sayOnce, so each kind of problem is printed at most once per run.
enum Problem { NoUinput, UinputDenied, UinputFailed, NodeDenied, NodeFailed, GrabFailed };
}  // namespace

Driver::Driver(const Options& options, QObject* parent)
    : QObject(parent),
      options_(options),
      translator_(std::make_unique<Translator>()),
      source_(new ConfigurationSource(this)),
      link_(new ToolLink(this)),
      finder_(new KeyboardFinder(this)),
      session_(new SessionWatcher(this)),
      signals_(new StopSignals(this)),
      timer_(new DeadlineTimer(this)) {
    connect(timer_, &DeadlineTimer::expired, this, &Driver::onTimer);
    connect(link_, &ToolLink::reloadRequested, source_, &ConfigurationSource::reloadStored);
    connect(link_, &ToolLink::restoreRequested, source_, &ConfigurationSource::restoreDefaults);
    connect(source_, &ConfigurationSource::changed, this, &Driver::onConfigurationChanged);
    connect(source_, &ConfigurationSource::profileInForce, link_, &ToolLink::tellProfileInForce);
    connect(finder_, &KeyboardFinder::devicesChanged, this, &Driver::refreshDevices);
    connect(session_, &SessionWatcher::awayChanged, this, &Driver::onAwayChanged);
    connect(signals_, &StopSignals::stopRequested, this, [this](int) { stop(); });
}

Driver::~Driver() {
    // Keys go up before the devices close, even when the loop ended another way.
    if (!stopping_)
        releaseAll();
    devices_.clear();
    output_.reset();
}

// Nothing starts if the link cannot be published. The translator gets its first snapshot before
// any device opens, and away_ is read before refreshDevices so the first grabs respect it.
bool Driver::start() {
    if (!link_->publish())
        return false;
    source_->start();
    translator_->setConfiguration(source_->current(), monotonicNow());
    session_->start();
    away_ = session_->isAway();
    finder_->start();
    openOutput();
    refreshDevices();
    return true;
}

void Driver::stop() {
    if (stopping_)
        return;
    // Keys go up while the output still exists. stopping_ is set next, so the destructor does not
    // release a second time and no later refresh opens or grabs anything.
    releaseAll();
    stopping_ = true;
    for (auto& [node, device] : devices_)
        device->setGrabWanted(false);
    devices_.clear();
    output_.reset();
    QCoreApplication::exit(0);
}

namespace {
void sayOnce(QSet<int>& said, int problem, const QString& words) {
    if (said.contains(problem))
        return;
    said.insert(problem);
    std::fprintf(stderr, "Zelt_Setting: %s\n", words.toLocal8Bit().constData());
    std::fflush(stderr);
}
}  // namespace

void Driver::openOutput() {
    // Opening is retried on each device refresh until it succeeds.
    if (output_ || stopping_)
        return;
    const QByteArray path = QFile::encodeName(options_.uinputPath);
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // error holds open's errno, or whatever OutputDevice::create reports through the pointer.
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        output_ = OutputDevice::create(fd, &error);
        if (output_) {
            // LED states reported by the virtual device are copied to every open keyboard.
            connect(output_.get(), &OutputDevice::led, this, [this](int code, int value) {
                for (auto& [node, device] : devices_)
                    device->setLed(code, value);
            });
            return;
        }
    }
    // Each errno class has its own problem key, so a missing module and denied access are each
    // reported once.
    if (error == ENOENT)
        sayOnce(problemsSaid_, NoUinput,
                QStringLiteral("%1 is missing, so the keyboard keeps its own functions: load "
                               "the uinput module (sudo modprobe uinput)")
                    .arg(options_.uinputPath));
    else if (error == EACCES || error == EPERM)
        sayOnce(problemsSaid_, UinputDenied,
                QStringLiteral("no write access to %1, so the keyboard keeps its own "
                               "functions: %2")
                    .arg(options_.uinputPath, QLatin1String(HowToFix)));
    else
        sayOnce(problemsSaid_, UinputFailed,
                QStringLiteral("cannot make the virtual keyboard through %1 (%2), so the "
                               "keyboard keeps its own functions")
                    .arg(options_.uinputPath, QString::fromLocal8Bit(std::strerror(error))));
}

void Driver::refreshDevices() {
    if (stopping_)
        return;
    openOutput();
    const QStringList nodes = finder_->keyboardNodes();
    // Nodes no longer listed are removed; the iterator moves past the entry before removeDevice
    // erases it.
    for (auto it = devices_.begin(); it != devices_.end();) {
        if (nodes.contains(it->first)) {
            ++it;
            continue;
        }
        const QString node = it->first;
        ++it;
        removeDevice(node);
    }
    // A change may have given access to a node that could not be opened before.
    skipped_.clear();
    for (const QString& node : nodes) {
        if (devices_.contains(node))
            continue;
        int error = 0;
        std::unique_ptr<InputDevice> device = InputDevice::open(node, &error);
        if (!device) {
            if (error == EACCES || error == EPERM)
                sayOnce(problemsSaid_, NodeDenied,
                        QStringLiteral("no read access to the keyboard's %1, so the keyboard "
                                       "keeps its own functions: %2")
                            .arg(node, QLatin1String(HowToFix)));
            else if (error != ENOENT && error != ENODEV)
                sayOnce(problemsSaid_, NodeFailed,
                        QStringLiteral("cannot read the keyboard's %1 (%2)")
                            .arg(node, QString::fromLocal8Bit(std::strerror(error))));
            skipped_.insert(node);
            continue;
        }
        // A node that reports no keys is not kept open.
        if (!device->hasKeys()) {
            skipped_.insert(node);
            continue;
        }
        InputDevice* raw = device.get();
        connect(raw, &InputDevice::key, this,
                [this, raw](int code, int value) { onKey(raw, code, value); });
        // Relative motion passes straight to the output without going through the translator.
        connect(raw, &InputDevice::motion, this, [this](int code, int value) {
            if (output_)
                output_->send({OutputEvent{EV_REL, std::uint16_t(code), value}});
        });
        connect(raw, &InputDevice::gone, this, [this, raw] { onDeviceGone(raw); });
        devices_[node] = std::move(device);
        if (options_.verbose)
            std::fprintf(stderr, "Zelt_Setting: keyboard node %s\n", qPrintable(node));
    }
    // Grabs are applied to every kept device, old or new, so a new node is taken at once.
    applyGrabs();
}

void Driver::applyGrabs() {
    // Without the virtual device a taken key would go nowhere: the keyboard keeps its own.
    const bool wanted = output_ && !away_ && !stopping_;
    for (auto& [node, device] : devices_) {
        device->setGrabWanted(wanted);
        // The grab problem is told only for the first device that fails.
        if (wanted && !device->isGrabbed() && device->grabError() != 0)
            sayOnce(problemsSaid_, GrabFailed,
                    QStringLiteral("cannot take the keys of %1 (%2); another program holds them")
                        .arg(node, QString::fromLocal8Bit(std::strerror(device->grabError()))));
    }
}

void Driver::onKey(InputDevice* device, int code, int value) {
    if (options_.verbose)
        std::fprintf(stderr, "Zelt_Setting: in %s key %d %s\n", qPrintable(device->devnode()), code,
                     value ? "down" : "up");
    emitEvents(translator_->key(code, value, monotonicNow()));
}

void Driver::onDeviceGone(InputDevice* device) {
    const QString node = device->devnode();
    // The node's object is in the middle of its own signal: it goes once that returned.
    QMetaObject::invokeMethod(
        this, [this, node] { removeDevice(node); }, Qt::QueuedConnection);
}

void Driver::removeDevice(const QString& node) {
    const auto it = devices_.find(node);
    if (it == devices_.end())
        return;
    std::unique_ptr<InputDevice> device = std::move(it->second);
    devices_.erase(it);
    const DriverTime now = monotonicNow();
    // When the last keyboard goes, everything held or playing is released. Otherwise only the keys
    // this device still held go up, each through the translator with the same time stamp.
    if (devices_.empty()) {
        // The keyboard is gone: nothing of it may stay down or keep playing.
        emitEvents(translator_->releaseAll(now));
    } else {
        for (int code : device->keysDown())
            emitEvents(translator_->key(code, 0, now));
    }
}

void Driver::onConfigurationChanged() {
    emitEvents(translator_->setConfiguration(source_->current(), monotonicNow()));
}

void Driver::onAwayChanged(bool away) {
    away_ = away;
    // Keys are released before the grabs are dropped, so none stays down on the virtual device.
    if (away)
        releaseAll();
    applyGrabs();
}

void Driver::onTimer() {
    emitEvents(translator_->expire(monotonicNow()));
}

void Driver::releaseAll() {
    emitEvents(translator_->releaseAll(monotonicNow()));
}

void Driver::emitEvents(const OutputEvents& events) {
    // Without an output the events are dropped. The timer is rearmed after every call, even with
    // no events, so it always follows the Translator's next deadline.
    if (!events.empty()) {
        if (options_.verbose)
            for (const OutputEvent& event : events)
                std::fprintf(stderr, "Zelt_Setting: out type %u code %u value %d\n",
                             unsigned(event.type), unsigned(event.code), int(event.value));
        if (output_)
            output_->send(events);
    }
    armTimer();
}

void Driver::armTimer() {
    // A macro's pauses are kept to the microsecond: Qt's timers would count whole milliseconds.
    timer_->arm(translator_->nextDeadline());
}
