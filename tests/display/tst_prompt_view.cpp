/*
 * Tests the prompt view through its public fields, its queries and the pixels it paints. Most
 * drawing tests call prepare() for a known size, colours and text, set an offset, take a picture()
 * without showing the widget and look for ink, meaning pixels that differ from the background.
 * Tests of repainting show the view with show_and_settle() and count paint events, while
 * record_notices() stores what on_change saw. Fields are often written directly, because the view
 * must work from their current values at the next query or paint. Worked positions are mostly for
 * a view of 502 by 295, with guides at 22 and 270.
 */
#include "display/prompt_view.h"

#include "display/prompt_layout.h"

#include "support/font_widths.h"
#include "support/paint_counter.h"
#include "test_main.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Opaque and different from the other colours, so a pixel that is not exactly this one counts as
// ink.
const QColor kBg(10, 20, 30);
const QColor kFg(255, 212, 59);
const QColor kAccent(239, 43, 51);
// The accent colour again, but with alpha 190, so on screen it mixes with the background;
// over_bg() works out the result.
const QColor kGuideLine(239, 43, 51, 190);

// Must match the view's initial text letter for letter: initialState compares the two, and other
// tests use it as a script of several paragraphs.
const QString kWelcome = QStringLiteral(
    "Welcome to Tavrin Labs Teleprompter.\n\n"
    "This simple tool helps you deliver your message with confidence.\n\n"
    "You can adjust the scroll speed, text size, colors, and more to match your setup.");

// Lines of full blocks that overlap when the spacing is negative, so the ink is one solid strip.
QString block_lines()
{
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("\u2588\u2588\u2588\u2588");
    return lines.join(u'\n');
}

// set_text rewinds the offset to 0, so a test has to write its offset after this call. The guides
// are off, which leaves the text as the one source of ink until a test adds another.
void prepare(PromptView &v, QSize size, const QString &text)
{
    v.resize(size);
    v.bg = kBg;
    v.fg = kFg;
    v.guides = false;
    v.set_text(text);
}

// grab() paints a hidden widget as well. Conversion to RGB32 drops the alpha, so pixels compare
// directly with opaque colours. Image and widget coordinates agree at a device pixel ratio of 1.
QImage picture(PromptView &v)
{
    return v.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor at(const QImage &img, int x, int y)
{
    return QColor(img.pixel(x, y));
}

bool row_has_ink(const QImage &img, int y)
{
    for (int x = 0; x < img.width(); ++x) {
        if (at(img, x, y) != kBg)
            return true;
    }
    return false;
}

// The smallest rectangle holding every pixel that differs from the background.
QRect ink_rect(const QImage &img)
{
    QRect ink;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (at(img, x, y) != kBg)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The tolerance is inclusive and applies to each channel on its own; alpha is ignored.
bool close_to(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

bool contains_colour(const QImage &img, const QColor &c)
{
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (at(img, x, y) == c)
                return true;
        }
    }
    return false;
}

// What a colour drawn with full coverage over the background blends to.
QColor over_bg(const QColor &c)
{
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(kBg);
    QPainter p(&one);
    p.fillRect(0, 0, 1, 1, c);
    p.end();
    return QColor(one.pixel(0, 0));
}

// What the notice saw of the view when it ran.
struct Notices
{
    // The offsets start at -1, which scrolling cannot give because it stops at 0, so a notice that
    // did not run cannot look like one that did.
    int calls = 0;
    QString text;
    double offset = -1;
    double max_offset = -1;
};

// Takes the place of any earlier notice and keeps references to both arguments, so `seen` must
// live as long as the view may still call it.
void record_notices(PromptView &v, Notices &seen)
{
    v.on_change = [&v, &seen] {
        ++seen.calls;
        seen.text = v.text;
        seen.offset = v.offset;
        // Asked from inside the notice, so the test also shows that the layout already fits the
        // new text when on_change runs.
        seen.max_offset = v.max_offset();
    };
}

// Shows the view at the worked size and waits until its first paint is done, so that any later
// paint can only come from a new repaint request; from then on `seen`, if given, records notices.
[[nodiscard]] bool show_and_settle(PromptView &v, PaintCounter &counter, Notices *seen = nullptr)
{
    v.resize(502, 295);
    // Installed before show(), or the first paint could pass uncounted and the wait below would
    // run out.
    v.installEventFilter(&counter);
    v.show();
    if (!QTest::qWaitForWindowExposed(&v))
        return false;
    if (!QTest::qWaitFor([&] { return counter.paints > 0; }))
        return false;
    // Lets paints that are already queued arrive before the count is cleared.
    QCoreApplication::processEvents();
    counter.paints = 0;
    // Recording starts last, so notices sent while the view was being shown do not count.
    if (seen)
        record_notices(v, *seen);
    return true;
}

} // namespace

