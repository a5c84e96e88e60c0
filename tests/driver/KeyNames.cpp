/*
 * Maps between kernel input code names and their numbers for the driver's test cases, both ways.
 * It uses one table built from the KEY_ and BTN_ macros of linux/input-event-codes.h. Both lookups
 * scan that table in order and return at the first match.
 */
#include "driver/KeyNames.h"

#include <linux/input-event-codes.h>

#include <utility>

namespace {

// clang-format off
#define K(n) {#n, KEY_##n}
// B keeps "BTN_" in the name string, so buttons read "btn_left" while K drops the KEY_ prefix.
#define B(n) {"BTN_" #n, BTN_##n}
constexpr std::pair<const char*, int> Names[] = {
    K(ESC), K(1), K(2), K(3), K(4), K(5), K(6), K(7), K(8), K(9), K(0), K(MINUS), K(EQUAL),
    K(BACKSPACE), K(TAB), K(Q), K(W), K(E), K(R), K(T), K(Y), K(U), K(I), K(O), K(P),
    K(LEFTBRACE), K(RIGHTBRACE), K(ENTER), K(LEFTCTRL), K(A), K(S), K(D), K(F), K(G), K(H),
    K(J), K(K), K(L), K(SEMICOLON), K(APOSTROPHE), K(GRAVE), K(LEFTSHIFT), K(BACKSLASH), K(Z),
    K(X), K(C), K(V), K(B), K(N), K(M), K(COMMA), K(DOT), K(SLASH), K(RIGHTSHIFT),
    K(KPASTERISK), K(LEFTALT), K(SPACE), K(CAPSLOCK), K(F1), K(F2), K(F3), K(F4), K(F5), K(F6),
    K(F7), K(F8), K(F9), K(F10), K(NUMLOCK), K(SCROLLLOCK), K(KP7), K(KP8), K(KP9), K(KPMINUS),
    K(KP4), K(KP5), K(KP6), K(KPPLUS), K(KP1), K(KP2), K(KP3), K(KP0), K(KPDOT), K(102ND),
    K(F11), K(F12), K(KPENTER), K(RIGHTCTRL), K(KPSLASH), K(SYSRQ), K(RIGHTALT), K(HOME), K(UP),
    K(PAGEUP), K(LEFT), K(RIGHT), K(END), K(DOWN), K(PAGEDOWN), K(INSERT), K(DELETE), K(MUTE),
    K(VOLUMEDOWN), K(VOLUMEUP), K(PAUSE), K(LEFTMETA), K(RIGHTMETA), K(COMPOSE), K(STOP),
    K(CALC), K(FILE), K(MAIL), K(BOOKMARKS), K(BACK), K(FORWARD), K(NEXTSONG), K(PLAYPAUSE),
    K(PREVIOUSSONG), K(STOPCD), K(HOMEPAGE), K(REFRESH), K(SEARCH), K(MEDIA), K(CONFIG),
    K(COMPUTER), K(F13), K(F24), K(PROG1), K(FN), K(MACRO1), B(LEFT), B(RIGHT), B(MIDDLE),
    B(SIDE), B(EXTRA),
};
// clang-format on
#undef K
#undef B

}  // namespace

int KeyNames::code(const QString& name) {
    for (const auto& [text, code] : Names) {
        // The comparison ignores case, so "LeftCtrl" and "leftctrl" both give KEY_LEFTCTRL.
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return code;
    }
    // 0 is what an unknown name gives.
    return 0;
}

QString KeyNames::name(int code) {
    for (const auto& [text, value] : Names) {
        // The names come in upper case from the macros, so they are lowered to the form the cases
        // write.
        if (value == code)
            return QString::fromLatin1(text).toLower();
    }
    // A code missing from the table comes back as its decimal digits.
    return QString::number(code);
}
