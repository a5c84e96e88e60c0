// umockdev's headers come first: GLib uses names that Qt's headers define as macros.
#include <umockdev.h>

#include "e2e/driver/SimulatedDevices.h"

#include <gtest/gtest.h>

#include <linux/input.h>
#include <linux/uinput.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

// Everything the umockdev callbacks and the test thread both touch. Each access takes the mutex.
struct SimulatedDevices::Shared {
    mutable std::mutex mutex;
    // Nodes grabbed right now, keyed by device node path.
    std::set<std::string> grabbed;
    // Only ever added to, so a grab survives an ungrab or an unplug here.
    std::set<std::string> everGrabbed;
    // Only read by EVIOCGKEY on the Halda node.
    std::set<int> keysDownAtStart;
    // Kept index-aligned with outputTimes: each recorded event gets exactly one timestamp.
    OutputEvents output;
    std::vector<std::int64_t> outputTimes;
    OutputEvents leds;
    // Neither flag is ever reset. After a destroy, virtualDeviceExists stays false even if the
    // device is created again.
    bool created = false;
    bool destroyed = false;
    std::string name;
    std::set<int> keyBits;
};

namespace {
// The Halda keyboard's HID device. The input device and event node sit under it, so removing it
// removes them all.
const char* const HaldaHid =
    "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:1C7E:3B61.0001";
const char* const OtherHid =
    "/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/0003:046D:C31C.0004";

// Builds a three-record umockdev description: the event node, its input parent (named "keyboard")
// and the HID grandparent with its HID_ID. The device number is 64 plus the node's digits after
// "event", so "event5" gives dev=13:69 and "event6" gives 13:70.
std::string keyboardDescription(const std::string& hid, const std::string& hidId,
                                const std::string& input, const std::string& event) {
    const std::string node = hid + "/input/" + input + "/" + event;
    return "P: " + node + "\nN: input/" + event + "\nE: DEVNAME=/dev/input/" + event +
           "\nE: SUBSYSTEM=input\nA: dev=13:" + std::to_string(64 + std::stoi(event.substr(5))) +
           "\n\nP: " + hid + "/input/" + input + "\nE: SUBSYSTEM=input\nE: NAME=\"keyboard\"\n" +
           "\nP: " + hid + "\nE: HID_ID=" + hidId + "\nE: SUBSYSTEM=hid\n";
}

// Sets one bit of a kernel-style bitmask, least significant bit first. Bit 30 sets byte 3, mask
// 0x40. Bits past the buffer are dropped, so a short caller buffer simply sees fewer capabilities.
void setBit(std::uint8_t* bits, std::size_t size, int bit) {
    if (std::size_t(bit / 8) < size)
        bits[bit / 8] |= std::uint8_t(1u << (bit % 8));
}

// Maps the ioctl's pointer argument to size bytes of the caller's memory. Writes into the result
// reach the caller.
UMockdevIoctlData* resolve(UMockdevIoctlClient* client, std::size_t size) {
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    return umockdev_ioctl_data_resolve(arg, 0, size, nullptr);
}

// An evdev keyboard as libevdev asks it: keys, LEDs and repeat, identity, name, state.
gboolean evdevIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto* shared = static_cast<SimulatedDevices::Shared*>(data);
    // Returning TRUE tells umockdev the request is handled; the outcome goes back through
    // umockdev_ioctl_client_complete.
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    const std::string node = umockdev_ioctl_client_get_devnode(client);
    // Both keyboards share this handler; only the other keyboard's node counts as not ours.
    const bool ours = node != SimulatedDevices::OtherKeyboardNode;
    // Anything that is not an evdev ioctl fails with ENOTTY, as the kernel answers an unsupported
    // request.
    if (_IOC_TYPE(request) != 'E') {
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return TRUE;
    }
    const unsigned nr = _IOC_NR(request);
    const std::size_t size = _IOC_SIZE(request);
    // EVIOCGRAB is a write-direction ioctl, so it must be caught before the branch that accepts
    // all writes. Otherwise grabs would never be recorded.
    if (nr == _IOC_NR(EVIOCGRAB)) {
        // The grab flag is passed by value in the argument itself, not through a pointer.
        const long grab = *reinterpret_cast<long*>(umockdev_ioctl_client_get_arg(client)->data);
        std::lock_guard lock(shared->mutex);
        // A second grab of a grabbed node fails with EBUSY, even from the same client. An ungrab
        // always succeeds.
        if (grab && shared->grabbed.contains(node)) {
            umockdev_ioctl_client_complete(client, -1, EBUSY);
            return TRUE;
        }
        if (grab) {
            shared->grabbed.insert(node);
            shared->everGrabbed.insert(node);
        } else {
            shared->grabbed.erase(node);
        }
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    if (!(_IOC_DIR(request) & _IOC_READ)) {
        // Setting the clock, writing LEDs and the like: taken.
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    // The keyboards report no physical path or unique id. This is answered before any buffer is
    // resolved.
    if (nr == _IOC_NR(EVIOCGPHYS(0)) || nr == _IOC_NR(EVIOCGUNIQ(0))) {
        umockdev_ioctl_client_complete(client, -1, ENOENT);
        return TRUE;
    }
    UMockdevIoctlData* out = resolve(client, size);
    if (!out) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return TRUE;
    }
    auto* bytes = out->data;
    // The buffer is cleared first, so every bit or byte not set below reads as zero.
    std::memset(bytes, 0, size);
    // For bitmask queries the whole buffer counts as returned; fixed-size structures below return
    // 0 instead.
    long result = long(size);
    if (nr == _IOC_NR(EVIOCGVERSION)) {
        const int version = EV_VERSION;
        std::memcpy(bytes, &version, sizeof version);
        result = 0;
    } else if (nr == _IOC_NR(EVIOCGID)) {
        const input_id id{BUS_USB, std::uint16_t(ours ? 0x1c7e : 0x046d),
                          std::uint16_t(ours ? 0x3b61 : 0xc31c), 0x0111};
        std::memcpy(bytes, &id, sizeof id);
        result = 0;
    } else if (nr == _IOC_NR(EVIOCGREP)) {
        // Repeat delay then period, in the order the kernel's EVIOCGREP fills them.
        const unsigned repeat[2] = {250, 33};
        std::memcpy(bytes, repeat, sizeof repeat);
        result = 0;
    } else if (nr == _IOC_NR(EVIOCGNAME(0))) {
        const char* name = ours ? "Halda Keyboard" : "Other Keyboard";
        std::strncpy(reinterpret_cast<char*>(bytes), name, size);
        // The count includes the terminator: "Halda Keyboard" gives 15.
        result = long(std::strlen(name) + 1);
    } else if (nr == _IOC_NR(EVIOCGKEY(0))) {
        std::lock_guard lock(shared->mutex);
        // The other keyboard always reports no keys held.
        if (ours)
            for (int code : shared->keysDownAtStart)
                setBit(bytes, size, code);
    } else if (nr >= _IOC_NR(EVIOCGBIT(0, 0)) && nr < _IOC_NR(EVIOCGBIT(EV_MAX + 1, 0))) {
        // EVIOCGBIT numbers follow the event type, so the offset from EVIOCGBIT(0) is the type
        // asked about. Type 0 asks which event types the device has.
        const unsigned type = nr - _IOC_NR(EVIOCGBIT(0, 0));
        if (type == 0) {
            for (int t : {EV_SYN, EV_KEY, EV_REL, EV_MSC, EV_LED, EV_REP})
                setBit(bytes, size, t);
        } else if (type == EV_REL) {
            // A wheel on the keyboard.
            setBit(bytes, size, REL_WHEEL);
        } else if (type == EV_KEY) {
            // Every key code in the range counts as present, gaps included.
            for (int code = KEY_ESC; code <= KEY_MICMUTE; ++code)
                setBit(bytes, size, code);
        } else if (type == EV_LED) {
            for (int code : {LED_NUML, LED_CAPSL, LED_SCROLLL})
                setBit(bytes, size, code);
        } else if (type == EV_MSC) {
            setBit(bytes, size, MSC_SCAN);
        }
    }
    umockdev_ioctl_client_complete(client, result, 0);
    return TRUE;
}

gboolean evdevWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto* shared = static_cast<SimulatedDevices::Shared*>(data);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    const std::string node = umockdev_ioctl_client_get_devnode(client);
    {
        std::lock_guard lock(shared->mutex);
        // A trailing partial event is ignored, yet the whole length is reported written.
        for (std::size_t i = 0; i < std::size_t(arg->data_len) / sizeof(input_event); ++i) {
            input_event event;
            std::memcpy(&event, arg->data + i * sizeof event, sizeof event);
            // Only LED events written to the Halda node are kept; anything else written to either
            // node is accepted and dropped.
            if (event.type == EV_LED && node != SimulatedDevices::OtherKeyboardNode)
                shared->leds.push_back(OutputEvent{event.type, event.code, event.value});
        }
    }
    umockdev_ioctl_client_complete(client, arg->data_len, 0);
    return TRUE;
}