class TestPromptView : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    void layoutOfWorkedSizes_data();
    void layoutOfWorkedSizes();
    void scaledQueries();
    void derivedQuantitiesFollowDirectWrites();
    void maxOffsetCountsLinesPlusOneAndTheBand_data();
    void maxOffsetCountsLinesPlusOneAndTheBand();

    void scrollClampsRepaintsAndNotifies_data();
    void scrollClampsRepaintsAndNotifies();
    void setTextRewindsRepaintsAndNotifies_data();
    void setTextRewindsRepaintsAndNotifies();
    void emptyNoticeStillStoresAndRepaints();
    void offsetBeyondTheRangeDrawsUntilTheNextScroll();

    void bandEmptyAtBothEnds_data();
    void bandEmptyAtBothEnds();
    void textShowsOnlyInTheBand_data();
    void textShowsOnlyInTheBand();
    void clipIsExactlyTheBand_data();
    void clipIsExactlyTheBand();
    void linesStartBelowTheBandOneStepApart_data();
    void linesStartBelowTheBandOneStepApart();
    void textMovesOnePixelPerUnitOfOffset();
    void textCentredInTheUsableWidth_data();
    void textCentredInTheUsableWidth();
    void guideLines();
    void markersPointAtTheBand_data();
    void markersPointAtTheBand();
    void guidesOffDrawNeitherLinesNorMarkers();
    void countdownDigit_data();
    void countdownDigit();
};

void TestPromptView::initialState()
{
    PromptView v;
    QCOMPARE(v.parentWidget(), nullptr);
    QCOMPARE(v.text, kWelcome);
    QCOMPARE(v.font_size, 46);
    QCOMPARE(v.line_spacing, 14);
    QCOMPARE(v.fg, QColor(Qt::white));
    QCOMPARE(v.bg, QColor(Qt::black));
    QCOMPARE(v.offset, 0.0);
    QVERIFY(v.guides);
    QVERIFY(!v.on_change);
    // No countdown is a state of its own, distinct from a value of 0, which is drawn.
    QVERIFY(!v.countdown_value.has_value());
}

void TestPromptView::layoutOfWorkedSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("wrapWidth");

    // Wrap width is the width less two margins: 502 - 70 = 432.
    QTest::newRow("502 by 295") << QSize(502, 295) << 46 << 22 << 270 << 35 << 432;
    QTest::newRow("height 500") << QSize(1000, 500) << 46 << 37 << 458 << 70 << 860;
    // Two margins of 26 leave 40 - 52 = -12, so the minimum of 20 applies. The small font goes
    // with so narrow a line.
    QTest::newRow("width 40 wraps at the minimum") << QSize(40, 300) << 8 << 22 << 275 << 26 << 20;
}

void TestPromptView::layoutOfWorkedSizes()
{
    QFETCH(QSize, size);
    QFETCH(int, fontSize);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(int, margin);
    QFETCH(int, wrapWidth);

    PromptView v;
    v.resize(size);
    v.font_size = fontSize;
    QCOMPARE(v.guide_bounds(), std::make_pair(top, bottom));
    QCOMPARE(v.layout_metrics().margin, margin);
    // The step in the metrics must be the same one that line_step() reports at full scale.
    QCOMPARE(v.layout_metrics().step, v.line_step());

    // A candidate exactly as wide as the wrap width stays on one line, one pixel more does not.
    const QFontMetrics fm(v.prompt_font());
    const QString fits = candidate_of_advance(fm, wrapWidth);
    const QString overflows = candidate_of_advance(fm, wrapWidth + 1);
    QVERIFY2(!fits.isEmpty() && !overflows.isEmpty(), "no candidate of the wanted width");
    v.set_text(fits);
    QCOMPARE(v.layout_metrics().lines, QStringList {fits});
    v.set_text(overflows);
    QCOMPARE(v.layout_metrics().lines.size(), 2);
}

