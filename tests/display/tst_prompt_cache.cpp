#include "display/full_prompt.h"
#include "display/owners.h"
#include "display/prompt_layout.h"
#include "display/prompt_view.h"
#include "display/reflection_view.h"
#include "display/stage_geometry.h"
#include "display/word_wrap.h"

#include "test_main.h"

#include <QFontMetrics>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QRandomGenerator>

namespace {

const QStringList kCommonWords = {"the", "people", "of", "this", "country", "have", "always",
    "known", "that", "work", "and", "family", "matter", "more", "than", "anything", "else", "we",
    "will", "build", "a", "better", "future", "together", "for", "our", "children", "today",
    "tomorrow", "every", "day", "is", "new", "chance", "to", "make", "difference", "I", "you",
    "office", "fly", "waffle", "quickly", "AVAST", "Toward", "LTV", "WAVY", "yesterday,", "well."};
// Words whose width on a line may differ from their width alone, or that stop a measurement.
const QStringList kTrickyWords = {"1999", "“Yes,”", "—", "(A)", "λόγος", "слово", "שלום", "سلام",
    QStringLiteral("cafe\u0301"), "漢字", QStringLiteral("x\u009Cy"), QStringLiteral("co\u00ADop"),
    QStringLiteral("a\u200Bb"), QStringLiteral("\U0001F600"), "Straße", "ÆØÅ", "£5", "42%",
    QStringLiteral("very").repeated(30), "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"};
const QStringList kSeparators = {
    " ", " ", " ", " ", "  ", "\t", QStringLiteral("\u00A0"), QStringLiteral("\u2029"), "\r"};

// Sentences of words in paragraphs split by blank lines; `tricky` mixes in the words above and
// odd separators.
QString prose(QRandomGenerator &rng, int words, int tricky_per_mille)
{
    QString s;
    int sentence = 0;
    for (int n = 0; n < words; ++n) {
        const bool odd = int(rng.bounded(1000)) < tricky_per_mille;
        const QStringList &pool = odd ? kTrickyWords : kCommonWords;
        QString word = pool.at(rng.bounded(int(pool.size())));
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
        s += odd ? kSeparators.at(rng.bounded(int(kSeparators.size()))) : QStringLiteral(" ");
    }
    return s;
}

QImage pixels(QWidget &w)
{
    // Without children: the full-screen view carries an exit button of its own.
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return img;
}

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

FreshLayout fresh_layout(const PromptView &v, int width, int height)
{
    const int margin = prompt_layout::text_margin(width);
    const QFont font = prompt_layout::prompt_font(v.font_size, 1.0);
    const QStringList lines = prompt_layout::wrap(v.text, font, width - 2 * margin);
    const auto [top, bottom] = prompt_layout::guide_bounds(height);
    const int step = prompt_layout::line_step(font, v.line_spacing, 1.0);
    return {lines, prompt_layout::max_offset(int(lines.size()), step, top, bottom)};
}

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

// Lays the hidden window out at once, as showing it would, so its view has the window's size.
void resize_window(QMainWindow &w, int width, int height)
{
    w.resize(width, height);
    w.layout()->setGeometry(w.rect());
}

class NoOwner : public FullscreenOwner
{
public:
    void exit_fullscreen() override { }
    void toggle_play() override { }
};

} // namespace

class TestPromptCache : public QObject
{
    Q_OBJECT

private slots:
    void kept_layout_follows_every_write();
    void prompt_draws_visible_lines_as_all_data();
    void prompt_draws_visible_lines_as_all();
    void reflection_draws_visible_lines_as_all_data();
    void reflection_draws_visible_lines_as_all();
};

void TestPromptCache::kept_layout_follows_every_write()
{
    QRandomGenerator rng(20240611);
    PromptView v;
    v.resize(800, 450);
    ReflectionView r(&v);
    r.resize(397, 40);
    NoOwner owner;
    FullPrompt full(&v, &owner);
    resize_window(full, 1000, 600);
    v.set_text(prose(rng, 400, 20));

    for (int step = 0; step < 120; ++step) {
        QString op;
        switch (rng.bounded(12)) {
        case 0:
            op = "text written";
            v.text = prose(rng, int(rng.bounded(500)), 40);
            break;
        case 1:
            op = "equal text in another buffer";
            v.text = QString(v.text.constData(), v.text.size());
            break;
        case 2:
            op = "text appended in place";
            v.text.append(QStringLiteral(" and more words at the end"));
            break;
        case 3:
            if (!v.text.isEmpty()) {
                op = "one character changed in place";
                v.text[rng.bounded(int(v.text.size()))] = u'W';
            }
            break;
        case 4:
            op = "text chopped";
            v.text.chop(int(rng.bounded(40)));
            break;
        case 5:
            op = "font size written";
            v.font_size = int(rng.bounded(120));
            break;
        case 6:
            op = "line spacing written";
            v.line_spacing = int(rng.bounded(-20, 70));
            break;
        case 7:
            op = "view resized";
            v.resize(30 + int(rng.bounded(1200)), 30 + int(rng.bounded(800)));
            break;
        case 8:
            op = "reflection resized";
            r.resize(20 + int(rng.bounded(600)), 10 + int(rng.bounded(80)));
            break;
        case 9:
            op = "set_text";
            v.set_text(rng.bounded(3) == 0 ? v.text : prose(rng, int(rng.bounded(400)), 20));
            break;
        case 10:
            op = "scroll";
            v.scroll(rng.bounded(3000.0) - 1000.0);
            break;
        case 11:
            op = "full-screen view resized";
            resize_window(full, 100 + int(rng.bounded(1800)), 100 + int(rng.bounded(1000)));
            break;
        }
        full.sync_from(&v);
        const QByteArray where = QStringLiteral("step %1 after %2").arg(step).arg(op).toUtf8();

        // Each view asked twice: a stale entry would show on the second, kept answer.
        for (int ask = 0; ask < 2; ++ask) {
            const FreshLayout fresh = fresh_layout(v, v.width(), v.height());
            QVERIFY2(v.layout_metrics().lines == fresh.lines, where);
            QVERIFY2(v.max_offset() == fresh.max_offset, where);
            const int rw = r.width() - 2 * stage_geometry::reflection_margin(r.width());
            QVERIFY2(v.wrapped_lines(rw, 0.48)
                    == prompt_layout::wrap(
                        v.text, prompt_layout::prompt_font(v.font_size, 0.48), rw),
                where);
            const FreshLayout full_fresh = fresh_layout(*full.v, full.v->width(), full.v->height());
            QVERIFY2(full.v->layout_metrics().lines == full_fresh.lines, where);
            QVERIFY2(full.v->max_offset() == full_fresh.max_offset, where);
        }

        PromptView twin;
        copy_fields(v, twin);
        twin.resize(v.size());
        QVERIFY2(pixels(v) == pixels(twin), where);
        ReflectionView twin_reflection(&twin);
        twin_reflection.resize(r.size());
        QVERIFY2(pixels(r) == pixels(twin_reflection), where);
        PromptView full_twin;
        copy_fields(*full.v, full_twin);
        full_twin.resize(full.v->size());
        QVERIFY2(pixels(*full.v) == pixels(full_twin), where);
    }
}

