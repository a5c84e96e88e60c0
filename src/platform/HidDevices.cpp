#include "platform/HidDevices.h"

#include <QStringList>

#include <libudev.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// HID_ID reads bus:vendor:product in hexadecimal ("0003:00001C7E:00003B61").
std::optional<QString> interfacePath(const QString& hidId, const QString& nodeName) {
    const QStringList fields = hidId.split(QLatin1Char(':'));
    if (fields.size() != 3)
        return std::nullopt;
    bool busOk = false;
    bool vendorOk = false;
    bool productOk = false;
    fields[0].toUInt(&busOk, 16);
    const uint vendor = fields[1].toUInt(&vendorOk, 16);
    const uint product = fields[2].toUInt(&productOk, 16);
    if (!busOk || !vendorOk || !productOk)
        return std::nullopt;
    return QStringLiteral("\\\\?\\hid#vid_%1&pid_%2#%3#{4d1e55b2-f16f-11cf-88cb-001111000030}")
        .arg(vendor, 4, 16, QLatin1Char('0'))
        .arg(product, 4, 16, QLatin1Char('0'))
        .arg(nodeName.toLower());
}

std::optional<QString> pathOf(udev* context, const char* syspath) {
    // The kernel puts a hidraw node in a folder of its HID device, <device>/hidraw/<node>, so
    // the device is found from the node's path without reading the node itself or walking up
    // its parents: udev checks every folder of a path it opens, and that is most of the cost.
    const QByteArray node(syspath);
    const qsizetype name = node.lastIndexOf('/') + 1;
    const qsizetype folder = name >= 2 ? node.lastIndexOf('/', name - 2) : -1;
    if (folder <= 0 || node.mid(folder + 1, name - folder - 2) != "hidraw")
        return std::nullopt;
    const UdevPtr<udev_device> hid(udev_device_new_from_syspath(context, node.left(folder)));
    const char* subsystem = hid ? udev_device_get_subsystem(hid.get()) : nullptr;
    if (!subsystem || std::strcmp(subsystem, "hid") != 0)
        return std::nullopt;
    const char* hidId = udev_device_get_property_value(hid.get(), "HID_ID");
    if (!hidId)
        return std::nullopt;
    return interfacePath(QString::fromLatin1(hidId), QString::fromLatin1(node.mid(name)));
}
}  // namespace

HidDevices::Listing HidDevices::presentInterfaces() {
    Listing listing;
    errno = 0;
    const UdevPtr<udev> context(udev_new());
    if (!context) {
        listing.error = errno ? errno : ENOMEM;
        return listing;
    }
    // The members of the hidraw class, each opened through udev, in the order of their device
    // paths, as udev's enumerator gives them. The enumerator itself is not used: for a presence
    // test it does needless work, reading every device's record in udev's database (and
    // leaving out a keyboard udev has not got round to yet).
    DIR* const folder = ::opendir("/sys/class/hidraw");
    if (!folder) {
        // Without the class no hidraw node exists.
        if (errno != ENOENT)
            listing.error = errno;
        return listing;
    }
    std::vector<std::pair<QByteArray, std::optional<QString>>> nodes;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        const UdevPtr<udev_device> node(
            udev_device_new_from_subsystem_sysname(context.get(), "hidraw", entry->d_name));
        // One that went away meanwhile is not present.
        if (node)
            nodes.emplace_back(udev_device_get_devpath(node.get()),
                               pathOf(context.get(), udev_device_get_syspath(node.get())));
    }
    ::closedir(folder);
    std::sort(nodes.begin(), nodes.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& node : nodes)
        listing.paths.append(std::move(node.second));
    return listing;
}
