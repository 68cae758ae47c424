/*
 * Checks that the views' kept layouts and their skipping of unseen lines leave the displayed
 * result unchanged. Each check builds a reference the slow way, by wrapping the text afresh,
 * painting a newly made twin or drawing every line, and then compares lines, offsets or single
 * pixels with what the view gives. The picture helpers in the unnamed namespace feed these
 * comparisons, and a separate check for ink guards against two blank pictures passing as equal.
 * Layers depend on the view's current fields, so a test writes the offset first and asks for the
 * layer afterwards. Random input comes from fixed seeds, which makes a failing step or round
 * repeatable.
 */
#include "display/full_prompt.h"
#include "display/line_painter.h"
#include "display/owners.h"
#include "display/prompt_layout.h"
#include "display/prompt_view.h"
#include "display/reflection_view.h"
#include "display/stage_geometry.h"
#include "display/word_wrap.h"

#include "support/random_prose.h"
#include "test_main.h"

#include <QFontMetrics>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Prose with a share of tricky words and odd separators.
QString prose(QRandomGenerator &rng, int words, int tricky_per_mille)
{
    return random_prose(rng, words, kProseWords, kTrickyWords, tricky_per_mille);
}

QImage pixels(QWidget &w)
{
    // Without children: the full-screen view carries an exit button of its own.
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without this fill, pixels the view leaves unpainted
    // could differ between two pictures of the same state.
    img.fill(Qt::transparent);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return img;
}

// Writes the fields directly, so the target receives the same input but none of the layouts the
// source has kept. The size is not copied; callers resize the target themselves. A new field that
// affects layout or painting has to be added here, or a twin will paint something else than its
// source.
void copy_fields(const PromptView &from, PromptView &to)
{
    to.text = from.text;
    to.font_size = from.font_size;
    to.line_spacing = from.line_spacing;
    to.fg = from.fg;
    to.bg = from.bg;
    to.offset = from.offset;
    to.guides = from.guides;
    to.countdown_value = from.countdown_value;
}

// A view's layout computed afresh from its fields and size.
struct FreshLayout
{
    QStringList lines;
    double max_offset;
};

// Repeats the layout steps straight through prompt_layout, without asking the view for anything
// but its fields. For a 502 x 295 view the margin is 35, so text wraps at 502 - 70 = 432, and the
// guides lie at 22 and 270. Five lines with a step of 85 then give a maximum offset of 6 x 85 +
// 248 = 758.
FreshLayout fresh_layout(const PromptView &v, int width, int height)
{
    const int margin = prompt_layout::text_margin(width);
    const QFont font = prompt_layout::prompt_font(v.font_size, 1.0);
    const QStringList lines = prompt_layout::wrap(v.text, font, width - 2 * margin);
    const auto [top, bottom] = prompt_layout::guide_bounds(height);
    const int step = prompt_layout::line_step(font, v.line_spacing, 1.0);
    return {lines, prompt_layout::max_offset(int(lines.size()), step, top, bottom)};
}

// QImage::pixel returns colours that are not premultiplied, whatever the image's format, so the
// background must be passed in that form too. Callers that use QColor::rgb() pass alpha 255, which
// matches only an opaque fill.
bool has_ink(const QImage &img, QRgb background)
{
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) != background)
                return true;
        }
    }
    return false;
}

// Pixels in which two pictures of the same size differ.
int differing_pixels(const QImage &a, const QImage &b)
{
    // The loops take their bounds from the first picture and read the second at the same places,
    // so both must have the same size.
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    }
    return n;
}

