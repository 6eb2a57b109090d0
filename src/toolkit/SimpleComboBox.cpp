// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/SimpleComboBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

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

// Lower case without the marks of the Polish letters: "Żółw" and "ŁÓDŹ" become "zolw" and
// "lodz". The marks come off by canonical decomposition; "ł" has none and is mapped.
QString withoutMarks(const QString& text) {
    QString out;
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing) {
            continue;
        }
        if (c == QChar(0x0141) || c == QChar(0x0142)) { // Ł, ł
            out += QLatin1Char('l');
            continue;
        }
        out += c.toLower();
    }
    return out;
}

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
// makes its first item current by itself; here that would pass for the user's choice (Click,
// and the typed text replaced), so it is undone as a change from code. With no current item
// Down and Up go on from what typing found (the box watches the list's keys for that).
class ChoiceList : public QListWidget {
public:
    ChoiceList(bool& changingFromCode, QWidget* parent)
        : QListWidget(parent)
        , m_changingFromCode(changingFromCode) {}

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
            QListWidget::focusInEvent(event);
            return;
        }
        const CodeChange change(m_changingFromCode);
        QListWidget::focusInEvent(event);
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

} // namespace

SimpleComboBox::SimpleComboBox(QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_list(new ChoiceList(m_changingFromCode, this))
    , m_collator(QLocale(QLocale::Polish, QLocale::Poland)) {
    static const bool installed = [] {
        QAccessible::installFactory(comboBoxAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(new RowDelegate(static_cast<ChoiceList*>(m_list)));
    // Whole rows: the list scrolls by rows and its height is a number of rows (fitRows), and
    // no horizontal scroll bar ever covers one.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collator.setCaseSensitivity(Qt::CaseSensitive);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    m_list->installEventFilter(this);

    connect(m_list, &QListWidget::currentRowChanged, this, &SimpleComboBox::userChoseRow);
    connect(m_edit, &QLineEdit::textEdited, this, &SimpleComboBox::userTyped);
}

int SimpleComboBox::sortedPosition(const QString& text) const {
    // After every item that does not sort later, so equal texts keep their order of arrival.
    int low = 0;
    int high = m_list->count();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (m_collator.compare(m_list->item(mid)->text(), text) <= 0) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

int SimpleComboBox::firstShownRow() const {
    return m_list->count() > 0 ? m_list->verticalScrollBar()->value() : -1;
}

void SimpleComboBox::showFromRow(int row) {
    if (row >= 0 && row < m_list->count()) {
        m_list->scrollToItem(m_list->item(row), QAbstractItemView::PositionAtTop);
    }
}

void SimpleComboBox::AddItem(const QString& text) {
    const CodeChange change(m_changingFromCode);
    m_found = -1;
    const int top = firstShownRow();
    const int row = sortedPosition(text);
    m_list->insertItem(row, text);
    // An item added above the rows shown does not push them down.
    if (top >= 0 && row <= top) {
        showFromRow(top + 1);
    }
}

void SimpleComboBox::AddItems(const QStringList& texts) {
    if (m_list->count() > 0 || texts.size() < 2) {
        for (const QString& text : texts) {
            AddItem(text);
        }
        return;
    }
    std::vector<std::pair<QCollatorSortKey, int>> keys;
    keys.reserve(size_t(texts.size()));
    for (int i = 0; i < texts.size(); ++i) {
        keys.emplace_back(m_collator.sortKey(texts[i]), i);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList sorted;
    sorted.reserve(texts.size());
    for (const auto& key : keys) {
        sorted.append(texts[key.second]);
    }
    const CodeChange change(m_changingFromCode);
    m_found = -1;
    m_list->addItems(sorted);
}

void SimpleComboBox::RemoveItem(int index) {
    if (index < 0 || index >= m_list->count()) {
        return;
    }
    const CodeChange change(m_changingFromCode);
    m_found = -1;
    const int top = firstShownRow();
    delete m_list->takeItem(index);
    m_list->setCurrentRow(-1);
    // Nor does one taken away above them pull them up.
    if (index < top) {
        showFromRow(top - 1);
    }
}

void SimpleComboBox::Clear() {
    const CodeChange change(m_changingFromCode);
    m_found = -1;
    m_list->clear();
    m_edit->clear(); // the box is emptied as a whole, its edit field included
}

int SimpleComboBox::ListCount() const {
    return m_list->count();
}

QString SimpleComboBox::List(int index) const {
    const QListWidgetItem* item = m_list->item(index);
    return item ? item->text() : QString();
}

int SimpleComboBox::ListIndex() const {
    return m_list->currentRow();
}

bool SimpleComboBox::setListIndex(int index) {
    if (index < -1 || index >= m_list->count()) {
        return false;
    }
    m_found = -1;
    if (index == -1) {
        const CodeChange change(m_changingFromCode);
        m_list->setCurrentRow(-1);
        return true;
    }
    {
        const CodeChange change(m_changingFromCode);
        m_list->setCurrentRow(index);
        m_list->scrollToItem(m_list->item(index));
        m_edit->setText(m_list->item(index)->text());
    }
    emit Click();
    return true;
}

QString SimpleComboBox::text() const {
    return m_edit->text();
}

void SimpleComboBox::setText(const QString& text) {
    const CodeChange change(m_changingFromCode);
    m_found = -1;
    m_edit->setText(text);
}

void SimpleComboBox::userChoseRow(int row) {
    if (m_changingFromCode || row < 0) {
        return;
    }
    m_edit->setText(m_list->item(row)->text());
    emit Click();
}

int SimpleComboBox::findTyped(const QString& text) const {
    if (text.isEmpty()) {
        return -1;
    }
    const auto first = [this](const auto& begins) {
        for (int i = 0; i < m_list->count(); ++i) {
            if (begins(m_list->item(i)->text())) {
                return i;
            }
        }
        return -1;
    };
    int row = first([&](const QString& item) { return item.startsWith(text); });
    if (row < 0) {
        row =
            first([&](const QString& item) { return item.startsWith(text, Qt::CaseInsensitive); });
    }
    if (row < 0) {
        const QString plain = withoutMarks(text);
        row = first([&](const QString& item) { return withoutMarks(item).startsWith(plain); });
    }
    return row;
}

void SimpleComboBox::userTyped(const QString& text) {
    {
        const CodeChange change(m_changingFromCode);
        m_list->setCurrentRow(-1);
        m_found = findTyped(text);
        if (m_found >= 0) {
            m_list->scrollToItem(m_list->item(m_found), QAbstractItemView::PositionAtTop);
        }
    }
    emit Change();
}

bool SimpleComboBox::stepFromFound(int key) {
    const int count = m_list->count();
    const int current = m_list->currentRow();
    int row = -1;
    if (current >= 0) {
        row = key == Qt::Key_Down ? std::min(current + 1, count - 1) : std::max(current - 1, 0);
    } else if (m_found >= 0) {
        row = key == Qt::Key_Down ? m_found : std::max(m_found - 1, 0);
    } else if (key == Qt::Key_Down) {
        row = 0;
    }
    if (row < 0 || row >= count) {
        return true; // nothing to step to
    }
    m_found = -1;
    m_list->setCurrentRow(row); // the user's choice: Click
    m_list->scrollToItem(m_list->item(row));
    return true;
}

// The edit field on top, as high as it asks, and below it the list, as many whole rows high
// as the rest of the box holds (at least one); what is left below the list stays empty.
void SimpleComboBox::fitRows() {
    const int editHeight = std::min(m_edit->sizeHint().height(), height());
    m_edit->setGeometry(0, 0, width(), editHeight);
    const int frames = m_list->height() - m_list->contentsRect().height();
    const int row = static_cast<ChoiceList*>(m_list)->rowHeight();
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
        if (watched == m_edit || (watched == m_list && m_list->currentRow() < 0)) {
            return stepFromFound(static_cast<QKeyEvent*>(event)->key());
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace toolkit
