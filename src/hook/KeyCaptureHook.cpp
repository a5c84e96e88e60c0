#include "hook/KeyCaptureHook.h"

#include "platform/KeyboardLayout.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <xcb/xcb.h>
// The header names a field "explicit", which C++ reads as a keyword.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit xcb_explicit
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#include <cstdlib>

namespace {

// X11 repeats a held key as a release and a press, and Qt marks the pair as a repeat only
// when the press is already in its queue as it reads the release: often it is not, and a held
// key would read as one tapped again and again. Asked to, the server leaves out the releases
// of repeats for this client, and every repeat is a press of a key that is already down.
void setDetectableAutoRepeat(bool on) {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection, &xcb_xkb_id);
    if (!xkb || !xkb->present)
        return;
    const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    const xcb_xkb_per_client_flags_cookie_t cookie =
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, on ? flag : 0, 0, 0, 0);
    // Waited for, so no key typed after this comes the old way.
    std::free(xcb_xkb_per_client_flags_reply(connection, cookie, nullptr));
}

}  // namespace

KeyCaptureHook::~KeyCaptureHook() {
    remove();
}

KeyCaptureHook& KeyCaptureHook::instance() {
    // Destroyed when the library is unloaded, which takes it off the application first.
    static KeyCaptureHook hook;
    return hook;
}

void KeyCaptureHook::install() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || watched_ == application)
        return;
    remove();
    application->installEventFilter(this);
    watched_ = application;
    setDetectableAutoRepeat(true);
    // The application may end before the library is unloaded.
    connect(application, &QObject::destroyed, this, [this] { watched_ = nullptr; });
}

void KeyCaptureHook::remove() {
    if (!watched_)
        return;
    watched_->removeEventFilter(this);
    disconnect(watched_, nullptr, this, nullptr);
    watched_ = nullptr;
    setDetectableAutoRepeat(false);
}

bool KeyCaptureHook::eventFilter(QObject* receiver, QEvent* event) {
    if (event->type() == QEvent::ApplicationDeactivate) {
        // Keys released while another program has the keyboard send us no release.
        down_.clear();
        return false;
    }
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease)
        return false;
    // An application filter sees a key event once for every object it is delivered to: the
    // window first, then the focused widget and each parent it propagates to. Only the
    // window's delivery is the key itself.
    if (!receiver->isWindowType())
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const quint32 native = key->nativeScanCode();
    // A held key reports one press and one release, as it was pressed and released once.
    // X11 repeats it as release and press pairs marked as repeats; other display servers
    // repeat the press alone, not always marked, so a press of a key already down is a
    // repeat whatever its mark says.
    bool repeat = key->isAutoRepeat();
    if (press)
        repeat = !down_.insert(native).second || repeat;
    else if (!repeat)
        down_.erase(native);
    if (!active_ || target_ == 0)
        return false;
    if (!repeat) {
        if (const int virtualKey = KeyboardLayout::virtualKeyOfNativeKey(native))
            Messages::postMessage(target_, KeyMessage, std::uint64_t(virtualKey),
                                  press ? 0 : ReleasedFlag);
    }
    // Every key, repeats too, is the capture's: the widgets under it never act on it.
    return true;
}