// A view's text layer painted as the view paints it, over `fill`, with `draw` drawing its lines.
template <typename Draw>
QImage painted_layer(
    const QWidget &view, const line_painter::TextLayer &layer, const QColor &fill, Draw draw)
{
    QImage img(view.size(), QImage::Format_ARGB32_Premultiplied);
    // The fill colour is blended over this, so a transparent fill, as used for the reflection,
    // leaves untouched pixels at exactly zero.
    img.fill(Qt::transparent);
    QPainter p(&img);
    // The comparisons demand identical pixels, so these hints must agree with those the views
    // paint with; a difference in antialiasing alone would show along the edge of the glyphs.
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Like the view's own painter it has no direction: each line takes it from its text.
    p.fillRect(img.rect(), fill);
    // The layer goes to the painter before any line is drawn. The drawText variant sets no font,
    // pen or transform of its own and passes plain box coordinates, so it depends on this call
    // coming first.
    line_painter::begin(p, layer);
    draw(p);
    return img;
}

// Every line drawn through the display's helper.
QImage all_lines(const QWidget &view, const line_painter::TextLayer &layer, const QColor &fill)
{
    return painted_layer(view, layer, fill,
        [&](QPainter &p) { line_painter::draw_lines(p, layer, 0, layer.lines->lines().size()); });
}

// The same, each line drawn whole with drawText into its box.
QImage all_lines_whole(
    const QWidget &view, const line_painter::TextLayer &layer, const QColor &fill)
{
    return painted_layer(view, layer, fill, [&](QPainter &p) {
        const QStringList &lines = layer.lines->lines();
        for (qsizetype k = 0; k < lines.size(); ++k) {
            if (!lines.at(k).isEmpty())
                p.drawText(layer.boxes.box(k), Qt::AlignHCenter | Qt::AlignVCenter, lines.at(k));
        }
    });
}

// The offset of `source` at which line k's box, in the layer that `layer_of` makes, is centred
// in the layer's clip: the box moves in proportion to the offset.
double centring_offset(
    PromptView &source, const std::function<line_painter::TextLayer()> &layer_of, qsizetype k)
{
    // Measures at a given offset and returns the box centre and the clip centre, both as y
    // positions after the layer's transform. It writes the offset into the source, so
    // centring_offset leaves the source at offset 1000 and its caller has to set the offset it
    // wants afterwards.
    const auto centre = [&](double offset) {
        source.offset = offset;
        const line_painter::TextLayer layer = layer_of();
        return std::pair(
            layer.transform.mapRect(layer.boxes.box(k)).center().y(), layer.clip.center().y());
    };
    // Two samples fix the straight line between offset and position. If the centre lies at 400 for
    // offset 0 and at -600 for offset 1000, it moves -1 per unit; with the clip centred at 250 the
    // answer is (250 - 400) / -1 = 150. The target is taken at offset 0 only, which relies on the
    // clip staying put while the text scrolls.
    const auto [at_zero, target] = centre(0);
    const double per_unit = (centre(1000).first - at_zero) / 1000;
    return (target - at_zero) / per_unit;
}

// A line whose combining marks stack far past its box, between lines of plain words.
QString stacked_marks(char16_t mark)
{
    // The marked letter is the third paragraph. Its ink runs over the boxes of its neighbours and
    // can still be in view when its own box has left the clip, which is the case a choice of lines
    // by box alone would miss.
    return QStringLiteral("Words before\nand more words\nH") + QString(30, QChar(mark))
        + QStringLiteral("\nwords after\nand more\nto the end");
}

// Positions from 0 to 1 in `count` even steps.
QList<double> sweep(int count)
{
    // Both ends are included: a count of 5 gives 0, 0.25, 0.5, 0.75 and 1. The count must be at
    // least 2, since it is divided by count - 1.
    QList<double> positions;
    for (int i = 0; i < count; ++i)
        positions << double(i) / (count - 1);
    return positions;
}