void TestPromptCache::prompt_draws_visible_lines_as_all_data()
{
    QTest::addColumn<double>("position");
    QTest::newRow("start") << 0.0;
    QTest::newRow("middle") << 0.5;
    QTest::newRow("end") << 1.0;
}

void TestPromptCache::prompt_draws_visible_lines_as_all()
{
    QFETCH(double, position);
    QRandomGenerator rng(7);
    PromptView v;
    v.resize(900, 500);
    v.guides = false;
    v.text = prose(rng, 4000, 10);
    const auto [top, bottom] = v.guide_bounds();
    // From the first line entering the band to the last one about to leave it.
    const double band = bottom - top;
    v.offset = band / 2 + position * (v.max_offset() - 2 * band);

    // Every line drawn, one after the other, as the view would without skipping any.
    QImage all(v.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&all);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.fillRect(all.rect(), v.bg);
        const LayoutMetrics m = v.layout_metrics();
        const QFont font = v.prompt_font();
        const QFontMetrics fm(font);
        p.setClipRect(QRectF(0, top + 2, v.width(), std::max(1, bottom - top - 4)));
        p.setFont(font);
        p.setPen(v.fg);
        double y = bottom + fm.ascent() + 8 - v.offset;
        for (const QString &line : m.lines) {
            if (!line.isEmpty()) {
                p.drawText(QRectF(m.margin, y - fm.ascent(), v.width() - 2 * m.margin, fm.height()),
                    Qt::AlignHCenter | Qt::AlignVCenter, line);
            }
            y += m.step;
        }
    }
    QVERIFY(has_ink(all, QColor(v.bg).rgb()));
    QCOMPARE(pixels(v), all);
}

void TestPromptCache::reflection_draws_visible_lines_as_all_data()
{
    QTest::addColumn<double>("position");
    QTest::newRow("start") << 0.0;
    QTest::newRow("middle") << 0.5;
    QTest::newRow("end") << 1.0;
}

void TestPromptCache::reflection_draws_visible_lines_as_all()
{
    QFETCH(double, position);
    QRandomGenerator rng(8);
    PromptView source;
    source.resize(900, 500);
    source.text = prose(rng, 4000, 10);
    ReflectionView r(&source);
    r.resize(397, 46);
    const int margin = stage_geometry::reflection_margin(r.width());
    const int usable = r.width() - 2 * margin;
    const QStringList lines = prompt_layout::wrap(
        source.text, prompt_layout::prompt_font(source.font_size, 0.48), usable);
    const int step = source.line_step(0.48);
    // The strip shows line k once the offset is about k steps of its own, slowed by 0.3.
    const double line = 2 + position * (lines.size() - 4);
    source.offset = line * step / 0.3;

    QImage all(r.size(), QImage::Format_ARGB32_Premultiplied);
    all.fill(Qt::transparent);
    {
        QPainter p(&all);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.setClipRect(stage_geometry::reflection_clip(r.size()));
        p.setOpacity(0.19);
        const QFont font = source.prompt_font(0.48);
        const QFontMetrics fm(font);
        p.setFont(font);
        QColor pen = source.fg;
        pen.setAlpha(180);
        p.setPen(pen);
        p.translate(0, r.height());
        p.scale(1, -0.23);
        double y = r.height() / 0.23 + fm.ascent() - 8 - source.offset * 0.3;
        for (const QString &l : lines) {
            if (!l.isEmpty()) {
                p.drawText(QRectF(margin, y - fm.ascent(), usable, fm.height()),
                    Qt::AlignHCenter | Qt::AlignVCenter, l);
            }
            y += step;
        }
    }
    QVERIFY(has_ink(all, qRgba(0, 0, 0, 0)));
    QCOMPARE(pixels(r), all);
}

TELEPROMPTER_TEST_MAIN(TestPromptCache)
#include "tst_prompt_cache.moc"
