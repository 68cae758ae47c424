#pragma once

#include <QFontMetrics>
#include <QString>

// Two words whose joined candidate "a b" is exactly `advance` pixels wide in `fm`, or an empty
// string. Searching beats guessing: glyph widths differ between the fonts that stand in.
inline QString candidate_of_advance(const QFontMetrics &fm, int advance)
{
    const QString glyphs = QStringLiteral("il.jtfrsaenomwMW");
    for (const QChar first : glyphs) {
        for (int n = 1; n <= 40; ++n) {
            const QString head = QString(n, first) + u' ';
            if (fm.horizontalAdvance(head) >= advance)
                break;
            for (const QChar a : glyphs) {
                for (const QChar b : glyphs) {
                    for (int k = 1; k <= 20; ++k) {
                        const QString candidate = head + QString(k, a) + b;
                        const int width = fm.horizontalAdvance(candidate);
                        if (width == advance)
                            return candidate;
                        if (width > advance)
                            break;
                    }
                }
            }
        }
    }
    return {};
}
