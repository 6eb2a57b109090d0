// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "search/SearchDialog.h"

#include "model/EntryDatabase.h"
#include "toolkit/LabelButton.h"
#include "toolkit/Look.h"
#include "toolkit/Outline.h"

#include <QAbstractListModel>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace search {

namespace {

const QString Title = QStringLiteral("Szukaj w opisach");

// The row's texts as HTML, for the delegate to draw.
constexpr int HtmlRole = Qt::UserRole + 1;

// The rows of the hits list: the headword on the first line, the piece of the description on
// the two below it, the words the query matched in bold.
class HitDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int Lines = 3;
    static constexpr int Margin = 2;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        item.text.clear(); // the background, the selection and the focus, no text
        const QWidget* view = option.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);

        // The description in grey under the white headword; all of a selected row in the
        // selection's colour.
        const bool selected = item.state & QStyle::State_Selected;
        QTextDocument document;
        document.setDefaultFont(item.font);
        document.setDocumentMargin(Margin);
        if (!selected) {
            document.setDefaultStyleSheet(
                QStringLiteral(".opis { color: #c0c0c0; } b { color: #ffffff; }"));
        }
        document.setHtml(index.data(HtmlRole).toString());
        document.setTextWidth(item.rect.width());

        const QPalette::ColorGroup group =
            item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(
            QPalette::Text,
            item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        context.clip = QRectF(0, 0, item.rect.width(), item.rect.height());
        painter->save();
        painter->translate(item.rect.topLeft());
        painter->setClipRect(context.clip);
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {1, rowHeight(option.font)};
    }

    static int rowHeight(const QFont& font) {
        return Lines * QFontMetrics(font).lineSpacing() + 2 * Margin;
    }
};

} // namespace

// The hits of the last search. A row's texts are made when the list first asks for them,
// which it does for the rows it shows. With no hit for a query that has words, one row says so.
class SearchDialog::Hits : public QAbstractListModel {
public:
    Hits(const model::EntrySearch& search, QObject* parent)
        : QAbstractListModel(parent)
        , m_search(search) {}

    // The hits of the query; while the index is still being made, one row says so instead.
    void show(const QString& query, bool indexReady) {
        beginResetModel();
        m_query = query;
        const bool words = !model::EntrySearch::queryWords(query).isEmpty();
        m_hits = indexReady ? m_search.find(query) : QList<model::SearchHit>();
        m_texts.assign(size_t(m_hits.size()), std::nullopt);
        m_says = !indexReady && words ? Indexing : m_hits.isEmpty() && words ? NoHit : QString();
        endResetModel();
    }

    const model::SearchHit* hit(int row) const {
        return row >= 0 && row < m_hits.size() ? &m_hits[row] : nullptr;
    }
    int hitCount() const { return int(m_hits.size()); }

    int rowCount(const QModelIndex& parent) const override {
        if (parent.isValid()) {
            return 0;
        }
        return !m_says.isEmpty() ? 1 : int(m_hits.size());
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid() || !m_says.isEmpty()) {
            return Qt::NoItemFlags;
        }
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount(QModelIndex())) {
            return {};
        }
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return !m_says.isEmpty() ? m_says : texts(index.row()).plain;
        case HtmlRole:
            return !m_says.isEmpty() ? m_says.toHtmlEscaped() : texts(index.row()).html;
        default:
            return {};
        }
    }

private:
    struct Texts {
        QString html;
        QString plain;
    };

    const Texts& texts(int row) const {
        std::optional<Texts>& kept = m_texts[size_t(row)];
        if (!kept) {
            const int slot = m_hits[row].slot;
            const model::MarkedText headword = m_search.headword(slot, m_query);
            const model::MarkedText excerpt = m_search.excerpt(slot, m_query);
            kept = Texts{QStringLiteral("<div>") + headword.html +
                             QStringLiteral("</div><div class=\"opis\">") + excerpt.html +
                             QStringLiteral("</div>"),
                         headword.plain + QStringLiteral(" — ") + excerpt.plain};
        }
        return *kept;
    }

    const model::EntrySearch& m_search;
    QString m_query;
    QList<model::SearchHit> m_hits;
    mutable std::vector<std::optional<Texts>> m_texts;
    QString m_says; // what the one row says when there are no hits to show
};

const QString SearchDialog::NoHit = QStringLiteral("Nie znaleziono żadnego hasła.");
const QString SearchDialog::Indexing = QStringLiteral("Przeglądam opisy…");