// Scripts with the positions, as a fraction of the passage through the view, at which both views
// must paint the same with their visible lines as with all of them.
void visible_line_rows()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<QList<double>>("positions");

    // A fixed seed gives both views' tests the same prose on every run.
    QRandomGenerator rng(7);
    QTest::newRow("long prose at its start, middle and end")
        << prose(rng, 4000, 10) << 46 << QList<double> {0.01, 0.5, 0.99};
    // Five sizes with two directions of marks make ten rows. Each sweeps 120 positions, so the
    // stack enters and leaves the view in small steps and the moments when only its ink is visible
    // are met.
    for (const int size : {26, 34, 50, 72, 85}) {
        QTest::addRow("marks stacked below at %d pt", size)
            << stacked_marks(0x0323) << size << sweep(120);
        QTest::addRow("marks stacked above at %d pt", size)
            << stacked_marks(0x0307) << size << sweep(120);
    }
}

// Lays the hidden window out at once, as showing it would, so its view has the window's size.
void resize_window(QMainWindow &w, int width, int height)
{
    w.resize(width, height);
    // A QMainWindow brings its own layout, so the pointer is set even though nothing here installs
    // one.
    w.layout()->setGeometry(w.rect());
}

// Stands in for the owner that the full-screen view needs. Both callbacks do nothing, so no call
// from the view can change the state under test.
class NoOwner : public FullscreenOwner
{
public:
    void exit_fullscreen() override { }
    void toggle_play() override { }
};

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, which supplies its rows. The names must therefore match exactly; a slot without such a
// partner runs once.
class TestPromptCache : public QObject
{
    Q_OBJECT

private slots:
    void kept_layout_follows_every_write();
    void promptDrawsVisibleLinesAsAll_data();
    void promptDrawsVisibleLinesAsAll();
    void reflectionDrawsVisibleLinesAsAll_data();
    void reflectionDrawsVisibleLinesAsAll();
    void inkReachCoversWhatDrawTextPaints_data();
    void inkReachCoversWhatDrawTextPaints();
    void skippedLinesLieWhollyOutsideTheClip();
    void overlongLineDrawsAsDrawnWhole_data();
    void overlongLineDrawsAsDrawnWhole();
};

