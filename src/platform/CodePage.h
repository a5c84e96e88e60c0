#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Windows code page numbers converted as the system converts them: with the system's own
// tables where we have them, else with glibc's iconv converters; and the system's error texts.
// Conversion never fails: bytes that map to nothing become U+FFFD, one per byte of a broken
// multi-byte sequence.
class CodePage {
public:
    // What 0 and -1 (and any code page without a conversion here) stand for.
    static constexpr int DefaultCodePage = 1252;

    // Whether the code page is converted here, with the system's own table (HZ through that
    // of 936), rather than by glibc.
    static bool isBuiltIn(int codePage);
    // The iconv name of a code page converted by glibc; empty for the others.
    static QByteArray converterName(int codePage);
    // The code page actually used for codePage: itself when it has a table or a converter,
    // else the default code page.
    static int effectiveCodePage(int codePage);

    static QString toUnicode(int codePage, QByteArrayView bytes);
    // Converts with an iconv converter given by name; an unknown name falls back to the
    // default code page.
    static QString toUnicode(const char* converter, QByteArrayView bytes);

    // The first line of the system's message for an errno value, at most 99 characters.
    static QString systemMessage(int error);
};