QString SearchDialog::hitCountText(int hits) {
    const int tens = hits % 100;
    const bool few = hits % 10 >= 2 && hits % 10 <= 4 && (tens < 12 || tens > 14);
    const QString noun = hits == 1 ? QStringLiteral("hasło")
                         : few     ? QStringLiteral("hasła")
                                   : QStringLiteral("haseł");
    return QStringLiteral("Znaleziono %1 %2").arg(hits).arg(noun);
}

SearchDialog::SearchDialog(model::EntryDatabase& model, const model::WordForms& forms)
    : BorderlessDialog(7500, 6300)
    , m_model(model)
    , m_forms(forms)
    , m_search(&forms)
    , m_hits(new Hits(m_search, this)) {
    setObjectName(QStringLiteral("SzukajWOpisach"));
    setAccessibleName(Title);

    m_prompt = new QLabel(QStringLiteral("Szukaj w opisach:"), this);
    m_prompt->setObjectName(QStringLiteral("Label1"));
    m_prompt->setFont(toolkit::formFont(9.75, true));
    m_prompt->setAlignment(Qt::AlignCenter);
    m_prompt->setGeometry(place(240, 240, 7020, 255));

    m_queryField = new QLineEdit(this);
    m_queryField->setObjectName(QStringLiteral("Szukaj"));
    m_queryField->setGeometry(place(240, 600, 7020, 375));
    m_queryField->setAccessibleName(Title);
    m_queryField->setPlaceholderText(QStringLiteral("Wpisz słowa lub ich początki"));
    m_prompt->setBuddy(m_queryField);

    m_hitList = new QListView(this);
    m_hitList->setObjectName(QStringLiteral("Wyniki"));
    m_hitList->setAccessibleName(QStringLiteral("Znalezione hasła"));
    m_hitList->setModel(m_hits);
    m_hitList->setItemDelegate(new HitDelegate(m_hitList));
    m_hitList->setUniformItemSizes(true);
    m_hitList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_hitList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_hitList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_hitList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_hitList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    for (QWidget* field : {static_cast<QWidget*>(m_queryField), static_cast<QWidget*>(m_hitList)}) {
        toolkit::blackAndWhite(field);
        toolkit::frameField(field);
    }
    // The list as high as the whole rows that fit, so that none is cut at the bottom.
    const QRect room = place(240, 1080, 7020, 4080);
    const int frame = m_hitList->frameWidth();
    const int row = HitDelegate::rowHeight(m_hitList->font());
    const int rows = std::max(1, (room.height() - 2 * frame) / row);
    m_hitList->setGeometry(room.x(), room.y(), room.width(), rows * row + 2 * frame);

    // How many hits there are, just below them.
    m_hitCount = new QLabel(this);
    m_hitCount->setObjectName(QStringLiteral("LblZnalezione"));
    m_hitCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QRect count = place(240, 0, 7020, 255);
    m_hitCount->setGeometry(count.x(), m_hitList->geometry().bottom() + 4, count.width(),
                            count.height());

    m_okButton = toolkit::makeButtonLabel(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("lblOK"));
    m_okButton->setGeometry(place(2040, 5640, 1215, 375));
    m_cancelButton = toolkit::makeButtonLabel(QStringLiteral("Anuluj"), this);
    m_cancelButton->setObjectName(QStringLiteral("lblAnuluj"));
    m_cancelButton->setGeometry(place(4245, 5640, 1215, 375));
    m_outline = new toolkit::Outline(Qt::white, 3, this);
    m_outline->setObjectName(QStringLiteral("Shape1"));
    m_outline->setGeometry(place(0, 0, 7485, 6285));

    // The field, the hits, then OK and Anuluj, which Enter and Esc also stand for.
    setTabOrder(m_queryField, m_hitList);
    setTabOrder(m_hitList, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    setKeyButtons(m_okButton, m_cancelButton);
    setFirstFocus(m_queryField);

    connect(m_queryField, &QLineEdit::textEdited, this, &SearchDialog::searchTyped);
    connect(m_hitList, &QAbstractItemView::doubleClicked, this, &SearchDialog::chooseClickedHit);
    connect(m_okButton, &toolkit::LabelButton::clicked, this, &SearchDialog::chooseCurrentHit);
    connect(m_cancelButton, &toolkit::LabelButton::clicked, this, &SearchDialog::cancel);
    // No close box: a close request from the window system is taken as Anuluj.
    connect(this, &BorderlessDialog::closeRequested, this, &SearchDialog::cancel);

    // Every kind of change: the hits are found again in the entries as they are now.
    connect(&m_model, &model::EntryDatabase::changed, this, &SearchDialog::entriesChanged);
}

SearchDialog::~SearchDialog() {
    if (m_indexer.joinable()) {
        m_indexer.join();
    }
}

void SearchDialog::showEvent(QShowEvent* event) {
    // Each opening starts afresh, the index brought up to the entries whatever changed them
    // while the dialog was closed (which costs only the descriptions that changed).
    m_indexStale = true;
    m_queryField->clear();
    search(0, QString());
    BorderlessDialog::showEvent(event);
}

bool SearchDialog::eventFilter(QObject* watched, QEvent* event) {
    // Up, Down, Page Up and Page Down in the field step through the hits as in the list.
    if (watched == m_queryField && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool step = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                          key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
        if (step && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers());
            QCoreApplication::sendEvent(m_hitList, &forwarded);
            return true;
        }
    }
    return BorderlessDialog::eventFilter(watched, event);
}