// /dev/uinput as libevdev makes a device through it (the UI_DEV_SETUP way).
gboolean uinputIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto* shared = static_cast<SimulatedDevices::Shared*>(data);
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    // The lock is held for the whole request, since several branches store into Shared.
    std::lock_guard lock(shared->mutex);
    if (request == UI_GET_VERSION) {
        UMockdevIoctlData* out = resolve(client, sizeof(unsigned));
        const unsigned version = 5;
        std::memcpy(out->data, &version, sizeof version);
    } else if (request == UI_SET_KEYBIT) {
        // The key code comes by value in the argument, not through a pointer.
        shared->keyBits.insert(int(*reinterpret_cast<long*>(arg->data)));
    } else if (request == UI_DEV_SETUP) {
        UMockdevIoctlData* setup = resolve(client, sizeof(uinput_setup));
        shared->name = reinterpret_cast<const uinput_setup*>(setup->data)->name;
    } else if (request == UI_DEV_CREATE) {
        shared->created = true;
    } else if (request == UI_DEV_DESTROY) {
        shared->destroyed = true;
    } else if (_IOC_TYPE(request) == UINPUT_IOCTL_BASE &&
               _IOC_NR(request) == _IOC_NR(UI_GET_SYSNAME(0))) {
        // Where the kernel would put the new device; libevdev looks for its event node there.
        UMockdevIoctlData* out = resolve(client, _IOC_SIZE(request));
        // "input99" names the virtual input device the constructor adds, under which libevdev then
        // finds event99.
        std::strncpy(reinterpret_cast<char*>(out->data), "input99", _IOC_SIZE(request));
    }
    // Every uinput request succeeds, unknown ones included.
    umockdev_ioctl_client_complete(client, 0, 0);
    return TRUE;
}

