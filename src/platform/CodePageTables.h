#pragma once

#include <cstddef>

// How the system converts one of its code pages to UTF-16, byte by byte (data generated from
// the system's own code page files: see CodePageTables.cpp).
struct CodePageTable {
    int codePage;
    // The unit of each single byte; 0 at lead bytes (and for byte 0 itself).
    const char16_t* singles;
    // Double-byte pages only: for each byte, 0 unless it is a lead byte, else its row number + 1
    // in pairs; a row holds the units of trail bytes firstTrail to lastTrail, 0 where the pair
    // is undefined.
    const unsigned char* leads;
    const char16_t* pairs;
    unsigned char firstTrail;
    unsigned char lastTrail;
};

extern const CodePageTable kCodePageTables[];
extern const std::size_t kCodePageTableCount;