// A scale of 0.48 turns 46 points into 22 (from 22.08) and a spacing of 14 into 6 (from 6.72);
// both are cut, not rounded.
void TestPromptView::scaledQueries()
{
    PromptView v;
    const QFont reduced = v.prompt_font(0.48);
    QCOMPARE(reduced.pointSize(), 22);
    QCOMPARE(reduced.weight(), QFont::Medium);
    QCOMPARE(v.prompt_font().pointSize(), 46);
    QCOMPARE(v.line_step(0.48), QFontMetrics(reduced).height() + 6);
    QCOMPARE(v.line_step(), QFontMetrics(v.prompt_font()).height() + 14);

    // The wrap at a reduced scale measures with the reduced font.
    const QString candidate = QStringLiteral("reading band");
    const int width = QFontMetrics(reduced).horizontalAdvance(candidate);
    v.set_text(candidate);
    QCOMPARE(v.wrapped_lines(width, 0.48), QStringList {candidate});
    // One pixel less parts the two words, so the limit really is the reduced font's width; the
    // full-size font would not have fitted them before either.
    QCOMPARE(v.wrapped_lines(width - 1, 0.48).size(), 2);
}

// Writes the fields without set_text, then asks again. An answer kept from before the write would
// fail here.
void TestPromptView::derivedQuantitiesFollowDirectWrites()
{
    PromptView v;
    v.resize(502, 295);
    const int step = v.line_step();
    const double before = v.max_offset();

    v.text += QStringLiteral("\none more line");
    // Holds because the added paragraph fits on one line within 432 pixels at 46 points; if it
    // wrapped, the growth would be more than one step.
    QCOMPARE(v.max_offset(), before + step);

    v.line_spacing += 10;
    QCOMPARE(v.line_step(), step + 10);

    v.font_size = 20;
    QCOMPARE(v.prompt_font().pointSize(), 20);

    const qsizetype wideLines = v.layout_metrics().lines.size();
    v.resize(200, 295);
    QVERIFY(v.layout_metrics().lines.size() > wideLines);
    // Changing the width leaves the guides where they were, as they depend on the height alone.
    QCOMPARE(v.guide_bounds(), prompt_layout::guide_bounds(295));
    v.resize(200, 500);
    QCOMPARE(v.guide_bounds(), std::make_pair(37, 458));
}

void TestPromptView::maxOffsetCountsLinesPlusOneAndTheBand_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("band");

    // Empty text still counts as one line, so the range is two steps plus the band of 270 - 22 =
    // 248.
    QTest::newRow("empty text") << QSize(502, 295) << QString() << QStringList {QString()} << 248;
    QTest::newRow("one word and a line feed")
        << QSize(502, 295) << QStringLiteral("word\n")
        << QStringList {QStringLiteral("word"), QString()} << 248;
    // The guides stand at 17 and 12 here, upside down, and a negative band must not shorten the
    // range.
    QTest::newRow("height 30 counts the band as zero")
        << QSize(502, 30) << QStringLiteral("word") << QStringList {QStringLiteral("word")} << 0;
}

void TestPromptView::maxOffsetCountsLinesPlusOneAndTheBand()
{
    QFETCH(QSize, size);
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(int, band);

    PromptView v;
    v.resize(size);
    v.set_text(text);
    QCOMPARE(v.layout_metrics().lines, lines);
    QCOMPARE(v.max_offset(), double((lines.size() + 1) * v.line_step() + band));
}

void TestPromptView::scrollClampsRepaintsAndNotifies_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("expected");

    // The probe has the initial text and the size that show_and_settle uses, so its end is also
    // the tested view's end. Change one size and the other must follow.
    PromptView probe;
    probe.resize(502, 295);
    const double end = probe.max_offset();

    QTest::newRow("step inside the range adds") << 100.0 << 50.25 << 150.25;
    QTest::newRow("step back to exactly zero") << 100.0 << -100.0 << 0.0;
    QTest::newRow("step just below zero clamps to zero") << 100.0 << -100.5 << 0.0;
    QTest::newRow("huge step back clamps to zero") << 100.0 << -1e9 << 0.0;
    // 100 + end - 99.5 lands half a unit past the end, the smallest overshoot tested.
    QTest::newRow("step just past the end clamps to the end") << 100.0 << end - 99.5 << end;
    QTest::newRow("huge step forward clamps to the end") << 0.0 << 1e9 << end;
    QTest::newRow("jump back from the end") << end << -180.0 << end - 180;
    QTest::newRow("zero at the start") << 0.0 << 0.0 << 0.0;
    QTest::newRow("zero at the end") << end << 0.0 << end;
}