// Changes one input at a time, at random, and after each change compares three views with layouts
// and pictures made from nothing. The same views live through all 120 steps, so what they keep
// from earlier steps has every chance to be wrongly reused.
void TestPromptCache::kept_layout_follows_every_write()
{
    QRandomGenerator rng(20240611);
    PromptView v;
    v.resize(800, 450);
    ReflectionView r(&v);
    r.resize(397, 40);
    // Declared before the full-screen view that holds its address, so it is destroyed after it.
    NoOwner owner;
    FullPrompt full(&v, &owner);
    resize_window(full, 1000, 600);
    v.set_text(prose(rng, 400, 20));

    for (int step = 0; step < 120; ++step) {
        QString op;
        // The twelve values 0 to 11 each have a case. The cases write fields directly as well as
        // through set_text and scroll, because a direct write gives the view no call in which to
        // drop what it kept.
        switch (rng.bounded(12)) {
        case 0:
            op = "text written";
            v.text = prose(rng, int(rng.bounded(500)), 40);
            break;
        case 1:
            op = "equal text in another buffer";
            // This constructor copies the characters, so the content is equal but the buffer is
            // new. The right-hand side is complete before the assignment replaces the old text.
            v.text = QString(v.text.constData(), v.text.size());
            break;
        case 2:
            op = "text appended in place";
            // With spare capacity, append can grow the string without moving it, so an unchanged
            // address does not prove unchanged text.
            v.text.append(QStringLiteral(" and more words at the end"));
            break;
        case 3:
            // bounded() needs a positive limit, hence the guard for empty text. The length stays
            // the same here, and so does the buffer if no other string shares it, so only the
            // characters themselves tell the new text from the old.
            if (!v.text.isEmpty()) {
                op = "one character changed in place";
                v.text[rng.bounded(int(v.text.size()))] = u'W';
            }
            break;
        case 4:
            op = "text chopped";
            // Removes up to 39 characters; chopping more than the text holds leaves it empty, so
            // the later cases also meet empty text.
            v.text.chop(int(rng.bounded(40)));
            break;
        case 5:
            op = "font size written";
            v.font_size = int(rng.bounded(120));
            break;
        case 6:
            op = "line spacing written";
            // Runs from -20 to 69. Negative spacing brings lines closer than the font's height, so
            // their boxes overlap.
            v.line_spacing = int(rng.bounded(-20, 70));
            break;
        case 7:
            op = "view resized";
            // The smallest sizes reach the layout's limits: at width 30 the margins of 26 leave 30
            // - 52 = -22, which wrap raises to 20, and at height 30 the lower guide lies above the
            // upper one.
            v.resize(30 + int(rng.bounded(1200)), 30 + int(rng.bounded(800)));
            break;
        case 8:
            op = "reflection resized";
            r.resize(20 + int(rng.bounded(600)), 10 + int(rng.bounded(80)));
            break;
        case 9:
            op = "set_text";
            // About one call in three sets the text the view already has. The conditional
            // expression makes a temporary copy of it, so set_text is not handed a reference to
            // the very field it writes.
            v.set_text(rng.bounded(3) == 0 ? v.text : prose(rng, int(rng.bounded(400)), 20));
            break;
        case 10:
            op = "scroll";
            // Moves by -1000 up to just under 2000, so it pushes against both ends of the offset's
            // range.
            v.scroll(rng.bounded(3000.0) - 1000.0);
            break;
        case 11:
            op = "full-screen view resized";
            resize_window(full, 100 + int(rng.bounded(1800)), 100 + int(rng.bounded(1000)));
            break;
        }
        // Runs after every step, whichever view was changed, so the full-screen view's kept layout
        // goes through the same series of changes.
        full.sync_from(&v);
        const QByteArray where = QStringLiteral("step %1 after %2").arg(step).arg(op).toUtf8();

        // Each view asked twice: a stale entry would show on the second, kept answer.
        for (int ask = 0; ask < 2; ++ask) {
            const FreshLayout fresh = fresh_layout(v, v.width(), v.height());
            QVERIFY2(v.layout_metrics().lines == fresh.lines, where);
            QVERIFY2(v.max_offset() == fresh.max_offset, where);
            // The text width in the strip is what remains between its two margins. The view is
            // asked for its lines at this width and at scale 0.48 in between the questions at full
            // scale, so an entry for one must not be given out for the other.
            const int rw = r.width() - 2 * stage_geometry::reflection_margin(r.width());
            QVERIFY2(v.wrapped_lines(rw, 0.48)
                    == prompt_layout::wrap(
                        v.text, prompt_layout::prompt_font(v.font_size, 0.48), rw),
                where);
            // Compared with the fields and size of the inner view itself, not with those of the
            // windowed view, since the two wrap at different widths.
            const FreshLayout full_fresh = fresh_layout(*full.v, full.v->width(), full.v->height());
            QVERIFY2(full.v->layout_metrics().lines == full_fresh.lines, where);
            QVERIFY2(full.v->max_offset() == full_fresh.max_offset, where);
        }

        // A view made in this step has nothing kept from earlier ones, so its picture depends on
        // the copied fields alone. It needs the same size as well, because images of different
        // sizes never compare equal.
        PromptView twin;
        copy_fields(v, twin);
        twin.resize(v.size());
        QVERIFY2(pixels(v) == pixels(twin), where);
        // Keeps a pointer to the twin, which therefore has to be declared first and outlive it.
        ReflectionView twin_reflection(&twin);
        twin_reflection.resize(r.size());
        QVERIFY2(pixels(r) == pixels(twin_reflection), where);
        PromptView full_twin;
        copy_fields(*full.v, full_twin);
        full_twin.resize(full.v->size());
        QVERIFY2(pixels(*full.v) == pixels(full_twin), where);
    }
}

void TestPromptCache::promptDrawsVisibleLinesAsAll_data()
{
    visible_line_rows();
}

