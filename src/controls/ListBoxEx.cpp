/*
 * Implements a single-selection list whose rows are drawn by the list itself through a delegate:
 * an optional skin icon, then elided text in owner-set colours. The mouse and key handlers set
 * userInput_ for their duration, so selectionChanged posts a message only for the user's own
 * changes. When the list is editable, a left double click opens a QLineEdit over the nearest row.
 * Return or losing the focus commits it, replacing the row and posting a message, while Escape or
 * AddItem closes it without taking the text. closeRename is the one place the field is let go, and
 * it is deleted later.
 */
#include "controls/ListBoxEx.h"

#include "controls/ParentWindow.h"
#include "controls/SkinText.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

#include <QAbstractItemDelegate>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <climits>
#include <utility>

namespace {
// Each item's IconKind lives under this role; an item created without it reads back 0 (IconNone)
// through toInt.
constexpr int IconKindRole = Qt::UserRole;

// The icon file of a kind in its selected or normal look; empty for kinds without an icon.
QString iconFileName(int iconKind, bool selected) {
    // IconNone and IconIndent have no base name and so get no file. Example: IconDown when
    // selected gives "down_select.png".
    const char* base = iconKind == CListBoxEx::IconUp      ? "up"
                       : iconKind == CListBoxEx::IconDown  ? "down"
                       : iconKind == CListBoxEx::IconDelay ? "delay"
                                                           : nullptr;
    if (!base)
        return {};
    return QString::fromLatin1(base) +
           (selected ? QStringLiteral("_select.png") : QStringLiteral("_normal.png"));
}
}  // namespace

// Gives every row the list's row height and leaves its drawing to the list.
class CListBoxEx::RowPainter : public QAbstractItemDelegate {
public:
    // Parented to the list, which therefore owns it.
    explicit RowPainter(CListBoxEx* list) : QAbstractItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // option.rect is the row's cell in viewport coordinates, and the selected flag comes from
        // the view's selection model.
        list_->paintRow(*painter, option.rect, index.row(),
                        option.state.testFlag(QStyle::State_Selected));
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Only the height matters, since the horizontal scroll bar is off; setRowHeight relays out
        // the rows so a new height is queried again.
        return {0, list_->rowHeight()};
    }

private:
    const CListBoxEx* list_;
};

// The colours start from the palette at construction; backgroundColor_ stays invalid, which
// currentBackground reads as the palette's Base colour.
CListBoxEx::CListBoxEx(QWidget* parent)
    : QListWidget(parent),
      textColor_(palette().color(QPalette::Active, QPalette::Text)),
      selectedTextColor_(palette().color(QPalette::Active, QPalette::HighlightedText)),
      selectionColor_(palette().color(QPalette::Active, QPalette::Highlight)) {
    // The same cell height as every other "height 14" text, so rows and their edit field
    // match the captions around them.
    setFont(logicalFont(QStringLiteral("Arial"), 14, 400));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The lists sit on dark skins; the platform's light scroll bar would be the one bright
    // thing on the page.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: rgb(21, 24, 29); width: 10px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgb(48, 54, 63); min-height: 16px;"
        " border-radius: 4px; margin: 1px; }"
        "QScrollBar::handle:vertical:hover { background: rgb(88, 95, 105); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    setSelectionMode(SingleSelection);
    // Qt's own editor never opens; renaming goes only through openRename.
    setEditTriggers(NoEditTriggers);
    setItemDelegate(new RowPainter(this));
}

// The selection change made here runs with userInput_ false, so it posts nothing.
int CListBoxEx::AddItem(int iconKind, const QString& text) {
    closeRename();
    auto* row = new QListWidgetItem(text);
    row->setData(IconKindRole, iconKind);
    addItem(row);
    setSelectedRow(count() - 1);
    return count() - 1;
}

QString CListBoxEx::rowText(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? it->text() : QString();
}

int CListBoxEx::iconKind(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? it->data(IconKindRole).toInt() : IconNone;
}

int CListBoxEx::selectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // In single selection there is at most one selected index.
    return selected.isEmpty() ? -1 : selected.first().row();
}

// Clearing the selection model also drops the current index, so no row looks current afterwards.
void CListBoxEx::setSelectedRow(int row) {
    if (row < 0 || row >= count())
        selectionModel()->clear();
    else
        setCurrentRow(row);
}

void CListBoxEx::setRowHeight(int height) {
    rowHeight_ = height;
    // The delegate's sizeHint reads rowHeight_, so the rows must be laid out again to take up the
    // new height.
    scheduleDelayedItemsLayout();
}