// Each scroll sends exactly one notice and asks for a repaint, even in the rows where the offset
// does not change. The notice must already see the clamped offset.
void TestPromptView::scrollClampsRepaintsAndNotifies()
{
    QFETCH(double, start);
    QFETCH(double, dy);
    QFETCH(double, expected);

    PromptView v;
    PaintCounter counter;
    Notices seen;
    QVERIFY(show_and_settle(v, counter, &seen));
    v.offset = start;

    v.scroll(dy);

    QCOMPARE(v.offset, expected);
    QCOMPARE(seen.calls, 1);
    QCOMPARE(seen.offset, expected);
    QCOMPARE(seen.max_offset, v.max_offset());
    // Painting waits for the event loop, so the count is polled and not read at once.
    QTRY_VERIFY(counter.paints > 0);
}

void TestPromptView::setTextRewindsRepaintsAndNotifies_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("new text") << QStringLiteral("A new script.\nSecond paragraph.");
    // Setting equal text is not skipped: it still rewinds, notifies and repaints.
    QTest::newRow("the same text") << kWelcome;
    QTest::newRow("empty text") << QString();
}

void TestPromptView::setTextRewindsRepaintsAndNotifies()
{
    QFETCH(QString, text);

    PromptView v;
    PaintCounter counter;
    Notices seen;
    QVERIFY(show_and_settle(v, counter, &seen));
    // Starts away from 0 so that the rewind can be seen.
    v.offset = 200;

    v.set_text(text);

    QCOMPARE(v.text, text);
    QCOMPARE(v.offset, 0.0);
    QCOMPARE(seen.calls, 1);
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.offset, 0.0);
    QCOMPARE(seen.max_offset, v.max_offset());
    QTRY_VERIFY(counter.paints > 0);
}

void TestPromptView::emptyNoticeStillStoresAndRepaints()
{
    PromptView v;
    PaintCounter counter;
    QVERIFY(show_and_settle(v, counter));
    QVERIFY(!v.on_change);

    v.set_text(QStringLiteral("short"));
    QCOMPARE(v.text, QStringLiteral("short"));
    QTRY_VERIFY(counter.paints > 0);

    // Cleared so that the paint caused by set_text cannot satisfy the wait after the scroll.
    counter.paints = 0;
    v.scroll(42.5);
    QCOMPARE(v.offset, 42.5);
    QTRY_VERIFY(counter.paints > 0);
}

// Writing the field does not clamp it, and painting must leave it alone. The text then lies wholly
// above the band, and scroll(0) is enough to bring the offset back into range.
void TestPromptView::offsetBeyondTheRangeDrawsUntilTheNextScroll()
{
    PromptView v;
    prepare(v, QSize(502, 295), kWelcome);
    const double end = v.max_offset();

    v.offset = 2 * end;
    const QImage img = picture(v);
    QCOMPARE(ink_rect(img), QRect());
    QCOMPARE(v.offset, 2 * end);

    v.scroll(0);
    QCOMPARE(v.offset, end);
}

void TestPromptView::bandEmptyAtBothEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<bool>("atEnd");

    QTest::newRow("welcome text at the start") << kWelcome << 14 << false;
    QTest::newRow("welcome text at the end") << kWelcome << 14 << true;
    QTest::newRow("no spacing at the start") << kWelcome << 0 << false;
    QTest::newRow("no spacing at the end") << kWelcome << 0 << true;
    // Full blocks leave little or no blank edge in their line box, so ink could show here where
    // letters would hide a small misplacement.
    QTest::newRow("blocks at the start") << block_lines() << 0 << false;
    QTest::newRow("blocks at the end") << block_lines() << 0 << true;
}

// At offset 0 the first box starts 8 pixels below the lower guide. At the end, with no spacing,
// the last box ends at top + 8 - step, above the clip as long as a step is 6 pixels or more.
void TestPromptView::bandEmptyAtBothEnds()
{
    QFETCH(QString, text);
    QFETCH(int, spacing);
    QFETCH(bool, atEnd);

    PromptView v;
    prepare(v, QSize(502, 295), text);
    v.line_spacing = spacing;
    v.offset = atEnd ? v.max_offset() : 0.0;

    QCOMPARE(ink_rect(picture(v)), QRect());
}

