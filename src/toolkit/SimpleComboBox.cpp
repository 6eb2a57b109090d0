// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/SimpleComboBox.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

namespace toolkit {
namespace {

// Holds the guard for the length of a change made from code.
class CodeChange {
public:
    explicit CodeChange(bool& flag)
        : m_flag(flag)
        , m_old(flag) {
        m_flag = true;
    }
    ~CodeChange() { m_flag = m_old; }
    CodeChange(const CodeChange&) = delete;
    CodeChange& operator=(const CodeChange&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

// Screen readers hear the box as a combo box whose parts are the edit field and the list.
QAccessibleInterface* comboBoxAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(SimpleComboBox::staticMetaObject.className()) && object &&
        object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::ComboBox);
    }
    return nullptr;
}

bool isStepKey(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The list under the edit field. An item view given the keyboard focus with no current item
// makes its first item current by itself; here that would pass for the user's choice (chosen(),
// and the typed text replaced), so it is undone as a change from code. With no current item
// Down and Up go on from what typing found (the box watches the list's keys for that).
class ChoiceList : public QListView {
public:
    ChoiceList(bool& changingFromCode, QWidget* parent)
        : QListView(parent)
        , m_changingFromCode(changingFromCode) {}

    int currentRow() const { return currentIndex().row(); }

    // The row current, or none for -1, and selected alone.
    void setCurrentRow(int row) {
        QItemSelectionModel* selection = selectionModel();
        if (!selection) {
            return;
        }
        if (row < 0) {
            selection->clear();
            return;
        }
        selection->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    }

    // The height of a row: a line of text in the list's font, whatever the items say.
    int rowHeight() const {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.features |= QStyleOptionViewItem::HasDisplay;
        option.text = QStringLiteral("Ag");
        return std::max(
            1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height());
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        if (currentRow() >= 0) {
            QListView::focusInEvent(event);
            return;
        }
        const CodeChange change(m_changingFromCode);
        QListView::focusInEvent(event);
        setCurrentRow(-1);
    }

private:
    bool& m_changingFromCode;
};

// Every row is as high as ChoiceList::rowHeight() and asks for no width, so the rows are as
// wide as the list and a text too long for it ends in an ellipsis.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(ChoiceList* list)
        : QStyledItemDelegate(list)
        , m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {1, m_list->rowHeight()};
    }

private:
    ChoiceList* m_list;
};

ChoiceList* choiceList(QListView* list) {
    return static_cast<ChoiceList*>(list);
}

} // namespace

SimpleComboBox::SimpleComboBox(QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_list(new ChoiceList(m_changingFromCode, this)) {
    static const bool installed = [] {
        QAccessible::installFactory(comboBoxAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(new RowDelegate(choiceList(m_list)));
    // Whole rows: the list scrolls by rows and its height is a number of rows (fitRows), and
    // no horizontal scroll bar ever covers one.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    m_list->installEventFilter(this);

    connect(m_edit, &QLineEdit::textEdited, this, &SimpleComboBox::userTyped);
}

void SimpleComboBox::setModel(QAbstractItemModel* items) {
    if (m_items) {
        disconnect(m_items, nullptr, this, nullptr);
    }
    m_items = items;
    m_found = QPersistentModelIndex();
    if (items) {
        // Before the view's own: the view and its selection model would make a neighbour of
        // a removed current row current, which would pass for the user's choice.
        connect(items, &QAbstractItemModel::rowsAboutToBeInserted, this,
                &SimpleComboBox::rowsToCome);
        connect(items, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex&, int first, int last) { rowsToGo(first, last); });
        connect(items, &QAbstractItemModel::modelAboutToBeReset, this,
                &SimpleComboBox::resetToCome);
    }
    m_list->setModel(items);
    if (!items) {
        return;
    }
    // After the view's own, which lays the rows out anew.
    connect(items, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsCame(first, last); });
    connect(items, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { rowsWent(first, last); });
    connect(items, &QAbstractItemModel::modelReset, this, &SimpleComboBox::resetDone);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { userChoseRow(current.row()); });
}

void SimpleComboBox::setMatcher(Matcher matcher) {
    m_matcher = std::move(matcher);
}

int SimpleComboBox::firstShownRow() const {
    return rowCount() > 0 ? m_list->verticalScrollBar()->value() : -1;
}

void SimpleComboBox::showFromRow(int row) {
    if (row >= 0 && row < rowCount()) {
        m_list->scrollTo(m_items->index(row, 0), QAbstractItemView::PositionAtTop);
    }
}

void SimpleComboBox::setCurrentRow(int row) {
    choiceList(m_list)->setCurrentRow(row);
}

int SimpleComboBox::foundRow() const {
    return m_found.isValid() && m_found.model() == m_items ? m_found.row() : -1;
}

void SimpleComboBox::rowsToCome() {
    m_modelChanging = true;
    m_topBeforeChange = firstShownRow();
}

void SimpleComboBox::rowsCame(int first, int last) {
    m_modelChanging = false;
    // Rows inserted above the rows shown do not push them down.
    const int top = m_topBeforeChange;
    if (top >= 0 && first <= top) {
        showFromRow(top + last - first + 1);
    }
}