void CListBoxEx::setIconSize(int width, int height) {
    iconWidth_ = width;
    iconHeight_ = height;
    // The icon size does not change row height, so a repaint is enough.
    viewport()->update();
}

void CListBoxEx::setTextColor(const QColor& color) {
    textColor_ = color;
    viewport()->update();
}

void CListBoxEx::setSelectedTextColor(const QColor& color) {
    selectedTextColor_ = color;
    viewport()->update();
}

void CListBoxEx::setSelectionColor(const QColor& color) {
    selectionColor_ = color;
    viewport()->update();
}

void CListBoxEx::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    viewport()->update();
}

QColor CListBoxEx::disabledTextColor() const {
    return palette().color(QPalette::Active, QPalette::Dark);
}

QColor CListBoxEx::disabledBackgroundColor() const {
    return palette().color(QPalette::Active, QPalette::Window);
}

QString CListBoxEx::iconPath(const QString& fileName) {
    return Paths::executableDirectory() + QStringLiteral("skins/icon/") + fileName;
}

// The fill ends its painter before the base class paints the viewport, and it covers the space
// below the last row, which no delegate paints.
void CListBoxEx::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), currentBackground());
    }
    QListWidget::paintEvent(event);
}

QColor CListBoxEx::currentBackground() const {
    // A disabled list ignores the owner's background.
    if (!isEnabled())
        return disabledBackgroundColor();
    return backgroundColor_.isValid() ? backgroundColor_
                                      : palette().color(QPalette::Active, QPalette::Base);
}

void CListBoxEx::paintRow(QPainter& painter, const QRect& rect, int row, bool selected) const {
    const QListWidgetItem* it = item(row);
    if (!it)
        return;
    painter.fillRect(rect, selected ? selectionColor_ : currentBackground());
    const QColor color = !isEnabled() ? disabledTextColor()
                         : selected   ? selectedTextColor_
                                      : textColor_;

    const int kind = iconKind(row);
    // Example with the default 16-pixel icon: text starts at 26, so the icon at 5 to 21 leaves a
    // 5-pixel gap. IconIndent keeps this indent without drawing an icon.
    const int textLeft = rect.left() + (kind == IconNone ? 5 : iconWidth_ + 10);
    // Read on every drawing: the icons are a few hundred bytes, and a skin swapped on disk
    // shows at once.
    if (const QString file = iconFileName(kind, selected); !file.isEmpty()) {
        // A missing or unreadable file gives a null image, and the row is then drawn without an
        // icon.
        const QImage icon(iconPath(file));
        if (!icon.isNull())
            painter.drawImage(QRect(rect.left() + 5, rect.top(), iconWidth_, iconHeight_), icon);
    }

    const QRect textRect(QPoint(textLeft, rect.top()), rect.bottomRight());
    painter.setFont(font());
    painter.setPen(color);
    // The text is elided with "…" to the space left after the icon.
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(it->text(), Qt::ElideRight, textRect.width()));
}

void CListBoxEx::mousePressEvent(QMouseEvent* event) {
    // The rollback restores the previous value when the call returns, so nested handlers leave the
    // flag as it was.
    QScopedValueRollback<bool> user(userInput_, true);
    QListWidget::mousePressEvent(event);
}

void CListBoxEx::mouseMoveEvent(QMouseEvent* event) {
    QScopedValueRollback<bool> user(userInput_, true);
    QListWidget::mouseMoveEvent(event);
}

void CListBoxEx::keyPressEvent(QKeyEvent* event) {
    QScopedValueRollback<bool> user(userInput_, true);
    QListWidget::keyPressEvent(event);
}

void CListBoxEx::selectionChanged(const QItemSelection& selected,
                                  const QItemSelection& deselected) {
    QListWidget::selectionChanged(selected, deselected);
    if (userInput_)
        Messages::postMessage(parentWindowHandle(this), SelectionChangedMessage, controlId_, 0);
}

void CListBoxEx::mouseDoubleClickEvent(QMouseEvent* event) {
    {
        // A double click below the rows is handled as a press by the base class.
        QScopedValueRollback<bool> user(userInput_, true);
        QListWidget::mouseDoubleClickEvent(event);
    }
    // These checks run after the base class has handled the click, and they refuse to open a
    // second field while one is open.
    if (event->button() != Qt::LeftButton || !editable_ || editField_)
        return;
    // A click below the rows still reaches a row. Example: with three 20-pixel rows (bottoms at
    // 19, 39 and 59), y=75 is 16 from row 2, the closest.
    if (const int row = rowNearest(event->position().toPoint()); row >= 0)
        openRename(row);
}

