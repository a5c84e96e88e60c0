#pragma once

#include "driver/OutputEvent.h"

#include <QString>

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;

// The machine as the driver sees it, under umockdev: a Halda keyboard with its key event node,
// another keyboard, and /dev/uinput. The event nodes answer libevdev's questions and take
// grabs; key events written here reach the driver as the kernel would deliver them. The
// uinput node records the virtual device the driver makes and every event it writes.
// umockdev answers the nodes from a thread of its own, so everything recorded is locked.
class SimulatedDevices {
public:
    static inline const std::string OtherKeyboardNode = "/dev/input/event6";

    struct Options {
        bool uinput = true;
        // Keys the Halda keyboard reports down when the driver first asks.
        std::set<int> keysDownAtStart;
    };

    explicit SimulatedDevices(const Options& options);
    SimulatedDevices() : SimulatedDevices(Options{}) {}
    ~SimulatedDevices();
    SimulatedDevices(const SimulatedDevices&) = delete;
    SimulatedDevices& operator=(const SimulatedDevices&) = delete;

    // The Halda keyboard's event node: /dev/input/event5, another one after each plug, as
    // the kernel numbers them.
    std::string keyboardNode() const;

    // One key event of the Halda keyboard (value 1 down, 0 up, 2 the keyboard's repeat),
    // followed by its SYN_REPORT.
    void key(int code, int value);
    // Any event of the Halda keyboard, followed by its SYN_REPORT.
    void event(int type, int code, int value);

    // Whether the node is grabbed now, and whether it ever was.
    bool grabbed(const std::string& node) const;
    bool everGrabbed(const std::string& node) const;

    // The events the driver wrote to the virtual device, SYN_REPORTs left out.
    OutputEvents output() const;
    // When each of them was written, in microseconds on the monotonic clock.
    std::vector<std::int64_t> outputTimes() const;
    void clearOutput();
    // The virtual device exists (made and not removed), and its name.
    bool virtualDeviceExists() const;
    std::string virtualDeviceName() const;
    bool virtualDeviceCarries(int keyCode) const;

    // The desktop sets an LED of the virtual device (Caps Lock and the like), as the kernel
    // hands it to the device's maker.
    void desktopSetsLed(int code, int value);
    // The LED events written to the Halda keyboard's node, SYN_REPORTs left out.
    OutputEvents keyboardLeds() const;

    // Unplugs the Halda keyboard, or plugs it in again, with the uevents udev would send.
    void unplugKeyboard();
    void plugKeyboard();

    // What the callbacks of umockdev's thread reach.
    struct Shared;

private:
    void addKeyboard();
    std::string keyboardSysPath() const;

    UMockdevTestbed* testbed_;
    UMockdevIoctlBase* evdevHandler_;
    UMockdevIoctlBase* uinputHandler_ = nullptr;
    Shared* shared_;
    int keyboardNumber_ = 5;
};