void SimpleComboBox::rowsToGo(int first, int last) {
    m_modelChanging = true;
    m_topBeforeChange = firstShownRow();
    const int current = chosenRow();
    if (current >= first && current <= last) {
        const CodeChange change(m_changingFromCode);
        setCurrentRow(-1);
    }
}

void SimpleComboBox::rowsWent(int first, int last) {
    m_modelChanging = false;
    // Nor do rows taken away above them pull them up.
    const int top = m_topBeforeChange;
    if (top >= 0 && first < top) {
        showFromRow(top - (std::min(last, top - 1) - first + 1));
    }
}

void SimpleComboBox::resetToCome() {
    m_modelChanging = true;
    const int found = foundRow();
    m_foundBeforeReset = found >= 0 ? rowText(found) : QString();
    m_found = QPersistentModelIndex();
}

void SimpleComboBox::resetDone() {
    m_modelChanging = false;
    const QString text = std::exchange(m_foundBeforeReset, QString());
    if (text.isEmpty()) {
        return;
    }
    const QModelIndexList same =
        m_items->match(m_items->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
    if (!same.isEmpty()) {
        m_found = same.first();
    }
}

int SimpleComboBox::rowCount() const {
    return m_items ? m_items->rowCount() : 0;
}

QString SimpleComboBox::rowText(int index) const {
    return rowData(index, Qt::DisplayRole).toString();
}

QVariant SimpleComboBox::rowData(int index, int role) const {
    if (index < 0 || index >= rowCount()) {
        return {};
    }
    return m_items->index(index, 0).data(role);
}

int SimpleComboBox::chosenRow() const {
    return choiceList(m_list)->currentRow();
}

bool SimpleComboBox::chooseRow(int index) {
    if (index < -1 || index >= rowCount()) {
        return false;
    }
    m_found = QPersistentModelIndex();
    if (index == -1) {
        const CodeChange change(m_changingFromCode);
        setCurrentRow(-1);
        return true;
    }
    {
        const CodeChange change(m_changingFromCode);
        setCurrentRow(index);
        m_list->scrollTo(m_items->index(index, 0));
        m_edit->setText(rowText(index));
    }
    emit chosen();
    return true;
}

QString SimpleComboBox::text() const {
    return m_edit->text();
}

void SimpleComboBox::setText(const QString& text) {
    const CodeChange change(m_changingFromCode);
    m_found = QPersistentModelIndex();
    m_edit->setText(text);
}

void SimpleComboBox::userChoseRow(int row) {
    if (m_changingFromCode || m_modelChanging || row < 0) {
        return;
    }
    m_edit->setText(rowText(row));
    emit chosen();
}

int SimpleComboBox::findTyped(const QString& text) const {
    if (!m_items || !m_matcher || text.isEmpty()) {
        return -1;
    }
    const int row = m_matcher(*m_items, text);
    return row >= 0 && row < rowCount() ? row : -1;
}

void SimpleComboBox::userTyped(const QString& text) {
    {
        const CodeChange change(m_changingFromCode);
        setCurrentRow(-1);
        const int found = findTyped(text);
        m_found =
            found >= 0 ? QPersistentModelIndex(m_items->index(found, 0)) : QPersistentModelIndex();
        if (found >= 0) {
            m_list->scrollTo(m_items->index(found, 0), QAbstractItemView::PositionAtTop);
        }
    }
    emit edited();
}

bool SimpleComboBox::stepFromFound(int key) {
    const int count = rowCount();
    const int current = chosenRow();
    const int found = foundRow();
    int row = -1;
    if (current >= 0) {
        row = key == Qt::Key_Down ? std::min(current + 1, count - 1) : std::max(current - 1, 0);
    } else if (found >= 0) {
        row = key == Qt::Key_Down ? found : std::max(found - 1, 0);
    } else if (key == Qt::Key_Down) {
        row = 0;
    }
    if (row < 0 || row >= count) {
        return true; // nothing to step to
    }
    m_found = QPersistentModelIndex();
    setCurrentRow(row); // the user's choice: chosen()
    m_list->scrollTo(m_items->index(row, 0));
    return true;
}

// The edit field on top, as high as it asks, and below it the list, as many whole rows high
// as the rest of the box holds (at least one); what is left below the list stays empty.
void SimpleComboBox::fitRows() {
    const int editHeight = std::min(m_edit->sizeHint().height(), height());
    m_edit->setGeometry(0, 0, width(), editHeight);
    const int frames = m_list->height() - m_list->contentsRect().height();
    const int row = choiceList(m_list)->rowHeight();
    const int rows = std::max(1, (height() - editHeight - frames) / row);
    m_list->setGeometry(0, editHeight, width(), frames + rows * row);
}

void SimpleComboBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitRows();
}

bool SimpleComboBox::eventFilter(QObject* watched, QEvent* event) {
    // The rows' height and the parts' frames follow the fonts and the styles.
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
    case QEvent::Polish:
        fitRows();
        break;
    default:
        break;
    }
    if (event->type() == QEvent::KeyPress && isStepKey(static_cast<QKeyEvent*>(event))) {
        // In the edit field the keys always step the list; in the list only while it has no
        // current item, to go on from what typing found (otherwise the list steps itself).
        if (watched == m_edit || (watched == m_list && chosenRow() < 0)) {
            return stepFromFound(static_cast<QKeyEvent*>(event)->key());
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace toolkit