void TestPromptCache::promptDrawsVisibleLinesAsAll()
{
    QFETCH(QString, text);
    QFETCH(int, fontSize);
    QFETCH(QList<double>, positions);
    PromptView v;
    v.resize(502, 295);
    // The reference picture holds just background and text, so guides painted by the view would
    // count as differing pixels.
    v.guides = false;
    v.text = text;
    v.font_size = fontSize;

    bool ink = false;
    for (const double position : positions) {
        // The maximum depends on text, font size and view size, so all three are set before it is
        // asked for.
        v.offset = position * v.max_offset();
        const QImage all = all_lines(v, v.text_layer(), v.bg);
        // Gathered over all positions, because at single positions the text may lie wholly outside
        // the clip. Without the final check a view and a reference that both paint nothing would
        // pass.
        ink = ink || has_ink(all, QColor(v.bg).rgb());
        const int differ = differing_pixels(pixels(v), all);
        QVERIFY2(differ == 0,
            qPrintable(QStringLiteral("%1 pixels differ at offset %2").arg(differ).arg(v.offset)));
    }
    QVERIFY(ink);
}

void TestPromptCache::reflectionDrawsVisibleLinesAsAll_data()
{
    visible_line_rows();
}

// Scrolls through the source view's offset, since the strip has none of its own, and compares the
// strip with a reference that draws every line over a transparent ground.
void TestPromptCache::reflectionDrawsVisibleLinesAsAll()
{
    QFETCH(QString, text);
    QFETCH(int, fontSize);
    QFETCH(QList<double>, positions);
    PromptView source;
    source.resize(900, 500);
    source.text = text;
    source.font_size = fontSize;
    ReflectionView r(&source);
    r.resize(397, 46);
    // The strip shows the script from offset 0 until its last line has sunk through it, at 0.3
    // of the offset and squashed to 0.23.
    const line_painter::TextLayer start = r.text_layer();
    // Both terms are in unsquashed script units, and the division by 0.3 turns them into an
    // offset. Six lines with a step of 40 and a height of 46 give (240 + 46 / 0.23) / 0.3 = (240 +
    // 200) / 0.3, about 1467. One value serves the whole sweep, as neither line count nor step
    // depends on the offset.
    const double passage =
        (start.lines->lines().size() * start.boxes.step + r.height() / 0.23) / 0.3;

    bool ink = false;
    for (const double position : positions) {
        source.offset = position * passage;
        const QImage all = all_lines(r, r.text_layer(), Qt::transparent);
        ink = ink || has_ink(all, qRgba(0, 0, 0, 0));
        const int differ = differing_pixels(pixels(r), all);
        QVERIFY2(differ == 0,
            qPrintable(
                QStringLiteral("%1 pixels differ at offset %2").arg(differ).arg(source.offset)));
    }
    QVERIFY(ink);
}

void TestPromptCache::inkReachCoversWhatDrawTextPaints_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("verticalScale");

    for (const int points : {12, 22, 50, 88}) {
        // The negative scale mirrors and squashes the text as the reflection does, so ink above
        // the box ends up below it in the picture.
        for (const double scale : {1.0, -0.23}) {
            QTest::addRow("marks stacked below at %d pt, scale %g", points, scale)
                << QStringLiteral("H") + QString(30, QChar(0x0323)) << points << scale;
            QTest::addRow("marks stacked above at %d pt, scale %g", points, scale)
                << QStringLiteral("H") + QString(30, QChar(0x0307)) << points << scale;
            QTest::addRow("marks both ways on every letter at %d pt, scale %g", points, scale)
                << QStringLiteral("a\u0301\u0301\u0301\u0323\u0323e\u0308\u0308\u0331").repeated(3)
                << points << scale;
            QTest::addRow("Tibetan stack at %d pt, scale %g", points, scale) << QStringLiteral(
                "\u0F40\u0F90\u0FB5\u0FB2\u0F71\u0F74\u0F72\u0F7C") << points << scale;
        }
    }
}

