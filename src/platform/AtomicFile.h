#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Replaces a file's whole content so that readers see the old or the new content, never a
// mix, and a crash never leaves an empty or partial file: temporary file in the same folder,
// fsync, rename over the target, fsync of the folder.
//
// The temporary files are hidden, named ".<file name>.halda-<six letters or digits>"; one
// that a killed write left behind is removed by removeStaleTemporaries at the next start.
// On failure errno tells why.
class AtomicFile {
public:
    // Whether the bytes the existing file holds beyond the new content stay.
    enum class Tail { Drop, Keep };

    // The most a kept tail may hold in data (holes cost nothing): every save copies it, and
    // more would make a save cost more than the write of a whole profile file. A file with
    // more is refused with EFBIG.
    static constexpr std::int64_t MaxKeptTailData = std::int64_t(1) << 20;

    // For the tool's private files (the settings values): the name itself is replaced, and a
    // new file is readable by the user only.
    static bool replace(const QString& path, const QByteArray& content);

    // For files the user may have placed, linked or shared (profiles, the profile index):
    // the content ends up in the file the path leads to through any symbolic links, which
    // keeps its mode; a new file gets the mode an ordinary create gives (0666 less the umask).
    //
    // - A file the user may not write - no permission for us, or no write bit at all, the
    //   read-only mark a user gives a file - is never replaced: this fails with EACCES, as
    //   opening it for writing would.
    // - Where no temporary file can be made beside it (a folder we may not write) an
    //   existing file is written in place, as an ordinary open for writing would: the
    //   content goes over its first bytes.
    // - With Tail::Keep, whatever the file holds beyond content.size() bytes stays. It is
    //   copied in the kernel, never read into memory, and its holes stay holes, so a save
    //   costs the same whatever the file's size (see MaxKeptTailData).
    static bool replaceThroughLinks(const QString& path, const QByteArray& content,
                                    Tail tail = Tail::Drop);

    // The file a path leads to: symbolic links followed hop by hop, also when the last one
    // points nowhere yet. Empty for a loop of links.
    static QString resolveLinks(const QString& path);

    // Removes the temporary files that writes killed half-way left in the folder: regular
    // files with the name of ours, last changed before this process started (a write of a
    // running process is never touched). Returns how many were removed.
    static int removeStaleTemporaries(const QString& folder);

    // Whether a file name is one of our temporary files' names.
    static bool isTemporaryName(const QByteArray& fileName);
};