void TestPromptView::textShowsOnlyInTheBand_data()
{
    QTest::addColumn<double>("fraction");

    QTest::newRow("first lines entering") << 0.1;
    QTest::newRow("middle of the range") << 0.5;
    QTest::newRow("last lines leaving") << 0.9;
}

void TestPromptView::textShowsOnlyInTheBand()
{
    QFETCH(double, fraction);

    PromptView v;
    prepare(v, QSize(502, 295), kWelcome);
    v.offset = fraction * v.max_offset();
    const auto [top, bottom] = v.guide_bounds();

    const QRect ink = ink_rect(picture(v));
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.top() >= top + 2, qPrintable(QString::number(ink.top())));
    // bottom() is the last inked row, so at height 295 ink may reach row 267 but not 268.
    QVERIFY2(ink.bottom() < bottom - 2, qPrintable(QString::number(ink.bottom())));
}

void TestPromptView::clipIsExactlyTheBand_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("rows");

    // Two pixels come off at each guide: the first row is 22 + 2 = 24 and 248 - 4 = 244 rows
    // remain. At height 30 the result would be -5 - 4 = -9 rows, which is raised to one.
    QTest::newRow("height 295") << 295 << 24 << 244;
    QTest::newRow("height 500") << 500 << 39 << 417;
    QTest::newRow("height 30 keeps one row") << 30 << 19 << 1;
}

void TestPromptView::clipIsExactlyTheBand()
{
    QFETCH(int, height);
    QFETCH(int, firstRow);
    QFETCH(int, rows);

    PromptView v;
    prepare(v, QSize(502, height), block_lines());
    // A step smaller than the line height makes the blocks overlap, so no background shows between
    // lines.
    v.line_spacing = -10;
    const auto [top, bottom] = v.guide_bounds();
    // Far enough that the strip of blocks covers the whole band and more.
    v.offset = bottom - top + 20;

    const QImage img = picture(v);
    const int x = img.width() / 2;
    for (int y = 0; y < img.height(); ++y) {
        const bool inside = y >= firstRow && y < firstRow + rows;
        // The middle column must have the pure text colour exactly on the inside rows. Outside
        // them the whole row is searched, so a stray pixel at the side fails too.
        QVERIFY2((at(img, x, y) == kFg) == inside, qPrintable(QStringLiteral("row %1").arg(y)));
        if (!inside)
            QVERIFY2(!row_has_ink(img, y), qPrintable(QStringLiteral("row %1").arg(y)));
    }
}

void TestPromptView::linesStartBelowTheBandOneStepApart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("steps");

    QTest::newRow("next line") << QStringLiteral("H\nH") << 1;
    QTest::newRow("an empty line between") << QStringLiteral("H\n\nH") << 2;
}

void TestPromptView::linesStartBelowTheBandOneStepApart()
{
    QFETCH(QString, text);
    QFETCH(int, steps);

    PromptView v;
    prepare(v, QSize(502, 295), text);
    const auto [top, bottom] = v.guide_bounds();
    const QFontMetrics fm(v.prompt_font());
    // The first line's box starts just inside the band.
    const double offset = bottom + 8 - (top + 4);
    v.offset = offset;

    const QImage img = picture(v);
    int first = -1;
    int second = -1;
    for (int y = 1; y < img.height(); ++y) {
        // A line starts where an inked row follows an empty one. "H" has upright strokes over its
        // full height, so it counts once; the loop begins at 1 because it looks one row back.
        if (row_has_ink(img, y) && !row_has_ink(img, y - 1)) {
            if (first < 0)
                first = y;
            else if (second < 0)
                second = y;
        }
    }
    // The box top plus the ascent is the baseline, and the tight rectangle's top is negative,
    // measured upwards from it. One row of slack allows for smoothed edges.
    const double expectedFirst =
        bottom + 8 - offset + fm.ascent() + fm.tightBoundingRect(QStringLiteral("H")).top();
    QVERIFY2(std::abs(first - expectedFirst) <= 1,
        qPrintable(QStringLiteral("%1 vs %2").arg(first).arg(expectedFirst)));
    // This one is exact: both lines hold the same letter a whole number of pixels apart, so their
    // edges are smoothed alike.
    QCOMPARE(second - first, steps * v.line_step());
}