// This returns -1 only for an empty list; on a tie the earlier row wins because the comparison is
// strict.
int CListBoxEx::rowNearest(const QPoint& position) const {
    int nearest = -1;
    int nearestDistance = INT_MAX;
    for (int row = 0; row < count(); ++row) {
        const QRect rect = visualRect(model()->index(row, 0));
        const int distance = position.y() < rect.top()      ? rect.top() - position.y()
                             : position.y() > rect.bottom() ? position.y() - rect.bottom()
                                                            : 0;
        if (distance < nearestDistance) {
            nearest = row;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void CListBoxEx::openRename(int row) {
    emit renameOpening(row);
    editRow_ = row;
    const QString text = rowText(row);
    editField_ = new QLineEdit(viewport());
    editField_->setFont(font());
    // The limit is for what the user types: a longer text the row already holds stays whole
    // until the user shortens it, so committing unchanged never cuts a name.
    editField_->setMaxLength(qMax<int>(MaxRenameLength, text.size()));
    editField_->setText(text);
    // The guard is needed only when the text is already over the limit, since setMaxLength then
    // allows more than MaxRenameLength.
    if (text.size() > MaxRenameLength)
        connect(editField_, &QLineEdit::textEdited, editField_,
                [field = editField_, accepted = text](const QString& now) mutable {
                    // An edit that leaves the text over the limit and longer than the last
                    // accepted text is undone; shortening is kept. Example: 14 accepted, typing
                    // one character gives 15, which is reverted, while deleting to 12 makes 12 the
                    // new bound.
                    if (now.size() > MaxRenameLength && now.size() > accepted.size()) {
                        // setText moves the cursor to the end, so the cursor is put back where it
                        // stood, minus the characters that were added.
                        const int cursor = field->cursorPosition() - (now.size() - accepted.size());
                        field->setText(accepted);
                        field->setCursorPosition(qMax(0, cursor));
                    } else {
                        accepted = now;
                    }
                });
    // The field is a child of the viewport, so the row's visual rect places it exactly over the
    // row.
    editField_->setGeometry(visualRect(model()->index(row, 0)));
    editField_->selectAll();
    editField_->installEventFilter(this);
    editField_->show();
    editField_->setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

bool CListBoxEx::eventFilter(QObject* watched, QEvent* event) {
    if (watched != editField_ || !editField_)
        return QListWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        // Taken on the press, so that neither key goes on to the dialog's default button or
        // its cancel.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            commitRename();
            return true;
        }
        if (key == Qt::Key_Escape) {
            // The row is saved because closeRename resets editRow_ to -1.
            const int row = editRow_;
            closeRename();
            // The row is selected again by the program, so no selection message follows.
            setSelectedRow(row);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut &&
               static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // The field's own context menu takes the focus only for a moment.
        commitRename();
    }
    return QListWidget::eventFilter(watched, event);
}

void CListBoxEx::commitRename() {
    if (!editField_)
        return;
    // The row and text are read before closeRename, which clears editRow_ and releases the field.
    const int row = editRow_;
    const QString text = editField_->text();
    closeRename();
    // The owner may have removed rows meanwhile; then there is nothing left to rename.
    if (row < 0 || row >= count())
        return;
    // Replacing the item clears its icon data; the selection moves by program, so only
    // EditFinishedMessage is posted.
    delete takeItem(row);
    insertItem(row, text);  // a renamed row has no icon
    setSelectedRow(row);
    Messages::postMessage(parentWindowHandle(this), EditFinishedMessage, controlId_, row);
}

void CListBoxEx::closeRename() {
    // The member is cleared first, so any call re-entered from the field's events sees no open
    // rename.
    QLineEdit* field = std::exchange(editField_, nullptr);
    editRow_ = -1;
    if (!field)
        return;
    // The filter is removed before the focus moves, so the FocusOut that follows does not commit a
    // second time.
    field->removeEventFilter(this);
    // Focus returns to the list instead of leaving it as the field hides.
    if (field->hasFocus())
        setFocus(Qt::OtherFocusReason);
    field->hide();
    // Deleted later: this may run inside one of the field's own events.
    field->deleteLater();
    viewport()->update();
}
