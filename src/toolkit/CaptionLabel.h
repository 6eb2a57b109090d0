// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace toolkit {

// A plain-text label for the information windows. Their captions break lines with CR LF or
// with LF CR pairs; text() keeps the caption exactly as it was set, while the screen shows
// each pair as a single line break (a lone CR would otherwise take up room on its line and
// push a centred line off the middle). Blanks are kept as they are.
class CaptionLabel : public QLabel {
    Q_OBJECT

public:
    explicit CaptionLabel(QWidget* parent)
        : QLabel(parent) {
        setTextFormat(Qt::PlainText);
    }

    // The text as it is drawn.
    QString shownText() const { return shown(text()); }

    // Read from the left, a CR LF or LF CR pair, or a lone CR or LF, is one line break.
    static QString shown(const QString& caption) {
        QString out;
        out.reserve(caption.size());
        for (qsizetype i = 0; i < caption.size(); ++i) {
            const QChar c = caption[i];
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
                out += c;
                continue;
            }
            out += QLatin1Char('\n');
            const QChar partner = c == QLatin1Char('\r') ? QLatin1Char('\n') : QLatin1Char('\r');
            if (i + 1 < caption.size() && caption[i + 1] == partner) {
                ++i;
            }
        }
        return out;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawFrame(&painter);
        QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        // As QLabel does: a framed label keeps half an "x" between its frame and the text
        // on the side the text is aligned to.
        int gap = indent();
        if (gap < 0 && frameWidth() > 0) {
            gap = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
        }
        const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
        if (gap > 0) {
            if (align & Qt::AlignLeft) {
                area.setLeft(area.left() + gap);
            }
            if (align & Qt::AlignRight) {
                area.setRight(area.right() - gap);
            }
            if (align & Qt::AlignTop) {
                area.setTop(area.top() + gap);
            }
            if (align & Qt::AlignBottom) {
                area.setBottom(area.bottom() - gap);
            }
        }
        const int flags = int(align) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
        style()->drawItemText(&painter, area, flags, palette(), isEnabled(), shownText(),
                              foregroundRole());
    }
};

} // namespace toolkit
