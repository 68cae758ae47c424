#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// Common English words, as a speech uses them.
inline const QStringList kProseWords = {"the", "people", "of", "this", "country", "have", "always",
    "known", "that", "work", "and", "family", "matter", "more", "than", "anything", "else", "we",
    "will", "build", "a", "better", "future", "together", "for", "our", "children", "today",
    "tomorrow", "every", "day", "is", "new", "chance", "to", "make", "difference", "I", "you",
    "office", "fly", "waffle", "quickly", "AVAST", "Toward", "LTV", "WAVY", "yesterday,", "well."};
// Words whose width on a line may differ from their width alone, or that stop a measurement.
inline const QStringList kTrickyWords = {"1999", "“Yes,”", "—", "(A)", "λόγος", "слово", "שלום",
    "سلام", QStringLiteral("cafe\u0301"), "漢字", QStringLiteral("x\u009Cy"),
    QStringLiteral("co\u00ADop"), QStringLiteral("a\u200Bb"), QStringLiteral("\U0001F600"),
    "Straße", "ÆØÅ", "£5", "42%", QStringLiteral("very").repeated(30),
    "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"};

// Sentences of `pool`'s words in paragraphs split by blank lines, with about `tricky_per_mille`
// in a thousand words taken from `tricky` instead, each followed by an odd separator.
inline QString random_prose(QRandomGenerator &rng, int words, const QStringList &pool,
    const QStringList &tricky, int tricky_per_mille)
{
    static const QStringList separators = {
        " ", " ", " ", " ", "  ", "\t", QStringLiteral("\u00A0"), QStringLiteral("\u2029"), "\r"};
    QString s;
    int sentence = 0;
    for (int n = 0; n < words; ++n) {
        const bool odd = !tricky.isEmpty() && int(rng.bounded(1000)) < tricky_per_mille;
        const QStringList &from = odd ? tricky : pool;
        QString word = from.at(rng.bounded(int(from.size())));
        if (sentence == 0)
            word[0] = word[0].toUpper();
        s += word;
        if (++sentence > 6 + int(rng.bounded(10))) {
            s += u'.';
            sentence = 0;
            if (rng.bounded(4) == 0) {
                s += QStringLiteral("\n\n");
                continue;
            }
        }
        s += odd ? separators.at(rng.bounded(int(separators.size()))) : QStringLiteral(" ");
    }
    return s;
}
