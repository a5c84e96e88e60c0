/*
 * Runs the profile dialog. The constructor loads one skin picture per button state, builds the
 * buttons and seven CProfileList rows over rows_, loads each row from the profile files when the
 * profile directory exists, and copies every row's path into keptPaths_ before selecting the
 * starting row. A rename typed into a row is checked by nameRefusal, which weighs it against the
 * other rows and the files on disk. Every button first ends all row edits, so the typed text is in
 * rows_ before OK, import or export reads it. done then records either rows_ or keptPaths_ in the
 * profile index.
 */
#include "windows/DlgProfile.h"

#include "controls/GDIBitmapBtn.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "resources/LanguageTable.h"
#include "windows/PageSkin.h"
#include "windows/ProfileFileDialogs.h"
#include "windows/ProfileList.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include <sys/stat.h>
#include <algorithm>

namespace {
const QString Skin = QStringLiteral("Profile");
const QColor TextColour(88, 95, 105);

QString text(const char* key) {
    return LanguageTable::instance().text(QString::fromLatin1(key));
}

// Whether two paths name one file: the same path, or the same file reached through links.
bool sameFile(const QString& a, const QString& b) {
    // An empty path names no file, so two rows without a file never count as sharing one.
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Comparing absolute paths needs no file to exist; the stat test below needs both files to
    // exist.
    if (QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath())
        return true;
    struct stat first {};
    struct stat second {};
    // Equal device and inode numbers mean one file, also when it is reached through a symbolic or
    // hard link. If either stat fails, the paths count as different.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Something lies at the path, including a symbolic link whose target is missing. exists() alone
// follows the link and would report false for such a link.
bool lies(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}
}  // namespace

CDlgProfile::CDlgProfile(int currentIndex, ProfileFiles& files, QWidget* parent)
    : CSkinnedDialog(QStringLiteral("Halda_CDlgProfile"), ConfirmKeys::Ordinary, parent),
      files_(files),
      selected_(ProfileFiles::checkedIndex(currentIndex).value_or(-1)) {
    CProfileList::Pictures pictures;
    const std::array<QString, CProfileList::PictureCount> states = {
        QStringLiteral("Normal"), QStringLiteral("Normal2"), QStringLiteral("Over"),
        QStringLiteral("Down"), QStringLiteral("Down2")};
    std::array<QPixmap, CProfileList::PictureCount> skins;
    // Each state's pixmap is kept for the window and buttons, and its image goes to every row.
    // Index i matches CProfileList's picture order, so Normal, Over and Down can be read back from
    // skins below.
    for (std::size_t i = 0; i < states.size(); ++i) {
        skins[i] = loadSkin(Skin, states[i]);
        pictures[i] = skins[i].toImage();
    }
    // The Normal picture is both the window's background in paintEvent and each button's normal
    // look.
    normal_ = skins[CProfileList::Normal];
    const QPixmap& over = skins[CProfileList::Over];
    const QPixmap& down = skins[CProfileList::Down];
    placeByPicture(normal_);

    close_ = addButton(skinRect(445, 7, 460, 22), normal_, over, down);
    ok_ = addButton(skinRect(299, 266, 380, 296), normal_, over, down, text("str_OK"));
    cancel_ = addButton(skinRect(380, 266, 460, 296), normal_, over, down, text("str_Cancel"));
    import_ = addButton(skinRect(14, 267, 119, 293), normal_, over, down, text("str_import"));
    export_ = addButton(skinRect(125, 267, 229, 293), normal_, over, down, text("str_export"));
    onCommand(close_, &CDlgProfile::postClose);
    onCommand(ok_, &CDlgProfile::writeRowsAndAccept);
    onCommand(cancel_, &CDlgProfile::reject);
    onCommand(import_, &CDlgProfile::importProfile);
    onCommand(export_, &CDlgProfile::exportProfile);

    for (int i = 0; i < RowCount; ++i) {
        // Each row lies 19 pixels below the one before it: row 0 spans y 109..128 and row 6 spans
        // 223..242.
        auto* list = new CProfileList(QStringLiteral("Pro%1").arg(i), pictures,
                                      skinRect(16, 109 + 19 * i, 455, 128 + 19 * i),
                                      rows_[std::size_t(i)], this);
        // The check captures its row's index, so nameRefusal can compare the new name with every
        // other row and skip this one.
        list->setNameCheck([this, i](const QString& name, const QString& newPath) {
            return nameRefusal(i, name, newPath);
        });
        lists_[std::size_t(i)] = list;
    }

    // Without the profile directory nothing is loaded or shown, and keptPaths_ takes the rows'
    // unloaded paths.
    if (ProfileFiles::profileDirectoryExists()) {
        for (int i = 0; i < RowCount; ++i) {
            rows_[std::size_t(i)] = files_.LoadProfileRow(i);
            lists_[std::size_t(i)]->showRow();
        }
    }
    // Taken after loading, so Cancel records the files the rows had when the dialog opened.
    for (int i = 0; i < RowCount; ++i)
        keptPaths_[std::size_t(i)] = rows_[std::size_t(i)].path;
    selectRow(selected_);
}

CDlgProfile::~CDlgProfile() {
    // The rows' windows go before the profiles they show.
    for (CProfileList*& list : lists_)
        delete std::exchange(list, nullptr);
}

const ProfileRow* CDlgProfile::selectedRow() const {
    return selected_ < 0 ? nullptr : &rows_[std::size_t(selected_)];
}

std::int64_t CDlgProfile::receiveMessage(std::uint32_t message, std::uint64_t wParam,
                                         std::int64_t lParam) {
    if (message != CProfileList::SelectMessage)
        return CSkinnedDialog::receiveMessage(message, wParam, lParam);
    // Whatever the row asked for, it becomes the selected one. A message that comes from no
    // row selects the first.
    int index = 0;
    // A handle matched by no row leaves index at 0. If several rows matched, the last one would
    // win.
    for (int i = 0; i < RowCount; ++i)
        if (lists_[std::size_t(i)]->handle() == lParam)
            index = i;
    selectRow(index);
    return 0;
}

void CDlgProfile::done(int result) {
    // OK has already written every row's file in writeRowsAndAccept, so the new paths name files
    // that exist.
    if (result == Accepted) {
        files_.RecordAllProfilePaths(rows_);
    } else {
        // Nothing was written: a renamed row's new file does not exist, and recording it
        // would replace that profile with a fresh default the next time it is loaded.
        for (int i = 0; i < RowCount; ++i)
            files_.RecordProfilePath(i, keptPaths_[std::size_t(i)]);
    }
    CSkinnedDialog::done(result);
}

int CDlgProfile::rowOfFile(const QString& path, int except) const {
    // sameFile also matches links and differently written paths to one file, not only equal
    // strings.
    for (int i = 0; i < RowCount; ++i)
        if (i != except && sameFile(rows_[std::size_t(i)].path, path))
            return i;
    return -1;
}

QString CDlgProfile::nameRefusal(int index, const QString& name, const QString& newPath) const {
    // Two rows of one name or one file would share it, and the later would overwrite the
    // other.
    for (int other = 0; other < RowCount; ++other)
        if (other != index && rows_[std::size_t(other)].name == name)
            return QStringLiteral("Another profile is named \"%1\" already.").arg(name);
    if (rowOfFile(newPath, index) >= 0)
        return QStringLiteral("Another profile uses the file %1 already.").arg(newPath);
    // canRecord decides whether the profile index can keep this path for the row; the refusal
    // reads it as a path that is too long.
    if (!files_.canRecord(index, newPath))
        return QStringLiteral("The name \"%1\" makes the profile file's path too long.").arg(name);
    // A file that is no profile's - or another program's - would be overwritten on OK. The
    // files the rows had when the dialog opened are theirs: a row may take its name back.
    if (lies(newPath) && std::none_of(keptPaths_.begin(), keptPaths_.end(),
                                      [&](const QString& kept) { return sameFile(kept, newPath); }))
        return QStringLiteral("The file %1 exists already; choose another name.").arg(newPath);
    return {};
}

void CDlgProfile::selectRow(int index) {
    // Passing -1 matches no row, so every row ends its edits and is deselected.
    for (int i = 0; i < RowCount; ++i) {
        CProfileList* list = lists_[std::size_t(i)];
        if (i == index) {
            list->Select(true);
        } else {
            list->EndEdits();
            list->Select(false);
        }
    }
    selected_ = index;
}

void CDlgProfile::endAllEdits() {
    for (CProfileList* list : lists_)
        list->EndEdits();
}

void CDlgProfile::onCommand(CGDIBitmapBtn* button, void (CDlgProfile::*action)()) {
    // Edits end before the action, so OK writes, and import and export use, what was typed into a
    // row even if it was never confirmed.
    connect(button, &CGDIBitmapBtn::clicked, this, [this, action] {
        endAllEdits();
        (this->*action)();
    });
}

void CDlgProfile::writeRowsAndAccept() {
    // Every row's file is written, changed or not. accept then reaches done(Accepted), which
    // records these rows' paths.
    for (const ProfileRow& row : rows_)
        files_.WriteRowFile(row);
    accept();
}

void CDlgProfile::importProfile() {
    if (selected_ < 0)
        return;
    const QString folder = ProfileFiles::profileDirectory();
    // The folder is created first, so the file dialog can open in it even on first use.
    Paths::makeDirectories(folder);
    const QString path =
        ProfileFileDialogs::choose(this, ProfileFileDialogs::ImportProfile, folder);
    if (path.isEmpty())
        return;
    const std::size_t row = std::size_t(selected_);
    // On OK each row writes its file: two rows with one file would lose the first one's.
    if (const int other = rowOfFile(path, selected_); other >= 0) {
        MessageBox::show(QStringLiteral("%1 is the file of the profile \"%2\" already.")
                             .arg(path, rows_[std::size_t(other)].name));
        return;
    }
    if (!files_.canRecord(selected_, path)) {
        MessageBox::show(
            QStringLiteral("The path of %1 is too long to be kept as a profile's.").arg(path));
        return;
    }
    // If the import fails, the row is neither redrawn nor kept, so Cancel still records its old
    // file.
    if (!files_.ImportProfileFile(rows_[row], path))
        return;
    lists_[row]->showRow();
    // The imported file is the profile's now, also if the dialog is cancelled.
    keptPaths_[row] = rows_[row].path;
}

void CDlgProfile::exportProfile() {
    if (selected_ < 0)
        return;
    const QString folder = ProfileFiles::profileDirectory();
    Paths::makeDirectories(folder);
    const QString path =
        ProfileFileDialogs::choose(this, ProfileFileDialogs::ExportProfile, folder);
    // An empty path exports nothing.
    if (!path.isEmpty())
        files_.ExportProfileFile(rows_[std::size_t(selected_)], path);
}

void CDlgProfile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, normal_);
    // Headings are drawn over the background in the band from y 83 to 109, just above row 0. Each
    // heading spans the x range of one column.
    drawAlignedText(painter, skinRect(165, 0, 305, 21), text("str_profile_title"), TextColour,
                    Qt::AlignCenter);
    drawAlignedText(painter, skinRect(14, 83, 125, 109), text("str_settingdoc"), TextColour,
                    Qt::AlignCenter);
    drawAlignedText(painter, skinRect(127, 83, 235, 109), text("str_docname"), TextColour,
                    Qt::AlignCenter);
    drawAlignedText(painter, skinRect(236, 83, 343, 109), text("str_autopath"), TextColour,
                    Qt::AlignCenter);
    drawAlignedText(painter, skinRect(345, 83, 456, 109), text("str_autoswitch"), TextColour,
                    Qt::AlignCenter);
}

void CDlgProfile::mousePressEvent(QMouseEvent* event) {
    // Only a left press ends the rows' edits; other buttons still reach the drag and the base
    // class.
    if (event->button() == Qt::LeftButton)
        endAllEdits();
    // The background is the dialog's caption.
    if (drag_.press(*this, *event))
        event->accept();
    else
        CSkinnedDialog::mousePressEvent(event);
}

void CDlgProfile::mouseMoveEvent(QMouseEvent* event) {
    // The move is the dialog's while a drag started by a press on the background is running.
    // Otherwise the base class handles it.
    if (drag_.move(*this, *event))
        event->accept();
    else
        CSkinnedDialog::mouseMoveEvent(event);
}

void CDlgProfile::mouseReleaseEvent(QMouseEvent* event) {
    if (drag_.release(*event))
        event->accept();
    else
        CSkinnedDialog::mouseReleaseEvent(event);
}