// Draws one line in an otherwise black picture, finds the first and last row with ink, and demands
// that both lie within the box widened by the reach that was reported for it.
void TestPromptCache::inkReachCoversWhatDrawTextPaints()
{
    QFETCH(QString, line);
    QFETCH(int, points);
    QFETCH(double, verticalScale);

    const QFont font = prompt_layout::prompt_font(points, 1.0);
    const QFontMetrics fm(font);
    // One box in the middle of a picture tall enough for any reach the marks have.
    QImage img(800, 4000, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(Qt::white);
    // Puts the origin at row 2000, so that ink has equal room in both directions, whichever way
    // the scale turns it.
    p.translate(0, img.height() / 2.0);
    p.scale(1, verticalScale);
    // The fractions 0.25 and 0.37 keep the box off whole pixels, so that rounding in the placing
    // of glyphs is covered too.
    const line_painter::LineBoxes boxes {
        20.25, fm.ascent() - fm.height() / 2.0 + 0.37, fm.ascent(), 760, fm.height(), 1};
    const line_painter::PaintedLines lines({line});
    const prompt_layout::InkReach reach = lines.ink_reach(p, boxes);
    lines.draw(p, boxes, 0, 1);
    const QRectF box = boxes.box(0);
    // The reach is added in the box's own units and mapped afterwards. At scale -0.23, a box from
    // -50 to 50 with a reach of 200 above and 0 below spans -250 to 50, which maps to rows 1988.5
    // to 2057.5; mapRect puts the edges back in order after the flip.
    const QRectF allowed = p.deviceTransform().mapRect(QRectF(box.left(), box.top() - reach.above,
        box.width(), box.height() + reach.above + reach.below));
    p.end();

    // Start values that any inked pixel replaces. If none is found, bottom stays at -1 and the
    // next check fails instead of comparing meaningless rows.
    int top = img.height();
    int bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) != qRgb(0, 0, 0)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    QVERIFY(bottom >= 0);
    // A row y covers the space from y to y + 1, hence bottom + 1, and the rounding outwards admits
    // a pixel covered in part. With an allowed bottom of 2057.5, ink in row 2057 passes because
    // 2058 does not exceed 2058.
    QVERIFY2(top >= std::floor(allowed.top()) && bottom + 1 <= std::ceil(allowed.bottom()),
        qPrintable(QStringLiteral("ink in rows %1 to %2, reach allows %3 to %4")
                       .arg(top)
                       .arg(bottom + 1)
                       .arg(allowed.top())
                       .arg(allowed.bottom())));
    // Thirty stacked marks pass the bound that lines of plain letters are given.
    if (line.startsWith(u'H'))
        QVERIFY(std::max(reach.above, reach.below) > 2 * fm.height());
}

