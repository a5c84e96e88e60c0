#include "driver/ToolLink.h"

#include "store/Companion.h"

#include <QtGlobal>

ToolLink::ToolLink(QObject* parent) : QObject(parent) {
    window_ = Messages::registerWindow(this, Companion::WindowTitle);
}

ToolLink::~ToolLink() {
    Messages::unregisterWindow(window_);
}

bool ToolLink::publish() {
    return Messages::publishWindow(window_, {Companion::WindowTitle}, Companion::notices());
}

std::int64_t ToolLink::receiveMessage(std::uint32_t message, std::uint64_t wParam,
                                      std::int64_t lParam) {
    Q_UNUSED(lParam);
    switch (message) {
        case Companion::RegisterWindow:
            mainWindow_ = WindowHandle(wParam);
            break;
        case Companion::AboutToWrite:
            // The configuration in force stays until the values are written and 0x601 comes;
            // the tool waits for this answer, so it comes at once.
            break;
        case Companion::SettingsWritten:
            emit reloadRequested();
            break;
        case Companion::RateChanged:
            reportRate_ = wParam;
            if (!rateNoticeGiven_) {
                rateNoticeGiven_ = true;
                qInfo(
                    "the report rate is set in the keyboard's firmware, which this driver "
                    "cannot reach; the keyboard keeps its rate");
            }
            break;
        case Companion::Restore:
            emit restoreRequested();
            break;
        default:
            break;
    }
    return 0;
}

void ToolLink::tellProfileInForce(int index) {
    if (!mainWindow_)
        return;
    // The handle is the tool's own; the tool publishes its main window under it.
    const WindowHandle window =
        Messages::findWindow(QStringLiteral("hwnd-%1").arg(mainWindow_, 8, 16, QLatin1Char('0')));
    if (window)
        Messages::postMessage(window, Companion::LoadProfile, 0, index);
}
