/*
 * Checks how ReflectionView shows a PromptView's text upside down and squashed, by rendering the
 * view to an image and measuring the ink in it. A test sets up a source, hands its address to the
 * view and sizes the view; paint() then yields the pixels, and ink_of() the bounds and strongest
 * colour that the assertions compare. Changes made to the source after the view is built must show
 * in the next paint. The source is declared before the view so that it outlives it.
 */
#include "display/prompt_view.h"
#include "display/reflection_view.h"
#include "display/stage_geometry.h"

#include "test_main.h"

#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>

#include <cmath>

namespace {
// Rows the text moves down per unit of offset: an offset of 200 gives 0.069 * 200 = 13.8 rows.
constexpr double kRowsPerOffset = 0.069;
constexpr double kSquash = 0.23;
constexpr int kClipTopRow = 3;

// The rows, columns and strongest alpha of what a reflection painted.
struct Ink
{
    // Bounds are inclusive pixel positions, so a width is right - left + 1. A top of -1 means
    // nothing was painted, which empty() relies on.
    int top = -1;
    int bottom = -1;
    int left = -1;
    int right = -1;
    int max_alpha = 0;
    QColor strongest;
    bool empty() const { return top < 0; }
};

QImage paint(ReflectionView &r)
{
    // ARGB32 stores colour that is not multiplied by alpha, so faint red ink still reads as red
    // 255 in alpha_replaced().
    return r.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

Ink ink_of(const QImage &img)
{
    Ink ink;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            if (ink.empty()) {
                ink.top = ink.bottom = y;
                ink.left = ink.right = x;
            }
            // Rows are visited downwards, so the current one is the lowest so far; columns start
            // over on each row and need min and max.
            ink.bottom = y;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            if (c.alpha() > ink.max_alpha) {
                ink.max_alpha = c.alpha();
                ink.strongest = c;
            }
        }
    }
    return ink;
}

// A press that a widget receives from the window, as the user's would.
class PressTarget : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};
} // namespace

class TestReflectionView : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void wraps_at_its_own_width();
    void empty_at_start();
    void motion_data();
    void motion();
    void stays_inside_clip();
    void alpha_replaced();
    void ignores_the_rest_of_the_source_data();
    void ignores_the_rest_of_the_source();
    void mouse_passes_through();
};

void TestReflectionView::layout_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("clip");
    QTest::addColumn<int>("margin");

    // The expected clips leave 5 columns at each side, 3 rows above and 5 below. The margins fit 5
    // % of the width, cut to a whole number and at least 10: 397 gives 19.85 and so 19, 150 gives
    // 7.5 and so 10.
    QTest::newRow("strip of the stage at 900 x 500")
        << QSize(397, 23) << QRect(5, 3, 387, 15) << 19;
    QTest::newRow("narrow strip keeps the margin floor")
        << QSize(150, 20) << QRect(5, 3, 140, 12) << 10;
    QTest::newRow("just below 220 still on the floor")
        << QSize(219, 20) << QRect(5, 3, 209, 12) << 10;
    QTest::newRow("220 leaves the floor") << QSize(220, 20) << QRect(5, 3, 210, 12) << 11;
}

void TestReflectionView::layout()
{
    QFETCH(QSize, size);
    QFETCH(QRect, clip);
    QFETCH(int, margin);
    QCOMPARE(stage_geometry::reflection_clip(size), clip);
    QCOMPARE(stage_geometry::reflection_margin(size.width()), margin);
}

void TestReflectionView::wraps_at_its_own_width()
{
    PromptView source;
    source.text = QStringLiteral("i ").repeated(40).trimmed();
    source.offset = 180;
    ReflectionView r(&source);
    r.resize(397, 23);

    // 397 less a margin of 19 on each side. A wider or narrower wrap would break elsewhere,
    // which the precondition makes sure of.
    const QStringList lines = source.wrapped_lines(359, 0.48);
    QCOMPARE(lines.size(), 2);
    // Narrow one-letter words make the break move with small changes of width, so 18 columns more
    // or less already give another first line.
    QVERIFY(source.wrapped_lines(377, 0.48).first() != lines.first());
    QVERIFY(source.wrapped_lines(341, 0.48).first() != lines.first());

    // The first line is the longer one, so it sets the ink's width.
    const QFontMetricsF fm(source.prompt_font(0.48));
    const double advance = fm.horizontalAdvance(lines.first());
    const Ink ink = ink_of(paint(r));
    QVERIFY(!ink.empty());
    const int inkWidth = ink.right - ink.left + 1;
    // Ink may fall short of the advance by up to one letter, because the blank space beside the
    // outer glyphs counts in the advance but leaves no pixels.
    QVERIFY2(inkWidth <= advance + 1 && inkWidth >= advance - fm.horizontalAdvance(u'i'),
        qPrintable(QStringLiteral("ink %1 wide, line advance %2").arg(inkWidth).arg(advance)));
    // Centred between the margins.
    QVERIFY(std::abs((ink.left + ink.right + 1) / 2.0 - r.width() / 2.0) <= 2);
}

void TestReflectionView::empty_at_start()
{
    PromptView source;
    ReflectionView r(&source);
    r.resize(397, 23);
    // The source keeps its default text, which does show at offset 250 in
    // ignores_the_rest_of_the_source(), so it is the starting offset that leaves the strip blank.
    QVERIFY(ink_of(paint(r)).empty());
}