gboolean uinputWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto* shared = static_cast<SimulatedDevices::Shared*>(data);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    const std::size_t count = std::size_t(arg->data_len) / sizeof(input_event);
    // One timestamp for the whole write, so events written together share a time.
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    {
        std::lock_guard lock(shared->mutex);
        for (std::size_t i = 0; i < count; ++i) {
            input_event event;
            std::memcpy(&event, arg->data + i * sizeof event, sizeof event);
            // SYN events are dropped here, which keeps output and outputTimes the same length.
            if (event.type != EV_SYN) {
                shared->output.push_back(OutputEvent{event.type, event.code, event.value});
                shared->outputTimes.push_back(now);
            }
        }
    }
    umockdev_ioctl_client_complete(client, arg->data_len, 0);
    return TRUE;
}
}  // namespace

SimulatedDevices::SimulatedDevices(const Options& options)
    : testbed_(umockdev_testbed_new()),
      evdevHandler_(umockdev_ioctl_base_new()),
      shared_(new Shared) {
    // Without the preload library the testbed is not in effect, so the test is failed.
    if (!umockdev_in_mock_environment())
        ADD_FAILURE() << "umockdev's preload library is not loaded; run this through ctest";
    shared_->keysDownAtStart = options.keysDownAtStart;
    // The handlers are connected before any node is attached, so no request goes unanswered.
    g_signal_connect(evdevHandler_, "handle-ioctl", G_CALLBACK(evdevIoctl), shared_);
    g_signal_connect(evdevHandler_, "handle-write", G_CALLBACK(evdevWrite), shared_);
    // The Halda keyboard starts as event5; the other keyboard is fixed at input9/event6.
    addKeyboard();
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(
            testbed_,
            keyboardDescription(OtherHid, "0003:0000046D:0000C31C", "input9", "event6").c_str(),
            &error) ||
        !umockdev_testbed_attach_ioctl(testbed_, OtherKeyboardNode.c_str(), evdevHandler_,
                                       &error)) {
        ADD_FAILURE() << "the other keyboard: " << error->message;
        g_clear_error(&error);
    }
    if (options.uinput) {
        uinputHandler_ = umockdev_ioctl_base_new();
        g_signal_connect(uinputHandler_, "handle-ioctl", G_CALLBACK(uinputIoctl), shared_);
        g_signal_connect(uinputHandler_, "handle-write", G_CALLBACK(uinputWrite), shared_);
        // /dev/uinput gets the handler. event99 is added without one, only so that the node named
        // by UI_GET_SYSNAME exists.
        if (!umockdev_testbed_add_from_string(testbed_,
                                              "P: /devices/virtual/misc/uinput\nN: uinput\n"
                                              "E: DEVNAME=/dev/uinput\nE: SUBSYSTEM=misc\n"
                                              "A: dev=10:223\n",
                                              &error) ||
            !umockdev_testbed_attach_ioctl(testbed_, "/dev/uinput", uinputHandler_, &error) ||
            !umockdev_testbed_add_from_string(testbed_,
                                              "P: /devices/virtual/input/input99/event99\n"
                                              "N: input/event99\nE: DEVNAME=/dev/input/event99\n"
                                              "E: SUBSYSTEM=input\nA: dev=13:99\n\n"
                                              "P: /devices/virtual/input/input99\n"
                                              "E: SUBSYSTEM=input\n",
                                              &error)) {
            ADD_FAILURE() << "uinput: " << error->message;
            g_clear_error(&error);
        }
    }
}