// Tests the arithmetic of visible_lines by itself, with numbers in place of real texts, and checks
// that every line it leaves out could not have touched the clip.
void TestPromptCache::skippedLinesLieWhollyOutsideTheClip()
{
    // Reaches measured from real lines of stacked marks, beside random ones.
    QList<prompt_layout::InkReach> reaches;
    {
        // Serves only to give the painter a device to measure on; nothing is drawn, so its size
        // does not matter.
        QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        for (const int points : {8, 46, 120}) {
            p.setFont(prompt_layout::prompt_font(points, 1.0));
            const QFontMetrics fm(p.font());
            const line_painter::LineBoxes boxes {0, 0, fm.ascent(), 500, fm.height(), 1};
            for (const char16_t mark : {u'\u0323', u'\u0307'}) {
                const line_painter::PaintedLines lines({"H" + QString(30, QChar(mark))});
                reaches << lines.ink_reach(p, boxes);
            }
        }
    }
    // Makes sure that at least one measured reach is really large, since the rounds below would
    // otherwise try only ordinary ones from this list.
    QVERIFY(std::any_of(reaches.begin(), reaches.end(),
        [](prompt_layout::InkReach r) { return r.above > 200 || r.below > 200; }));

    QRandomGenerator rng(31);
    const auto fraction = [&rng](double scale) { return rng.generateDouble() * scale; };
    for (int round = 0; round < 20000; ++round) {
        const bool huge = rng.bounded(8) == 0;
        // About one round in eight uses up to 49,999,999 lines. At a step of 400 the last one lies
        // near 2 x 10^10, beyond the range of int.
        const qsizetype count = huge ? qsizetype(rng.bounded(1, 50000000)) : rng.bounded(0, 3000);
        // Step and box height are drawn independently, so lines may overlap, touch or stand apart.
        const int step = 1 + int(rng.bounded(400));
        const int box = 1 + int(rng.bounded(300));
        const prompt_layout::InkReach reach = rng.bounded(3) == 0
            ? reaches.at(rng.bounded(int(reaches.size())))
            : prompt_layout::InkReach {fraction(rng.bounded(2) ? 3000 : 2), fraction(3000)};
        const double first_top = huge ? fraction(2e12) - 1e12 : fraction(2e6) - 1e6;
        const double clip_top = fraction(4000) - 2000;
        // Half of the clips are less than one unit high, so they can fall between two lines and
        // make an empty range the right answer.
        const double clip_bottom = clip_top + fraction(rng.bounded(2) ? 2000 : 1);
        // The result is half-open. For a clip 500 high, reaches of 10 and 10, a box of 50 and a
        // step of 100, the limit checked below is 570 / 100 + 3 = 8.7, so at most 8 lines. Without
        // such a limit, returning all lines each time would pass.
        const auto [first, end] =
            prompt_layout::visible_lines(count, first_top, step, box, reach, clip_top, clip_bottom);
        const QByteArray where = QStringLiteral("round %1: %2 lines from %3 every %4, box %5, "
                                                "reach %6 and %7, clip %8 to %9")
                                     .arg(round)
                                     .arg(count)
                                     .arg(first_top, 0, 'g', 17)
                                     .arg(step)
                                     .arg(box)
                                     .arg(reach.above)
                                     .arg(reach.below)
                                     .arg(clip_top, 0, 'g', 17)
                                     .arg(clip_bottom, 0, 'g', 17)
                                     .toUtf8();
        QVERIFY2(0 <= first && first <= end && end <= count, where);
        // No more lines than can meet the clip, give or take one at each end.
        QVERIFY2(
            end - first <= (clip_bottom - clip_top + reach.above + reach.below + box) / step + 3,
            where);

        const auto outside = [&](qsizetype k) {
            const double top = first_top + static_cast<double>(k) * step;
            return top + box + reach.below <= clip_top || top - reach.above >= clip_bottom;
        };
        // Lines lie in order, so the skipped ones next to the range stand for all the others.
        for (qsizetype k = std::max<qsizetype>(0, first - 200); k < first; ++k)
            QVERIFY2(outside(k), where + " line " + QByteArray::number(k));
        for (qsizetype k = end; k < std::min(count, end + 200); ++k)
            QVERIFY2(outside(k), where + " line " + QByteArray::number(k));
        // The loops look at no more than 200 lines on either side. When more are skipped, the line
        // farthest away is checked too, which catches a position gone wrong over a long distance.
        if (first > 200)
            QVERIFY2(outside(0), where);
        if (count - end > 200)
            QVERIFY2(outside(count - 1), where);
    }
}