// Searches for what the field holds; the hit to keep current is found by its slot and
// headword, else by its headword, else the first hit is current.
void SearchDialog::search(int keepSlot, const QString& keepHeadword) {
    followTheEntries();
    m_hits->show(m_queryField->text(), !m_indexing);
    m_hitCount->setText(m_indexing || model::EntrySearch::queryWords(m_queryField->text()).isEmpty()
                            ? QString()
                            : hitCountText(m_hits->hitCount()));
    const auto rowOf = [this](const std::function<bool(const model::SearchHit&)>& kept) {
        for (int i = 0; i < m_hits->hitCount(); ++i) {
            if (kept(*m_hits->hit(i))) {
                return i;
            }
        }
        return -1;
    };
    int row = -1;
    if (!keepHeadword.isEmpty()) {
        row = rowOf([&](const model::SearchHit& hit) {
            return hit.slot == keepSlot && hit.headword == keepHeadword;
        });
        if (row < 0) {
            row = rowOf([&](const model::SearchHit& hit) { return hit.headword == keepHeadword; });
        }
    }
    if (row < 0 && m_hits->hitCount() > 0) {
        row = 0;
    }
    if (row >= 0) {
        const QModelIndex index = m_hits->index(row);
        m_hitList->setCurrentIndex(index);
        m_hitList->scrollTo(index);
    } else {
        m_hitList->scrollToTop();
    }
}

// Brings the index up to the entries. It indexes only the descriptions it does not hold yet,
// which after the first time are few; the first index of a large database, which takes a
// while on a slow computer, is made on other threads while the dialog is open, and what is
// typed meanwhile is looked for once it is there.
void SearchDialog::followTheEntries() {
    if (!m_indexStale || m_indexing) {
        return;
    }
    m_indexStale = false;
    const QList<model::Entry> entries = m_model.entries();
    qsizetype characters = 0;
    for (const model::Entry& entry : entries) {
        characters += entry.description.size();
    }
    const qsizetype atOnce = m_forms.available() ? IndexedAtOnceWithForms : IndexedAtOnce;
    if (m_search.count() > 0 || characters <= atOnce) {
        m_search.setEntries(entries);
        return;
    }
    m_indexing = true;
    m_built = std::make_unique<model::EntrySearch>(&m_forms);
    m_indexer = std::thread([this, built = m_built.get(), entries] {
        built->setEntries(entries);
        QMetaObject::invokeMethod(this, &SearchDialog::indexBuilt, Qt::QueuedConnection);
    });
}

void SearchDialog::indexBuilt() {
    m_indexer.join();
    m_search = std::move(*m_built);
    m_built.reset();
    m_indexing = false;
    // A change meanwhile is indexed now; then what is typed is looked for.
    search(0, QString());
}

void SearchDialog::searchTyped() {
    search(0, QString());
}

void SearchDialog::lookFor(const QString& query) {
    m_queryField->setText(query);
    searchTyped();
}

void SearchDialog::entriesChanged() {
    m_indexStale = true;
    if (!isVisible()) {
        return; // indexed again when next shown
    }
    const model::SearchHit* current = m_hits->hit(m_hitList->currentIndex().row());
    const model::SearchHit kept = current ? *current : model::SearchHit{};
    search(kept.slot, kept.headword);
}

void SearchDialog::choose(int row) {
    const model::SearchHit* hit = m_hits->hit(row);
    if (!hit) {
        return; // no hit to choose: the dialog stays open
    }
    const model::SearchHit chosen = *hit;
    emit entryChosen(chosen.slot, chosen.headword, m_queryField->text());
    closeInOrder({Step::EnableMain, Step::ShowMain, Step::HideDialog});
}

void SearchDialog::chooseClickedHit(const QModelIndex& index) {
    choose(index.row());
}

void SearchDialog::chooseCurrentHit() {
    choose(m_hitList->currentIndex().row());
}

void SearchDialog::cancel() {
    closeInOrder({Step::EnableMain, Step::HideDialog, Step::ShowMain});
}

} // namespace search