SimulatedDevices::~SimulatedDevices() {
    g_object_unref(testbed_);
    g_object_unref(evdevHandler_);
    if (uinputHandler_)
        g_object_unref(uinputHandler_);
    // umockdev's thread may still hold the callbacks' data for a moment.
    // It is small; leaving it is safer than a race at the end of a test.
}

// For example, number 5 gives /dev/input/event5.
std::string SimulatedDevices::keyboardNode() const {
    return "/dev/input/event" + std::to_string(keyboardNumber_);
}

std::string SimulatedDevices::keyboardSysPath() const {
    const std::string number = std::to_string(keyboardNumber_);
    // Matches the path keyboardDescription gives the event node, for example
    // .../input/input5/event5.
    return std::string("/sys") + HaldaHid + "/input/input" + number + "/event" + number;
}

void SimulatedDevices::addKeyboard() {
    GError* error = nullptr;
    const std::string number = std::to_string(keyboardNumber_);
    if (!umockdev_testbed_add_from_string(testbed_,
                                          keyboardDescription(HaldaHid, "0003:00001C7E:00003B61",
                                                              "input" + number, "event" + number)
                                              .c_str(),
                                          &error) ||
        !umockdev_testbed_attach_ioctl(testbed_, keyboardNode().c_str(), evdevHandler_, &error)) {
        ADD_FAILURE() << "the Halda keyboard: " << error->message;
        g_clear_error(&error);
    }
}

void SimulatedDevices::key(int code, int value) {
    event(EV_KEY, code, value);
}

void SimulatedDevices::event(int type, int code, int value) {
    // Zero-initialised, so the SYN_REPORT carries value 0 and both timestamps are zero.
    input_event events[2]{};
    events[0].type = std::uint16_t(type);
    events[0].code = std::uint16_t(code);
    events[0].value = value;
    events[1].type = EV_SYN;
    events[1].code = SYN_REPORT;
    // The testbed's side of the node: bytes written here are what the driver reads from its open
    // node.
    const int fd = umockdev_testbed_get_dev_fd(testbed_, keyboardNode().c_str());
    // A failed ASSERT returns from this function early, and nothing is written.
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, events, sizeof events), ssize_t(sizeof events));
}

bool SimulatedDevices::grabbed(const std::string& node) const {
    std::lock_guard lock(shared_->mutex);
    return shared_->grabbed.contains(node);
}

bool SimulatedDevices::everGrabbed(const std::string& node) const {
    std::lock_guard lock(shared_->mutex);
    return shared_->everGrabbed.contains(node);
}

OutputEvents SimulatedDevices::output() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->output;
}

std::vector<std::int64_t> SimulatedDevices::outputTimes() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->outputTimes;
}

void SimulatedDevices::clearOutput() {
    std::lock_guard lock(shared_->mutex);
    shared_->output.clear();
    shared_->outputTimes.clear();
}

bool SimulatedDevices::virtualDeviceExists() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->created && !shared_->destroyed;
}

std::string SimulatedDevices::virtualDeviceName() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->name;
}

bool SimulatedDevices::virtualDeviceCarries(int keyCode) const {
    std::lock_guard lock(shared_->mutex);
    return shared_->keyBits.contains(keyCode);
}

void SimulatedDevices::desktopSetsLed(int code, int value) {
    input_event events[2]{};
    events[0].type = EV_LED;
    events[0].code = std::uint16_t(code);
    events[0].value = value;
    events[1].type = EV_SYN;
    events[1].code = SYN_REPORT;
    // Written on the testbed side of /dev/uinput, so the driver reads these LED events from its
    // own uinput descriptor.
    const int fd = umockdev_testbed_get_dev_fd(testbed_, "/dev/uinput");
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, events, sizeof events), ssize_t(sizeof events));
}

OutputEvents SimulatedDevices::keyboardLeds() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->leds;
}

void SimulatedDevices::unplugKeyboard() {
    // The remove uevent goes out while the device is still in the testbed, so its path still
    // resolves.
    umockdev_testbed_uevent(testbed_, keyboardSysPath().c_str(), "remove");
    // The whole HID device goes, with its input device and event node.
    umockdev_testbed_remove_device(testbed_, (std::string("/sys") + HaldaHid).c_str());
    std::lock_guard lock(shared_->mutex);
    // A grab ends with its node. everGrabbed keeps the record.
    shared_->grabbed.erase(keyboardNode());
}

void SimulatedDevices::plugKeyboard() {
    // umockdev keeps a removed node's name taken, as a kernel often gives a new number.
    keyboardNumber_ += 2;
    addKeyboard();
    // The device is added before its add uevent, so a listener reacting to it finds the node in
    // place.
    umockdev_testbed_uevent(testbed_, keyboardSysPath().c_str(), "add");
}