void TestReflectionView::motion_data()
{
    QTest::addColumn<double>("offset");
    QTest::newRow("entering at the top of the strip") << 80.0;
    QTest::newRow("further down") << 200.0;
    QTest::newRow("far down") << 600.0;
}

void TestReflectionView::motion()
{
    QFETCH(double, offset);
    PromptView source;
    source.text = QStringLiteral("HHHH");
    source.offset = offset;
    ReflectionView r(&source);
    r.resize(400, 120);

    // The first line's box ends at this row and the glyphs hang upward from it: upside down,
    // capitals from the baseline down to the cap line, squashed to 23 %.
    const QFontMetricsF fm(source.prompt_font(0.48));
    // With offset 200 the edge is 1.84 + 13.8 = 15.64. For an ascent of 40 and a cap height of 30,
    // the baseline would be at 6.44 and the cap line at 13.34, so the baseline is the upper one.
    const double boxEdge = kSquash * 8 + kRowsPerOffset * offset;
    const double baseline = boxEdge - kSquash * fm.ascent();
    const double capLine = boxEdge - kSquash * (fm.ascent() - fm.capHeight());

    const Ink ink = ink_of(paint(r));
    QVERIFY(!ink.empty());
    QVERIFY2(std::abs(ink.bottom - capLine) <= 1.5,
        qPrintable(
            QStringLiteral("lowest ink row %1, cap line at %2").arg(ink.bottom).arg(capLine)));
    // At small offsets the baseline can lie above the clip, and then the clip's top row is where
    // ink begins. The tolerance covers whole pixel rows being compared with fractional positions.
    QVERIFY2(std::abs(ink.top - std::max<double>(kClipTopRow, baseline)) <= 1.5,
        qPrintable(
            QStringLiteral("highest ink row %1, baseline at %2").arg(ink.top).arg(baseline)));
}

void TestReflectionView::stays_inside_clip()
{
    PromptView source;
    source.text =
        QStringLiteral("Many words to fill the whole strip from side to side\n").repeated(12);
    source.offset = 500;
    ReflectionView r(&source);
    r.resize(397, 23);
    const Ink ink = ink_of(paint(r));
    QVERIFY(!ink.empty());
    const QRect clip = stage_geometry::reflection_clip(r.size());
    // Twelve lines at this offset overfill the strip in height, so ink must reach both clip rows
    // exactly, here 3 and 17. Sideways it depends on where the words wrap, so the columns are only
    // bounded.
    QCOMPARE(ink.top, clip.top());
    QCOMPARE(ink.bottom, clip.bottom());
    QVERIFY(ink.left >= clip.left());
    QVERIFY(ink.right <= clip.right());
}

void TestReflectionView::alpha_replaced()
{
    PromptView source;
    source.text = QStringLiteral("HHHH");
    source.font_size = 120; // stems wide enough to cover whole pixels
    source.offset = 600;
    ReflectionView r(&source);
    r.resize(600, 120);

    source.fg = QColor(255, 0, 0);
    const QImage opaque = paint(r);
    source.fg = QColor(255, 0, 0, 0);
    const QImage transparent = paint(r);
    // A foreground with alpha 0 must paint the same as an opaque one: only its red, green and blue
    // count.
    QCOMPARE(transparent, opaque);

    // Pen alpha 180 under opacity 0.19, in the source's own colour.
    const Ink ink = ink_of(transparent);
    QVERIFY(!ink.empty());
    // 0.19 * 180 = 34.2, so 33 to 35 pass.
    QVERIFY2(std::abs(ink.max_alpha - qRound(0.19 * 180)) <= 1,
        qPrintable(QString::number(ink.max_alpha)));
    QCOMPARE(ink.strongest.red(), 255);
    QVERIFY(ink.strongest.green() <= 2);
    QVERIFY(ink.strongest.blue() <= 2);
}

void TestReflectionView::ignores_the_rest_of_the_source_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("background colour") << 0;
    QTest::newRow("guide lines off") << 1;
    QTest::newRow("countdown digit showing") << 2;
}

void TestReflectionView::ignores_the_rest_of_the_source()
{
    QFETCH(int, change);
    PromptView source;
    source.offset = 250;
    ReflectionView r(&source);
    r.resize(397, 23);
    const QImage before = paint(r);
    // Without ink here, the comparison below could pass on two blank images.
    QVERIFY(!ink_of(before).empty());

    // The last branch takes any value other than 0 and 1, so a new data row needs a branch of its
    // own.
    if (change == 0)
        source.bg = QColor(Qt::yellow);
    else if (change == 1)
        source.guides = false;
    else
        source.countdown_value = 3;
    QCOMPARE(paint(r), before);
}

void TestReflectionView::mouse_passes_through()
{
    QWidget window;
    window.resize(300, 100);
    PressTarget beneath(&window);
    beneath.setGeometry(0, 0, 300, 100);
    PromptView source;
    source.offset = 250;
    ReflectionView r(&source);
    // Parented after the press target, the view is stacked above it and covers the point clicked
    // below.
    r.setParent(&window);
    r.setGeometry(20, 20, 260, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The click goes to the window, not to a widget, so that Qt itself picks the receiver; sent
    // straight to the target it would prove nothing.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(150, 40));
    QCOMPARE(beneath.presses, 1);
}

// The test class has Q_OBJECT in a .cpp, so its moc output has to be included here for the
// meta-object code to be linked.
TELEPROMPTER_TEST_MAIN(TestReflectionView)
#include "tst_reflection_view.moc"