void TestPromptView::textMovesOnePixelPerUnitOfOffset()
{
    PromptView v;
    prepare(v, QSize(502, 295), kWelcome);
    const auto [top, bottom] = v.guide_bounds();
    v.offset = 150;
    const QImage at150 = picture(v);
    v.offset = 151;
    const QImage at151 = picture(v);

    // Row y after the move equals row y + 1 before it. The loop stops at bottom - 4 because the
    // row read below it, bottom - 3, is the last one inside the clip.
    for (int y = top + 2; y < bottom - 3; ++y) {
        for (int x = 0; x < at150.width(); ++x)
            QCOMPARE(at151.pixel(x, y), at150.pixel(x, y + 1));
    }
}

void TestPromptView::textCentredInTheUsableWidth_data()
{
    QTest::addColumn<int>("width");

    QTest::newRow("width 502") << 502;
    QTest::newRow("width 501") << 501;
    // Margins of 26 on both sides leave -12 pixels, yet the text must still be centred on the
    // view.
    QTest::newRow("width 40 with a negative usable width") << 40;
}

void TestPromptView::textCentredInTheUsableWidth()
{
    QFETCH(int, width);

    PromptView v;
    prepare(v, QSize(width, 295), QStringLiteral("i"));
    // The line's box then starts at 270 + 8 - 100 = 178, inside the band.
    v.offset = 100;

    const QRect ink = ink_rect(picture(v));
    QVERIFY(!ink.isEmpty());
    // Pixel x covers x to x + 1, so the right edge of the ink is right() + 1.
    const double centre = (ink.left() + ink.right() + 1) / 2.0;
    QVERIFY2(std::abs(centre - width / 2.0) <= 1.5, qPrintable(QString::number(centre)));
}

void TestPromptView::guideLines()
{
    PromptView v;
    prepare(v, QSize(502, 295), QString());
    v.guides = true;
    const auto [top, bottom] = v.guide_bounds();
    const int edge = 60;
    const QImage img = picture(v);
    const QColor full = over_bg(kGuideLine);

    // A one-pixel line on a whole coordinate falls half on the row above it, half on its own.
    for (const int line : {top, bottom}) {
        for (int x = edge + 1; x < v.width() - edge; ++x) {
            const QColor upper = at(img, x, line - 1);
            const QColor lower = at(img, x, line);
            const QString where = QStringLiteral("x %1, line %2").arg(x).arg(line);
            // Two half-covered pixels together hold as much colour as one background pixel and one
            // full pixel, so their sum is checked and not how the line is shared out. For red that
            // is about 10 + 181 = 191.
            QVERIFY2(std::abs(upper.red() + lower.red() - kBg.red() - full.red()) <= 4,
                qPrintable(where));
            QVERIFY2(std::abs(upper.green() + lower.green() - kBg.green() - full.green()) <= 4,
                qPrintable(where));
            QVERIFY2(std::abs(upper.blue() + lower.blue() - kBg.blue() - full.blue()) <= 4,
                qPrintable(where));
        }
        // The lines run from 60 to width - 60. Two columns at each end go unchecked, since the
        // coverage there depends on how the line's end is drawn.
        for (const int x : {edge - 2, v.width() - edge + 2}) {
            QCOMPARE(at(img, x, line - 1), kBg);
            QCOMPARE(at(img, x, line), kBg);
        }
        // Nothing on the rows around the line, apart from the marker at the middle.
        for (int x = 0; x < v.width(); ++x) {
            // 251 is the middle of the 502-pixel view; the markers stay within 14 columns of it.
            if (std::abs(x - 251) > 14) {
                QCOMPARE(at(img, x, line - 2), kBg);
                QCOMPARE(at(img, x, line + 1), kBg);
            }
        }
    }
}

void TestPromptView::markersPointAtTheBand_data()
{
    QTest::addColumn<int>("width");

    QTest::newRow("width 502 centres on 251.0") << 502;
    QTest::newRow("width 501 centres on 250.5") << 501;
}