void TestPromptCache::overlongLineDrawsAsDrawnWhole_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("fontSize");

    // None of the long texts here holds a character that parts words, so each is a single word
    // that wrap cannot break and puts on a line of its own.
    const QString plain(20000, u'x');
    const QString marks = QStringLiteral("a\u0301\u0323e\u0308o\u0302").repeated(3000);
    const QString arabic = QStringLiteral("السلامعليكم").repeated(2000);
    for (const int size : {46, 88}) {
        QTest::addRow("plain letters at %d pt", size) << plain << size;
        QTest::addRow("letters with marks at %d pt", size) << marks << size;
        QTest::addRow("Arabic at %d pt", size) << arabic << size;
    }
    QTest::newRow("one word over and over")
        << QStringLiteral("Supercalifragilistic").repeated(1000) << 20;
    // The tall stack sits on the first letter, which lies far beyond the left edge once the line
    // is centred, while the letters in view have no marks.
    QTest::newRow("marks stacked below its first letter")
        << QStringLiteral("H") + QString(30, QChar(0x0323)) + QString(20000, u'y') << 50;
    QTest::newRow("Hebrew") << QStringLiteral("שלוםעולם").repeated(2000) << 46;
    QTest::newRow("mixed scripts, digits and other fonts")
        << QStringLiteral("abcשלום123سلام漢字\U0001F600").repeated(800) << 46;
    QTest::newRow("right-to-left in two fonts")
        << QStringLiteral("سلام\U0001F600").repeated(1000) << 46;
    // NUL is not among the characters that part words, so these too form one word.
    QTest::newRow("NUL characters") << QString(10000, QChar(0)) << 46;
    // QStringLiteral takes its length from the literal's size, so the embedded NUL does not cut
    // the text short.
    QTest::newRow("unprinted characters in two fonts")
        << QStringLiteral("a\u0000漢\u200D\U0001F600").repeated(2000) << 46;
    QTest::newRow("wider than fixed-point positions reach") << QString(250000, u'x') << 46;
}

// Compares both views with a reference that hands the complete long line to drawText, at offsets
// where that line is in view.
void TestPromptCache::overlongLineDrawsAsDrawnWhole()
{
    QFETCH(QString, line);
    QFETCH(int, fontSize);
    PromptView v;
    v.resize(900, 500);
    v.guides = false;
    v.font_size = fontSize;
    v.text = QStringLiteral("Before\n") + line + QStringLiteral("\nAfter");
    ReflectionView r(&v);
    r.resize(397, 46);
    // The checks below address the long line as index 1, which holds only if it stayed in one
    // piece between its two neighbours.
    QCOMPARE(v.layout_metrics().lines.size(), 3);

    // The long line centred in the band and the strip, and a little off, at fractional offsets.
    const auto prompt_layer = [&v] { return v.text_layer(); };
    const auto reflection_layer = [&r] { return r.text_layer(); };
    // Both centres are worked out before the loop, as each calculation overwrites the offset that
    // the two views share.
    const double prompt_centre = centring_offset(v, prompt_layer, 1);
    const double reflection_centre = centring_offset(v, reflection_layer, 1);
    for (const double shift : {0.0, 0.37, -9.5, 13.71}) {
        v.offset = prompt_centre + shift;
        const QImage prompt_whole = all_lines_whole(v, v.text_layer(), v.bg);
        // Asked at every shift, unlike in the sweeps, because the long line is near the centre
        // each time and must be visible.
        QVERIFY(has_ink(prompt_whole, QColor(v.bg).rgb()));
        int differ = differing_pixels(pixels(v), prompt_whole);
        QVERIFY2(differ == 0,
            qPrintable(
                QStringLiteral("prompt: %1 pixels differ at offset %2").arg(differ).arg(v.offset)));

        // The strip moves by 0.3 of the offset, so dividing gives the line the same shift in
        // script units as in the prompt: 13.71 becomes 45.7, and 45.7 x 0.3 is 13.71 again.
        v.offset = reflection_centre + shift / 0.3;
        const QImage reflection_whole = all_lines_whole(r, r.text_layer(), Qt::transparent);
        QVERIFY(has_ink(reflection_whole, qRgba(0, 0, 0, 0)));
        differ = differing_pixels(pixels(r), reflection_whole);
        QVERIFY2(differ == 0,
            qPrintable(QStringLiteral("reflection: %1 pixels differ at offset %2")
                           .arg(differ)
                           .arg(v.offset)));
    }
}

// The class is declared in a .cpp file, so the code moc generates for it has to be included here,
// after the declaration.
TELEPROMPTER_TEST_MAIN(TestPromptCache)
#include "tst_prompt_cache.moc"
