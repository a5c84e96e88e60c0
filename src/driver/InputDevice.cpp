/*
 * Opens one keyboard event node through libevdev, watches its descriptor with a socket notifier,
 * and turns what it reads into key() and motion() signals, but only while the node is grabbed.
 * readEvents drains everything queued through handle and then calls tryGrab. A wanted grab that
 * was put off because a key was held is therefore taken after the first drain that finds every key
 * up. handle records each forwarded press in keysDown_, so only releases of those presses go out.
 * A failed read marks the node gone, silences the notifier and emits gone().
 */
#include "driver/InputDevice.h"

#include <QSocketNotifier>

#include <libevdev/libevdev.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

std::unique_ptr<InputDevice> InputDevice::open(const QString& devnode, int* error) {
    const QByteArray path = devnode.toLocal8Bit();
    // Written to as well, for the keyboard's lights; reading alone still takes the keys.
    int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // Only a permission or read-only failure retries without write access; any other errno goes
    // straight to the error path below.
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return nullptr;
    }
    libevdev* device = nullptr;
    const int rc = libevdev_new_from_fd(fd, &device);
    // libevdev returns a negative errno, negated here so *error holds a positive errno just like
    // the open failure above; the descriptor is closed because no object owns it yet.
    if (rc < 0) {
        ::close(fd);
        if (error)
            *error = -rc;
        return nullptr;
    }
    if (error)
        *error = 0;
    return std::unique_ptr<InputDevice>(new InputDevice(fd, device, devnode));
}

InputDevice::InputDevice(int fd, libevdev* device, const QString& devnode)
    : fd_(fd), device_(device), devnode_(devnode) {
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &InputDevice::readEvents);
}

InputDevice::~InputDevice() {
    // The notifier is dropped first so nothing watches the descriptor closed at the end.
    notifier_.reset();
    // The grab is released while the libevdev handle it needs still exists.
    if (grabbed_)
        libevdev_grab(device_, LIBEVDEV_UNGRAB);
    libevdev_free(device_);
    ::close(fd_);
}

bool InputDevice::hasKeys() const {
    if (!libevdev_has_event_type(device_, EV_KEY))
        return false;
    // The keyboard's keys, and the consumer keys above the pointer and joystick buttons.
    for (int code = KEY_ESC; code < BTN_MISC; ++code)
        if (libevdev_has_event_code(device_, EV_KEY, code))
            return true;
    for (int code = KEY_OK; code < BTN_TRIGGER_HAPPY; ++code)
        if (libevdev_has_event_code(device_, EV_KEY, code))
            return true;
    return false;
}

void InputDevice::setGrabWanted(bool wanted) {
    grabWanted_ = wanted;
    if (wanted) {
        tryGrab();
        return;
    }
    if (grabbed_)
        libevdev_grab(device_, LIBEVDEV_UNGRAB);
    grabbed_ = false;
    // Whoever let go has released what these keys sent; their releases now belong to the
    // desktop.
    keysDown_.clear();
}

bool InputDevice::anyKeyDown() const {
    // Reads libevdev's cached key state, which is kept current by the events readEvents pulls.
    for (int code = 0; code <= KEY_MAX; ++code)
        if (libevdev_has_event_code(device_, EV_KEY, code) &&
            libevdev_get_event_value(device_, EV_KEY, code) != 0)
            return true;
    return false;
}

void InputDevice::tryGrab() {
    // A grab is never tried on a dead node, and a held key defers it; readEvents retries it after
    // every drain.
    if (!grabWanted_ || grabbed_ || gone_ || anyKeyDown())
        return;
    const int rc = libevdev_grab(device_, LIBEVDEV_GRAB);
    // A successful grab resets grabError_ to 0.
    grabError_ = rc < 0 ? -rc : 0;
    grabbed_ = rc == 0;
}

void InputDevice::setLed(int code, int value) {
    if (!gone_ && libevdev_has_event_code(device_, EV_LED, code))
        libevdev_kernel_set_led_value(device_, code, value ? LIBEVDEV_LED_ON : LIBEVDEV_LED_OFF);
}

void InputDevice::readEvents() {
    unsigned flags = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;) {
        input_event event{};
        const int rc = libevdev_next_event(device_, flags, &event);
        if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
            handle(event.type, event.code, event.value);
        } else if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            // Events were lost; libevdev hands over the differences as events, in this mode
            // until it has caught up.
            flags = LIBEVDEV_READ_FLAG_SYNC;
            handle(event.type, event.code, event.value);
        } else if (rc == -EAGAIN) {
            // In sync mode, -EAGAIN means libevdev has caught up, so reading resumes in normal
            // mode; only -EAGAIN in normal mode ends the drain.
            if (flags == LIBEVDEV_READ_FLAG_NORMAL)
                break;
            flags = LIBEVDEV_READ_FLAG_NORMAL;
        } else if (rc == -EINTR) {
            continue;
        } else {
            // ENODEV once unplugged; any other failure leaves the node as unusable.
            gone_ = true;
            // Disabled so a dead descriptor stops waking the loop.
            notifier_->setEnabled(false);
            grabbed_ = false;
            emit gone();
            return;
        }
    }
    tryGrab();
}

void InputDevice::handle(int type, int code, int value) {
    // Events of an ungrabbed node belong to the desktop; ignoring them keeps keysDown_ empty.
    if (!grabbed_)
        return;
    if (type == EV_REL) {
        emit motion(code, value);
        return;
    }
    if (type != EV_KEY)
        return;
    // A repeat (value 2) matches neither branch and is dropped, and a release whose code is not in
    // keysDown_ is not emitted.
    if (value == 1) {
        keysDown_.insert(code);
        emit key(code, 1);
    } else if (value == 0 && keysDown_.erase(code) != 0) {
        emit key(code, 0);
    }
}