void TestPromptView::markersPointAtTheBand()
{
    QFETCH(int, width);

    PromptView v;
    prepare(v, QSize(width, 295), QString());
    v.guides = true;
    const auto [top, bottom] = v.guide_bounds();
    const QImage img = picture(v);
    // Pixel x mirrors to pixel 2 * mid - 1 - x about the tips' vertical; the rasteriser's edge
    // coverage may differ by a level or two between the two sides.
    const int mirror = width - 1;
    const int centre = (width - 1) / 2;

    // These rows are 8 or more away from the guides, where the middle pixels are fully covered and
    // have the pure accent colour.
    for (const int y : {top - 8, top - 16, bottom + 8, bottom + 15}) {
        QCOMPARE(at(img, centre, y), kAccent);
        QCOMPARE(at(img, mirror - centre, y), kAccent);
    }
    // One row further out is background again, which fixes the outer edge of both markers.
    QCOMPARE(at(img, centre, top - 17), kBg);
    QCOMPARE(at(img, centre, bottom + 16), kBg);

    const QList<int> rows {top - 14, top - 8, top - 3, bottom + 3, bottom + 8, bottom + 14};
    for (const int y : rows) {
        QVERIFY(at(img, centre - 14, y) == kBg);
        for (int x = centre - 14; x <= centre; ++x) {
            // A marker drawn half a pixel off centre would give its two slanted sides different
            // coverage, and fail here.
            QVERIFY2(close_to(at(img, x, y), at(img, mirror - x, y), 3),
                qPrintable(QStringLiteral("x %1, row %2").arg(x).arg(y)));
        }
    }
}

void TestPromptView::guidesOffDrawNeitherLinesNorMarkers()
{
    PromptView v;
    prepare(v, QSize(502, 295), QString());
    v.guides = true;
    // Shows first that the accent can be found with guides on; otherwise the blank picture below
    // would prove little.
    QVERIFY(contains_colour(picture(v), kAccent));

    v.guides = false;
    QCOMPARE(ink_rect(picture(v)), QRect());
}

void TestPromptView::countdownDigit_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("points");

    // Zero is a value to draw and must not be taken for "no countdown".
    QTest::newRow("zero at height 295") << 295 << 0 << 96;
    QTest::newRow("zero at height 500") << 500 << 0 << 140;
    QTest::newRow("two digits") << 295 << 10 << 96;
}

void TestPromptView::countdownDigit()
{
    QFETCH(int, height);
    QFETCH(int, value);
    QFETCH(int, points);

    PromptView v;
    prepare(v, QSize(502, height), QString());
    // Blank before the value is set, so ink found later belongs to the digits.
    QCOMPARE(ink_rect(picture(v)), QRect());

    v.countdown_value = value;
    const QImage img = picture(v);
    const QRect ink = ink_rect(img);
    QVERIFY(contains_colour(img, kFg));

    // Rebuilds the expected font by hand, so the family, weight and point size here must agree
    // with what the view uses.
    QFont font(QStringLiteral("Segoe UI"), points);
    font.setWeight(QFont::Bold);
    const QFontMetrics fm(font);
    const QString digits = QString::number(value);
    const QRect glyphs = fm.tightBoundingRect(digits);
    QVERIFY2(std::abs(ink.height() - glyphs.height()) <= 2,
        qPrintable(QStringLiteral("%1 vs %2").arg(ink.height()).arg(glyphs.height())));
    QVERIFY2(std::abs(ink.width() - glyphs.width()) <= 2,
        qPrintable(QStringLiteral("%1 vs %2").arg(ink.width()).arg(glyphs.width())));
    // Centring goes by the font's full height, not by the ink: half the space left over, then down
    // by the ascent to the baseline, then up to the top of the glyphs.
    const double expectedTop = (height - fm.height()) / 2.0 + fm.ascent() + glyphs.top();
    QVERIFY2(std::abs(ink.top() - expectedTop) <= 2,
        qPrintable(QStringLiteral("%1 vs %2").arg(ink.top()).arg(expectedTop)));
    // Centred by advance, so the ink sits where the glyphs' bearings put it.
    const double expectedLeft = (502 - fm.horizontalAdvance(digits)) / 2.0 + glyphs.left();
    QVERIFY2(std::abs(ink.left() - expectedLeft) <= 2,
        qPrintable(QStringLiteral("%1 vs %2").arg(ink.left()).arg(expectedLeft)));
}

TELEPROMPTER_TEST_MAIN(TestPromptView)
#include "tst_prompt_view.moc"
