/*
 * Finds the keyboard's event nodes through udev and watches udev's netlink monitor for changes.
 * start() opens a monitor filtered to the input and misc subsystems and ties its descriptor to
 * readMonitor. readMonitor drains pending events, records event nodes announced removed until they
 * are added again, and emits devicesChanged once per drain when an event node or uinput was
 * involved. keyboardNodes() enumerates input event devices and keeps those whose hid ancestor's
 * HID_ID passes isAcceptedHidId and that are not in removed_.
 */
#include "driver/KeyboardFinder.h"

#include "shell/HidDevice.h"

#include <QSocketNotifier>

#include <libudev.h>

#include <cstring>

// udev_new may fail and leave udev_ null; start and keyboardNodes check for that and do nothing.
KeyboardFinder::KeyboardFinder(QObject* parent) : QObject(parent), udev_(udev_new()) {}

KeyboardFinder::~KeyboardFinder() {
    // The notifier goes first, before the monitor whose descriptor it watches is released.
    notifier_.reset();
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

bool KeyboardFinder::start() {
    if (!udev_)
        return false;
    // A second start() only reports success.
    if (monitor_)
        return true;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_)
        return false;
    udev_monitor_filter_add_match_subsystem_devtype(monitor_, "input", nullptr);
    udev_monitor_filter_add_match_subsystem_devtype(monitor_, "misc", nullptr);
    // On failure the monitor is released and cleared, so a later start() can try again.
    if (udev_monitor_enable_receiving(monitor_) < 0) {
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
        return false;
    }
    notifier_ =
        std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &KeyboardFinder::readMonitor);
    return true;
}

void KeyboardFinder::readMonitor() {
    bool relevant = false;
    // A null device means the queue is empty, which ends the drain; each received device is
    // unreferenced below.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        const char* name = udev_device_get_sysname(device);
        const char* subsystem = udev_device_get_subsystem(device);
        const bool eventNode = name && subsystem && std::strcmp(subsystem, "input") == 0 &&
                               std::strncmp(name, "event", 5) == 0;
        // uinput counts as well, so the caller can look again when /dev/uinput appears or changes.
        if (eventNode || (name && subsystem && std::strcmp(subsystem, "misc") == 0 &&
                          std::strcmp(name, "uinput") == 0))
            relevant = true;
        // Actions other than add and remove, such as change, leave removed_ alone but still count
        // as relevant.
        const char* action = udev_device_get_action(device);
        const char* devnode = udev_device_get_devnode(device);
        if (eventNode && action && devnode) {
            if (std::strcmp(action, "remove") == 0)
                removed_.insert(QString::fromLocal8Bit(devnode));
            else if (std::strcmp(action, "add") == 0)
                removed_.remove(QString::fromLocal8Bit(devnode));
        }
        udev_device_unref(device);
    }
    // Only one signal goes out per drain, however many events arrived.
    if (relevant)
        emit devicesChanged();
}

bool KeyboardFinder::isAcceptedHidId(const QByteArray& hidId) {
    // Example: "0003:00001C7E:00003B61" gives vendor 0x1C7E and product 0x3B61, so pair is
    // "VID_1c7e&PID_3b61"; base-16 arg writes lowercase, hence the case-insensitive match.
    const QList<QByteArray> fields = hidId.split(':');
    if (fields.size() != 3)
        return false;
    bool vendorOk = false;
    bool productOk = false;
    const uint vendor = fields[1].toUInt(&vendorOk, 16);
    const uint product = fields[2].toUInt(&productOk, 16);
    // Values above 16 bits are rejected, so each number fits the four hex digits of the pair text.
    if (!vendorOk || !productOk || vendor > 0xffff || product > 0xffff)
        return false;
    // The same text test the tool makes when it starts, so both accept the same keyboards.
    const QString pair = QStringLiteral("VID_%1&PID_%2")
                             .arg(vendor, 4, 16, QLatin1Char('0'))
                             .arg(product, 4, 16, QLatin1Char('0'));
    // An entry matches when it occurs anywhere in the pair text.
    for (const QString& accepted : CHidDevice::AcceptedDevices)
        if (pair.contains(accepted, Qt::CaseInsensitive))
            return true;
    return false;
}

QStringList KeyboardFinder::keyboardNodes() const {
    QStringList nodes;
    if (!udev_)
        return nodes;
    udev_enumerate* enumerate = udev_enumerate_new(udev_);
    if (!enumerate)
        return nodes;
    udev_enumerate_add_match_subsystem(enumerate, "input");
    udev_enumerate_add_match_sysname(enumerate, "event*");
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
        udev_device* device = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
        if (!device)
            continue;
        // The parent is owned by the child.
        udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
        const char* hidId = hid ? udev_device_get_property_value(hid, "HID_ID") : nullptr;
        const char* devnode = udev_device_get_devnode(device);
        // A node announced as removed stays out even if enumeration still lists it.
        if (hidId && devnode && isAcceptedHidId(QByteArray(hidId)) &&
            !removed_.contains(QString::fromLocal8Bit(devnode)))
            nodes.append(QString::fromLocal8Bit(devnode));
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumerate);
    return nodes;
}
