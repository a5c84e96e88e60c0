/*
 * Creates the driver's virtual keyboard and mouse through uinput with libevdev, writes translated
 * events to it, and passes back the LED states the desktop sets. create() describes the key codes
 * from keyCodes, a fixed set of relative axes, LEDs and repeat timing, then lets libevdev create
 * the device on uinputFd. From then on the object owns that descriptor, and create closes it
 * itself on failure. send encodes each OutputEvent followed by its own SYN_REPORT and writes the
 * whole buffer. readBack drains the descriptor and emits led() for each EV_LED event.
 */
#include "driver/OutputDevice.h"

#include "driver/Translator.h"

#include <QSocketNotifier>

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {
bool isPointerOrJoystickButton(int code) {
    // The range from BTN_MISC up to KEY_OK holds the pointer, joystick and gamepad buttons.
    return code >= BTN_MISC && code < KEY_OK;
}
}  // namespace

std::vector<int> OutputDevice::keyCodes() {
    std::vector<int> codes;
    for (int code = KEY_ESC; code < BTN_MISC; ++code)
        codes.push_back(code);
    // Left, right, middle, back (side) and forward (extra); no other buttons, so that the
    // desktop takes the device for a keyboard with a mouse, not a tablet or a joystick.
    for (int code : {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA})
        codes.push_back(code);
    for (int code = KEY_OK; code < BTN_TRIGGER_HAPPY; ++code)
        codes.push_back(code);
    // Translator's codes are kept only when they are valid key codes, and inside the button range
    // only the five mouse buttons from BTN_LEFT to BTN_EXTRA.
    for (int code : Translator::outputKeyCodes())
        if (code > 0 && code <= KEY_MAX &&
            (!isPointerOrJoystickButton(code) || (code >= BTN_LEFT && code <= BTN_EXTRA)))
            codes.push_back(code);
    // Sorting and removing duplicates enables each code once, even where Translator's list repeats
    // the fixed ranges.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

std::unique_ptr<OutputDevice> OutputDevice::create(int uinputFd, int* error) {
    libevdev* description = libevdev_new();
    libevdev_set_name(description, "Halda virtual keyboard");
    libevdev_set_id_bustype(description, BUS_VIRTUAL);
    libevdev_enable_event_type(description, EV_KEY);
    for (int code : keyCodes())
        libevdev_enable_event_code(description, EV_KEY, unsigned(code), nullptr);
    libevdev_enable_event_type(description, EV_REL);
    for (int code : {REL_X, REL_Y, REL_HWHEEL, REL_WHEEL, REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES})
        libevdev_enable_event_code(description, EV_REL, unsigned(code), nullptr);
    // The desktop's lights go to the virtual device; they are passed on to the keyboard.
    libevdev_enable_event_type(description, EV_LED);
    for (int code : {LED_NUML, LED_CAPSL, LED_SCROLLL, LED_COMPOSE, LED_KANA})
        libevdev_enable_event_code(description, EV_LED, unsigned(code), nullptr);
    // The kernel repeats a held key on the virtual device with its usual pauses.
    libevdev_enable_event_type(description, EV_REP);
    // Example: a held key repeats first after 250 ms and then every 33 ms, about 30 times a
    // second.
    const int delay = 250;
    const int period = 33;
    libevdev_enable_event_code(description, EV_REP, REP_DELAY, &delay);
    libevdev_enable_event_code(description, EV_REP, REP_PERIOD, &period);

    libevdev_uinput* device = nullptr;
    const int rc = libevdev_uinput_create_from_device(description, uinputFd, &device);
    // The description is freed whether or not creation succeeded.
    libevdev_free(description);
    if (rc < 0) {
        ::close(uinputFd);
        if (error)
            *error = -rc;
        return nullptr;
    }
    if (error)
        *error = 0;
    return std::unique_ptr<OutputDevice>(new OutputDevice(uinputFd, device));
}

OutputDevice::OutputDevice(int fd, libevdev_uinput* device) : fd_(fd), device_(device) {
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &OutputDevice::readBack);
}

OutputDevice::~OutputDevice() {
    notifier_.reset();
    // The device is destroyed while its descriptor is still open.
    libevdev_uinput_destroy(device_);
    ::close(fd_);
}

void OutputDevice::encode(const OutputEvents& events, std::vector<input_event>& out) {
    out.clear();
    for (const OutputEvent& event : events) {
        input_event e{};
        e.type = event.type;
        e.code = event.code;
        e.value = event.value;
        out.push_back(e);
        // Every event gets its own SYN_REPORT, so readers see each one as a separate frame; for
        // example, a key down and up become four input_events and two reports.
        input_event sync{};
        sync.type = EV_SYN;
        sync.code = SYN_REPORT;
        out.push_back(sync);
    }
}

bool OutputDevice::send(const OutputEvents& events) {
    return write(fd_, events, buffer_);
}

bool OutputDevice::write(int fd, const OutputEvents& events, std::vector<input_event>& buffer) {
    // An empty list writes nothing and counts as success.
    if (events.empty())
        return true;
    encode(events, buffer);
    const char* data = reinterpret_cast<const char*>(buffer.data());
    std::size_t left = buffer.size() * sizeof(input_event);
    while (left > 0) {
        // A partial write advances data and left, and the loop writes the remainder.
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as failure rather than looping forever.
        if (written <= 0)
            return false;
        data += written;
        left -= std::size_t(written);
    }
    return true;
}

void OutputDevice::readBack() {
    input_event events[16];
    for (;;) {
        const ssize_t got = ::read(fd_, events, sizeof events);
        if (got < 0 && errno == EINTR)
            continue;
        // EAGAIN means nothing more is queued for now.
        if (got < 0 && errno == EAGAIN)
            return;
        if (got <= 0) {
            // Nothing will come from this descriptor any more; stop asking.
            notifier_->setEnabled(false);
            return;
        }
        for (std::size_t i = 0; i < std::size_t(got) / sizeof(input_event); ++i)
            if (events[i].type == EV_LED)
                emit led(events[i].code, events[i].value);
        // A read shorter than the 16-event buffer means the queue is empty; a full buffer means
        // more may be waiting, so it reads again.
        if (std::size_t(got) < sizeof events)
            return;
    }
}
