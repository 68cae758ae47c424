/*
 * Runs Qt Test cases against the teleprompter's main window: its starting state, widget tree,
 * layout numbers, fixed widget properties and what its controls do. The helpers at the top find
 * widgets by their place in the layouts, their caption or a short text key, and turn a layout into
 * a flat token list. Data functions feed rows to the test function of the same name, which builds
 * a fresh window and checks it. Asset pictures are written once before the first test. After a
 * test the top-level widgets must all be gone, so windows and dialogs have to be closed within the
 * test that opened them.
 */
#include "app/main_window.h"
#include "display/full_prompt.h"
#include "display/paths.h"
#include "display/prompt_view.h"
#include "display/teleprompter_stage.h"

#include "support/main_window_fixture.h"
#include "test_main.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// Order matters: a swatch's position in its row is its index here, so "text swatch 2" is #ffd43b
// and "background swatch 9" is #252d33. The list is compared with the window's own palette and
// also generates the swatch test rows.
const QStringList kPalette = {"#ffffff", "#000000", "#ffd43b", "#2ecc71", "#8bd5ff", "#ff646b",
    "#a78bfa", "#ff9f43", "#777777", "#252d33"};
// Not in the palette, so that a swatch of any colour shows its effect.
const QColor kNeutral(QStringLiteral("#123456"));
// Fills the whole test icon, so scaling it to another size leaves a centre pixel with this same
// colour.
const QColor kIconColour(QStringLiteral("#3c9a5f"));

// Callers use the result without a null check, so the central widget must keep a QVBoxLayout. Item
// 0 is the top bar and item 1 the body.
QVBoxLayout *outer_layout(Main &w)
{
    return qobject_cast<QVBoxLayout *>(w.centralWidget()->layout());
}

QLayout *body_layout(Main &w)
{
    return outer_layout(w)->itemAt(1)->layout();
}

// Found by position: the body holds the left panel at 0 and the centre panel at 1, so adding or
// swapping body items breaks this lookup.
QWidget *centre_panel(Main &w)
{
    return body_layout(w)->itemAt(1)->widget();
}

// The layout in the tree under `lay` that holds `w` directly.
QLayout *layout_holding(QLayout *lay, QWidget *w)
{
    // indexOf gives -1 unless the widget is a direct item, so a match here is the innermost layout
    // and not one of its ancestors.
    if (lay->indexOf(w) >= 0)
        return lay;
    for (int i = 0; i < lay->count(); ++i) {
        QLayoutItem *item = lay->itemAt(i);
        // A widget item is followed into the widget's own layout, which lets one search from the
        // central widget reach inside both panels. A plain button has no layout, so the branch
        // ends there.
        QLayout *sub = item->widget() ? item->widget()->layout() : item->layout();
        if (sub) {
            if (QLayout *found = layout_holding(sub, w))
                return found;
        }
    }
    return nullptr;
}

QLayout *layout_holding(Main &w, QWidget *widget)
{
    return layout_holding(w.centralWidget()->layout(), widget);
}

// The label that shows a slider's value: the next item of the slider's own row.
QLabel *value_label(Main &w, QSlider *s)
{
    // Meant for sliders that have a label after them in their row. The scrub slider is alone in
    // its row and has no such item.
    QLayout *row = layout_holding(w, s);
    return row ? qobject_cast<QLabel *>(row->itemAt(row->indexOf(s) + 1)->widget()) : nullptr;
}

// The ten swatches of the "TEXT COLOR" or the "BACKGROUND" row, left to right.
QList<QPushButton *> swatches(Main &w, bool bg)
{
    const QString title = bg ? QStringLiteral("BACKGROUND") : QStringLiteral("TEXT COLOR");
    QLayout *lv = left_panel(w)->layout();
    QList<QPushButton *> row;
    // The title label and its swatch layout are neighbours in the left panel, so the loop stops
    // one item early to keep i + 1 in range.
    for (int i = 0; i + 1 < lv->count(); ++i) {
        auto *label = qobject_cast<QLabel *>(lv->itemAt(i)->widget());
        if (!label || label->text() != title)
            continue;
        if (QLayout *grid = lv->itemAt(i + 1)->layout()) {
            for (int j = 0; j < grid->count(); ++j)
                row << qobject_cast<QPushButton *>(grid->itemAt(j)->widget());
        }
    }
    // Stays empty when the title isn't found. Callers either check the size or read with value(),
    // which then yields a null pointer.
    return row;
}

// Looks at direct children because the caption "Open Script" exists twice, once in the top bar and
// once in the left panel. Laying out a widget makes it a child of the widget that owns the layout,
// so top bar buttons belong to the central widget.
QPushButton *button_in(QWidget *parent, const QString &caption)
{
    for (QPushButton *b : parent->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
        if (b->text() == caption)
            return b;
    }
    return nullptr;
}

QLabel *label_in(QWidget *parent, const QString &text)
{
    for (QLabel *l : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (l->text() == text)
            return l;
    }
    return nullptr;
}

// Widgets of the tree by a short key: "top:<caption>", "left:<caption>", "centre:<caption>",
// "label:<text>", "text swatch <i>", "background swatch <i>" or a name below.
QWidget *locate(Main &w, const QString &key)
{
    // Everything after the first colon: "label:TEXT COLOR" gives "TEXT COLOR". Keys without a
    // colon give an empty text, which the later branches don't use.
    const QString arg = key.section(QLatin1Char(':'), 1);
    if (key.startsWith(QLatin1String("top:")))
        return button_in(w.centralWidget(), arg);
    if (key.startsWith(QLatin1String("left:")))
        return button_in(left_panel(w), arg);
    if (key.startsWith(QLatin1String("centre:")))
        return button_in(centre_panel(w), arg);
    if (key.startsWith(QLatin1String("label:")))
        return label_in(left_panel(w), arg);
    for (bool bg : {false, true}) {
        const QString prefix =
            bg ? QStringLiteral("background swatch ") : QStringLiteral("text swatch ");
        // The rest after the prefix is the index: "text swatch 2" leaves "2", which picks the
        // third button. An index past the end gives null.
        if (key.startsWith(prefix))
            return swatches(w, bg).value(key.mid(prefix.size()).toInt());
    }
    if (key == QLatin1String("left panel"))
        return left_panel(w);
    if (key == QLatin1String("centre panel"))
        return centre_panel(w);
    if (key == QLatin1String("script list"))
        return w.list;
    if (key == QLatin1String("separator")) {
        // Labels and the script list are QFrames too, so the shape test is what singles out the
        // horizontal line.
        for (QFrame *f : left_panel(w)->findChildren<QFrame *>(Qt::FindDirectChildrenOnly)) {
            if (f->frameShape() == QFrame::HLine)
                return f;
        }
    }
    if (key == QLatin1String("scrub"))
        return w.scrub;
    if (key == QLatin1String("size"))
        return w.size;
    if (key == QLatin1String("size value"))
        return value_label(w, w.size);
    // An unknown key ends up here as well, so a mistyped key shows as a failed QVERIFY in the
    // calling test.
    return nullptr;
}

// One token per item of a layout, nested layouts between "[" and "]"; widgets inside a
// nested widget (a panel) are not descended into.
QStringList describe(QLayout *lay)
{
    // The result is flat: a nested layout's tokens are appended between the brackets, not kept as
    // a sub-list. A row with a slider and a label showing 50 becomes "[", "slider", "label 50",
    // "]".
    QStringList out;
    for (int i = 0; i < lay->count(); ++i) {
        QLayoutItem *item = lay->itemAt(i);
        if (QLayout *sub = item->layout()) {
            out << QStringLiteral("[") << describe(sub) << QStringLiteral("]");
        } else if (QSpacerItem *sp = item->spacerItem()) {
            // A stretch can expand in some direction, while fixed spacing can't. Fixed spacing has
            // its size in one dimension and 0 in the other, so the larger one is its length: 12 by
            // 0 gives "space 12".
            const bool stretch = sp->expandingDirections() != Qt::Orientations();
            out << (stretch ? QStringLiteral("stretch")
                            : QStringLiteral("space %1")
                                  .arg(std::max(sp->sizeHint().width(), sp->sizeHint().height())));
        } else if (QWidget *wd = item->widget()) {
            // The order of the casts matters: QLabel and QListWidget derive from QFrame, so the
            // QFrame case has to come after them or they would be reported as frames. Buttons
            // without text count as swatches and labels without text as pictures.
            if (auto *b = qobject_cast<QPushButton *>(wd))
                out << (b->text().isEmpty() ? QStringLiteral("swatch")
                                            : QStringLiteral("button ") + b->text());
            else if (auto *c = qobject_cast<QCheckBox *>(wd))
                out << QStringLiteral("check ") + c->text();
            else if (auto *l = qobject_cast<QLabel *>(wd))
                out << (l->text().isEmpty() ? QStringLiteral("picture")
                                            : QStringLiteral("label ") + l->text());
            else if (qobject_cast<QListWidget *>(wd))
                out << QStringLiteral("list");
            else if (qobject_cast<QSlider *>(wd))
                out << QStringLiteral("slider");
            else if (qobject_cast<TeleprompterStage *>(wd))
                out << QStringLiteral("stage");
            else if (auto *f = qobject_cast<QFrame *>(wd))
                out << (f->frameShape() == QFrame::HLine
                        ? QStringLiteral("line")
                        : QStringLiteral("frame ") + f->objectName());
            else
                out << QStringLiteral("widget");
        }
    }
    return out;
}

QStringList repeated(const QString &token, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << token;
    return out;
}

// Sees update_display from inside: it calls sync_scrub once its new layout is in place.
class ProbeMain : public Main
{
public:
    // Not owned. While it is null nothing is recorded, so a test sets it after construction to
    // start recording.
    QLabel *watched = nullptr;
    QStringList label_at_sync; // the watched label's text at each sync_scrub

    void sync_scrub() override
    {
        // The text is taken before the base class runs, so it shows the label as it was when
        // sync_scrub was entered.
        if (watched)
            label_at_sync << watched->text();
        Main::sync_scrub();
    }
};

// Records the title of the next modal window and closes it with `answer`.
void answer_next_modal(
    QObject *context, QString *title, const std::function<void(QWidget *)> &answer)
{
    // Must be called before the click that opens the dialog. The click blocks inside the dialog's
    // own event loop, and the zero timer fires there. The string behind `title` has to live until
    // then.
    QTimer::singleShot(0, context, [title, answer] {
        // Without an active modal window nothing is recorded, so the title stays empty and the
        // caller's comparison fails.
        if (QWidget *m = QApplication::activeModalWidget()) {
            *title = m->windowTitle();
            // The answer has to close the dialog, otherwise the click that opened it doesn't
            // return.
            answer(m);
        }
    });
}

void reject(QWidget *modal)
{
    if (auto *d = qobject_cast<QDialog *>(modal))
        d->reject();
}

} // namespace

// Qt Test calls the private slots by name: initTestCase once at the start, cleanup after each test
// function or data row, and a slot ending in _data before its partner to supply the rows. A
// renamed test therefore needs its data slot renamed too.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void initial_state();
    void sliders_data();
    void sliders();
    void tree_order_data();
    void tree_order();
    void layout_boxes_data();
    void layout_boxes();
    void fixed_facts_data();
    void fixed_facts();
    void extra_space_goes_to_the_stage();
    void value_label_leads_update_display_data();
    void value_label_leads_update_display();
    void swatch_sets_its_colour_data();
    void swatch_sets_its_colour();
    void custom_colour_buttons_data();
    void custom_colour_buttons();
    void guide_lines_box();
    void script_buttons_open_their_dialogs_data();
    void script_buttons_open_their_dialogs();
    void list_click_loads_the_row();
    void fullscreen_button();

private:
    // Removes the directory when the test object is destroyed, so the pictures stay on disk for
    // all the tests. Making it local to initTestCase would delete them before the first window is
    // built.
    QTemporaryDir m_root;
};

void TestMainWindow::initTestCase()
{
    // Pictures of known colours and sizes, to tell that the window took these very files.
    QVERIFY(m_root.isValid());
    // QImage::save doesn't create missing directories, so the folder has to exist before the
    // pictures are written.
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("assets")));
    // Comes before the saves because their paths are built from ASSETS, and before the first
    // window is built.
    set_asset_root(m_root.path());
    QImage icon(32, 32, QImage::Format_RGB32);
    icon.fill(kIconColour);
    QVERIFY(icon.save(QDir(ASSETS).filePath(QStringLiteral("app_icon.png"))));
    // The size is exactly four to one. initial_state expects a 260 by 65 pixmap, half of each
    // side, so a wrong scale or a lost aspect ratio would show.
    QImage logo(520, 130, QImage::Format_RGB32);
    logo.fill(Qt::gray);
    QVERIFY(logo.save(QDir(ASSETS).filePath(QStringLiteral("logo.png"))));
}

void TestMainWindow::cleanup()
{
    // Retries while running the event loop, so widgets with a pending deletion get time to go. A
    // window that remains fails the test that left it, before it can disturb the next one.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestMainWindow::initial_state()
{
    Main w;

    QCOMPARE(w.windowTitle(), QStringLiteral("Tavrin Labs Teleprompter"));
    // The qualification is needed: Main has a member called size, the text size slider, which
    // hides QWidget::size().
    QCOMPARE(w.QWidget::size(), QSize(1536, 900));
    // The 32 pixel icon is asked for at 16, and (8, 8) lies in the middle, away from edges that
    // scaling might blend.
    QCOMPARE(w.windowIcon().pixmap(16).toImage().pixelColor(8, 8), kIconColour);
    auto *logo = qobject_cast<QLabel *>(outer_layout(w)->itemAt(0)->layout()->itemAt(0)->widget());
    QVERIFY(logo);
    QCOMPARE(logo->pixmap().size(), QSize(260, 65));
    QVERIFY(w.files.isEmpty());
    QVERIFY(!w.playing);
    QVERIFY(!w.full);
    QVERIFY(!w.ct);
    QCOMPARE(w.countdown, 0);
    QVERIFY(!w.scrubbing);
    // As a child of the window the timer is destroyed with it.
    QCOMPARE(w.timer->parent(), &w);
    QCOMPARE(w.timer->interval(), 16);
    QVERIFY(!w.timer->isSingleShot());
    QCOMPARE(w.timer->timerType(), Qt::CoarseTimer);
    QVERIFY(!w.timer->isActive());
    QCOMPARE(w.list->count(), 0);
    QCOMPARE(w.palette, kPalette);
    QCOMPARE(w.count->text(), QStringLiteral("Countdown"));
    QVERIFY(!w.count->isChecked());
    QCOMPARE(w.guides->text(), QStringLiteral("Show Guide Lines"));
    QVERIFY(w.guides->isChecked());
    QCOMPARE(w.playbtn->text(), QStringLiteral("\u25B6"));
    QCOMPARE(w.fullbtn->text(), QStringLiteral("\u26F6  Fullscreen"));
    QCOMPARE(w.scrub->orientation(), Qt::Horizontal);
    QCOMPARE(w.scrub->minimum(), 0);
    QCOMPARE(w.scrub->maximum(), 1000);
    QCOMPARE(w.scrub->value(), 0);

    // Construction writes nothing into the prompt: it keeps its own starting fields.
    const PromptView *p = w.stage->prompt;
    // These equal the starting values of the text size and line spacing sliders, 46 and 14, so
    // view and controls agree although nothing has been copied between them.
    QCOMPARE(p->font_size, 46);
    QCOMPARE(p->line_spacing, 14);
    QVERIFY(p->guides);
    QCOMPARE(p->offset, 0.0);
    QCOMPARE(p->fg, QColor("white"));
    QCOMPARE(p->bg, QColor("black"));
    QVERIFY(!p->countdown_value);
    QVERIFY(p->text.startsWith(QLatin1String("Welcome")));
    QVERIFY(!w.isVisible());
}

void TestMainWindow::sliders_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");

    QTest::newRow("scroll speed") << "speed"
                                  << "Scroll Speed" << 1 << 100 << 50;
    QTest::newRow("text size") << "size"
                               << "Text Size" << 24 << 88 << 46;
    QTest::newRow("line spacing") << "spacing"
                                  << "Line Spacing" << 0 << 60 << 14;
}

void TestMainWindow::sliders()
{
    QFETCH(QString, field);
    QFETCH(QString, title);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);

    Main w;
    // Names other than "speed" and "size" fall through to the spacing slider.
    QSlider *s = field == QLatin1String("speed") ? w.speed
        : field == QLatin1String("size")         ? w.size
                                                 : w.spacing;
    QCOMPARE(s->orientation(), Qt::Horizontal);
    QCOMPARE(s->minimum(), minimum);
    QCOMPARE(s->maximum(), maximum);
    QCOMPARE(s->value(), value);
    QCOMPARE(s->minimumHeight(), 24);
    QLabel *n = value_label(w, s);
    QVERIFY(n);
    QCOMPARE(n->text(), QString::number(value));
    // Equal minimum and maximum give a fixed width, so the slider beside it keeps its length when
    // the number gains a digit, as from 99 to 100.
    QCOMPARE(n->minimumWidth(), 28);
    QCOMPARE(n->maximumWidth(), 28);

    // The title stands on its own line right above the slider's row.
    QLayout *lv = left_panel(w)->layout();
    QLayout *row = layout_holding(w, s);
    int at = -1;
    for (int i = 0; i < lv->count(); ++i) {
        // `row` can't be null here, because value_label found its label through the same search. A
        // null would match plain widget items, whose layout() is null as well.
        if (lv->itemAt(i)->layout() == row)
            at = i;
    }
    // Rejects both -1, when the row isn't directly in the left panel, and 0, when no item could
    // stand above it. For the scroll speed the row is item 6 and its title item 5.
    QVERIFY(at > 0);
    auto *titleLabel = qobject_cast<QLabel *>(lv->itemAt(at - 1)->widget());
    QVERIFY(titleLabel);
    QCOMPARE(titleLabel->text(), title);
}

void TestMainWindow::tree_order_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("expected");

    // The two panels show up as "frame panel", since describe doesn't enter widgets. Their
    // contents have rows of their own below.
    QTest::newRow("top bar above the body of two panels")
        << "window"
        << (QStringList {"[", "picture", "stretch", "button \U0001F4C2  Open Script",
               "button \uFF0B  New Script", "button \U0001F4BE  Save", "button \u2699", "]", "[",
               "frame panel", "frame panel", "]"});
    // The numbers in the value labels are the sliders' starting values, so changing a default
    // means changing this list too.
    QTest::newRow("left panel from scripts to the check boxes")
        << "left"
        << (QStringList {"label SCRIPTS", "list", "[", "button \U0001F4C2  Open Script",
                "button \uFF0B  Add Text", "]", "line", "label DISPLAY", "label Scroll Speed", "[",
                "slider", "label 50", "]", "label Text Size", "[", "slider", "label 46", "]",
                "label Line Spacing", "[", "slider", "label 14", "]", "label TEXT COLOR", "["}
               << repeated("swatch", 10)
               << (QStringList {
                      "]", "button \uFF0B  Custom Text Color\u2026", "label BACKGROUND", "["})
               << repeated("swatch", 10)
               << (QStringList {"]", "button \uFF0B  Custom Background\u2026", "check Countdown",
                      "check Show Guide Lines", "stretch"}));
    QTest::newRow("centre panel: stage, centred transport group, scrub row")
        << "centre"
        << (QStringList {"stage", "[", "stretch", "button \u25C0\u25C0", "button \u25B6",
               "button \u25A0", "button \u25B6\u25B6", "space 12", "button \u26F6  Fullscreen",
               "stretch", "]", "[", "slider", "]"});
}

void TestMainWindow::tree_order()
{
    QFETCH(QString, where);
    QFETCH(QStringList, expected);

    Main w;
    QWidget *container = where == QLatin1String("left") ? left_panel(w)
        : where == QLatin1String("centre")              ? centre_panel(w)
                                                        : w.centralWidget();
    QCOMPARE(describe(container->layout()), expected);
}

void TestMainWindow::layout_boxes_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<int>("spacing"); // -1: the toolkit's default, not checked
    QTest::addColumn<QList<int>>("stretches");

    QTest::newRow("outer: body takes the height")
        << "outer" << QMargins(16, 12, 16, 14) << 10 << QList<int> {0, 1};
    QTest::newRow("top bar") << "top" << QMargins() << -1 << QList<int> {0, 0, 0, 0, 0, 0};
    QTest::newRow("body: centre takes the width")
        << "body" << QMargins() << 14 << QList<int> {0, 1};
    // An empty stretch list means the stretches aren't checked, as in the transport row.
    QTest::newRow("left panel") << "lv" << QMargins(12, 10, 12, 12) << 8 << QList<int>();
    QTest::newRow("slider row: slider takes the width")
        << "h" << QMargins() << -1 << QList<int> {1, 0};
    // Round brackets make ten zeros, one per swatch. With braces this would be a list of the two
    // numbers 10 and 0.
    QTest::newRow("swatch row") << "grid" << QMargins() << 3 << QList<int>(10, 0);
    QTest::newRow("centre panel: stage takes the height")
        << "cv" << QMargins(5, 5, 5, 8) << -1 << QList<int> {1, 0, 0};
    QTest::newRow("transport row") << "tr" << QMargins() << 12 << QList<int>();
    QTest::newRow("scrub row: slider takes the width")
        << "scrubrow" << QMargins(8, 4, 8, 4) << -1 << QList<int> {1};
}

void TestMainWindow::layout_boxes()
{
    QFETCH(QString, which);
    QFETCH(QMargins, margins);
    QFETCH(int, spacing);
    QFETCH(QList<int>, stretches);

    Main w;
    QLayout *cv = centre_panel(w)->layout();
    QLayout *lay = nullptr;
    if (which == QLatin1String("outer"))
        lay = outer_layout(w);
    else if (which == QLatin1String("top"))
        lay = outer_layout(w)->itemAt(0)->layout();
    else if (which == QLatin1String("body"))
        lay = body_layout(w);
    else if (which == QLatin1String("lv"))
        lay = left_panel(w)->layout();
    else if (which == QLatin1String("h"))
        lay = layout_holding(w, w.size);
    else if (which == QLatin1String("grid"))
        lay = layout_holding(w, swatches(w, false).value(0));
    else if (which == QLatin1String("cv"))
        lay = cv;
    else if (which == QLatin1String("tr"))
        lay = layout_holding(w, w.playbtn);
    else if (which == QLatin1String("scrubrow"))
        lay = layout_holding(w, w.scrub);
    // Catches a name that matched none of the branches as well as a layout that wasn't found.
    QVERIFY(lay);

    QCOMPARE(lay->contentsMargins(), margins);
    if (spacing >= 0)
        QCOMPARE(lay->spacing(), spacing);
    // Stretch factors are read through QBoxLayout, so the cast also requires the swatch row,
    // called "grid" here, to be a box layout.
    auto *box = qobject_cast<QBoxLayout *>(lay);
    QVERIFY(box);
    // Compares just the listed leading items: {0, 1} checks items 0 and 1, and further items would
    // pass unnoticed.
    for (int i = 0; i < stretches.size(); ++i)
        QCOMPARE(box->stretch(i), stretches.at(i));
}

void TestMainWindow::fixed_facts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<int>("cursor"); // -1: no cursor of its own
    QTest::addColumn<QString>("sheet");

    // Qt's default maximum, meaning no upper limit. Together with a minimum of 0 it says that no
    // size was set on the widget.
    const int any = QWIDGETSIZE_MAX;
    // Sheets are compared as plain text, so even a changed space or a reordered property in the
    // window's code fails the row.
    const QString swatchYellow =
        QStringLiteral("QPushButton{background:#ffd43b;border:2px solid #59636a;border-radius:12px}"
                       "QPushButton:hover{border-color:#ef2b33}");
    const QString swatchSlate =
        QStringLiteral("QPushButton{background:#252d33;border:2px solid #59636a;border-radius:12px}"
                       "QPushButton:hover{border-color:#ef2b33}");
    const QString section = QStringLiteral("font-size:17px;font-weight:800");
    const int hand = Qt::PointingHandCursor;

    // The width has the same minimum and maximum, which fixes it at 315, while the height stays
    // free.
    QTest::newRow("left panel stays 315 wide")
        << "left panel" << QSize(315, 0) << QSize(315, any) << "panel"
        << "" << -1 << "";
    QTest::newRow("centre panel has no fixed size")
        << "centre panel" << QSize(0, 0) << QSize(any, any) << "panel"
        << "" << -1 << "";
    QTest::newRow("script list at most 205 high")
        << "script list" << QSize(0, 0) << QSize(any, 205) << ""
        << "" << -1 << "";
    QTest::newRow("back jump: small round button")
        << "centre:\u25C0\u25C0" << QSize(50, 50) << QSize(50, 50) << "transport"
        << "Back 10 seconds" << hand << "";
    QTest::newRow("play: large round button")
        << "centre:\u25B6" << QSize(60, 60) << QSize(60, 60) << "transportPlay"
        << "Play / Pause" << hand << "";
    QTest::newRow("stop: small round button")
        << "centre:\u25A0" << QSize(50, 50) << QSize(50, 50) << "transport"
        << "Stop and return to start" << hand << "";
    QTest::newRow("forward jump: small round button")
        << "centre:\u25B6\u25B6" << QSize(50, 50) << QSize(50, 50) << "transport"
        << "Forward 10 seconds" << hand << "";
    QTest::newRow("fullscreen: pointing hand only")
        << "centre:\u26F6  Fullscreen" << QSize(0, 0) << QSize(any, any) << ""
        << "" << hand << "";
    QTest::newRow("top bar open: default cursor")
        << "top:\U0001F4C2  Open Script" << QSize(0, 0) << QSize(any, any) << ""
        << "" << -1 << "";
    QTest::newRow("top bar new: default cursor")
        << "top:\uFF0B  New Script" << QSize(0, 0) << QSize(any, any) << ""
        << "" << -1 << "";
    QTest::newRow("top bar save: default cursor")
        << "top:\U0001F4BE  Save" << QSize(0, 0) << QSize(any, any) << ""
        << "" << -1 << "";
    QTest::newRow("top bar settings: default cursor")
        << "top:\u2699" << QSize(0, 0) << QSize(any, any) << ""
        << "" << -1 << "";
    QTest::newRow("left panel open: default cursor")
        << "left:\U0001F4C2  Open Script" << QSize(0, 0) << QSize(any, any) << ""
        << "" << -1 << "";
    QTest::newRow("add text: default cursor")
        << "left:\uFF0B  Add Text" << QSize(0, 0) << QSize(any, any) << ""
        << "" << -1 << "";
    QTest::newRow("custom text colour: default cursor")
        << "left:\uFF0B  Custom Text Color\u2026" << QSize(0, 0) << QSize(any, any) << ""
        << "" << -1 << "";
    QTest::newRow("custom background: default cursor")
        << "left:\uFF0B  Custom Background\u2026" << QSize(0, 0) << QSize(any, any) << ""
        << "" << -1 << "";
    QTest::newRow("yellow text swatch: 24 square with its own sheet")
        << "text swatch 2" << QSize(24, 24) << QSize(24, 24) << ""
        << "" << -1 << swatchYellow;
    QTest::newRow("last background swatch: 24 square with its own sheet")
        << "background swatch 9" << QSize(24, 24) << QSize(24, 24) << ""
        << "" << -1 << swatchSlate;
    QTest::newRow("SCRIPTS heading") << "label:SCRIPTS" << QSize(0, 0) << QSize(any, any) << ""
                                     << "" << -1 << section;
    QTest::newRow("DISPLAY heading") << "label:DISPLAY" << QSize(0, 0) << QSize(any, any) << ""
                                     << "" << -1 << section;
    QTest::newRow("colour row title: no sheet of its own")
        << "label:TEXT COLOR" << QSize(0, 0) << QSize(any, any) << ""
        << "" << -1 << "";
    QTest::newRow("separator line") << "separator" << QSize(0, 0) << QSize(any, any) << ""
                                    << "" << -1 << "color:#2d363d";
    QTest::newRow("scrub slider at least 24 high")
        << "scrub" << QSize(0, 24) << QSize(any, any) << ""
        << "" << -1 << "";
    QTest::newRow("value label 28 wide") << "size value" << QSize(28, 0) << QSize(28, any) << ""
                                         << "" << -1 << "";
}

void TestMainWindow::fixed_facts()
{
    QFETCH(QString, key);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    QFETCH(QString, objectName);
    QFETCH(QString, toolTip);
    QFETCH(int, cursor);
    QFETCH(QString, sheet);

    Main w;
    QWidget *wd = locate(w, key);
    QVERIFY2(wd, qPrintable(key));
    // These are the limits set on the widget itself. The space its layout asks for doesn't show up
    // here, so 0 by 0 is expected where none was set.
    QCOMPARE(wd->minimumSize(), minimum);
    QCOMPARE(wd->maximumSize(), maximum);
    QCOMPARE(wd->objectName(), objectName);
    QCOMPARE(wd->toolTip(), toolTip);
    // cursor() also returns a shape for a widget that merely inherits one, so the attribute is
    // what tells whether the widget has its own.
    QCOMPARE(wd->testAttribute(Qt::WA_SetCursor), cursor >= 0);
    if (cursor >= 0)
        QCOMPARE(int(wd->cursor().shape()), cursor);
    QCOMPARE(wd->styleSheet(), sheet);
}

void TestMainWindow::extra_space_goes_to_the_stage()
{
    Main w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget *left = left_panel(w);
    QWidget *centre = centre_panel(w);
    // Tests below index this list: 0 left panel, 1 centre panel, 2 stage, 3 script list, 4 play
    // button, 5 scrub slider. Positions are relative to the parent widget.
    const auto snapshot = [&] {
        return QList<QRect> {left->geometry(), centre->geometry(), w.stage->geometry(),
            w.list->geometry(), w.playbtn->geometry(), w.scrub->geometry()};
    };
    // Waits until the central widget fills the window, so that the first snapshot isn't taken from
    // a layout that is still settling.
    QTRY_COMPARE(w.centralWidget()->QWidget::size(), w.QWidget::size());
    const QList<QRect> before = snapshot();

    // The width is even, so the play button's expected shift is exactly half of it, 150.
    const QSize grow(300, 160);
    w.resize(w.QWidget::size() + grow);
    QTRY_COMPARE(w.centralWidget()->QWidget::size(), w.QWidget::size());
    const QList<QRect> after = snapshot();

    QCOMPARE(after[0].width(), 315);
    QCOMPARE(before[0].width(), 315);
    // The left panel is fixed, so the whole 300 must go to the centre panel and from there to the
    // stage.
    QCOMPARE(after[1].width() - before[1].width(), grow.width());
    QCOMPARE(after[2].width() - before[2].width(), grow.width());
    QCOMPARE(after[2].height() - before[2].height(), grow.height());
    QVERIFY(before[3].height() <= 205);
    QVERIFY(after[3].height() <= 205);
    QCOMPARE(after[4].size(), QSize(60, 60));
    // The scrub slider may grow wider but not taller, which leaves the full 160 of extra height to
    // the stage.
    QCOMPARE(after[5].height(), before[5].height());
    // The transport group stays centred under the stage.
    QCOMPARE(after[4].center().x() - before[4].center().x(), grow.width() / 2);
    w.close();
}

void TestMainWindow::value_label_leads_update_display_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("laysOut"); // update_display runs for this slider

    // The new value has to differ from the starting one: a slider emits no valueChanged when it is
    // set to the value it already has.
    QTest::newRow("text size 46 to 47") << "size" << 47 << true;
    QTest::newRow("line spacing 14 to 40") << "spacing" << 40 << true;
    QTest::newRow("scroll speed changes only its label") << "speed" << 51 << false;
}

void TestMainWindow::value_label_leads_update_display()
{
    QFETCH(QString, field);
    QFETCH(int, value);
    QFETCH(bool, laysOut);

    ProbeMain w;
    QSlider *s = field == QLatin1String("speed") ? w.speed
        : field == QLatin1String("size")         ? w.size
                                                 : w.spacing;
    QLabel *n = value_label(w, s);
    QVERIFY(n);
    // Set once the window is complete, so the list holds nothing from its construction.
    w.watched = n;
    QString seenByLaterSlot;
    // Slots run in the order they were connected. This one comes after the window's own, so it
    // sees the label as they left it.
    connect(s, &QSlider::valueChanged, n, [&] { seenByLaterSlot = n->text(); });

    s->setValue(value);

    const QString shown = QString::number(value);
    QCOMPARE(n->text(), shown);
    QCOMPARE(seenByLaterSlot, shown);
    // update_display calls sync_scrub as its own step: by then the label already shows the value.
    QCOMPARE(w.label_at_sync, laysOut ? QStringList {shown} : QStringList());
    const PromptView *p = w.stage->prompt;
    // Holds for the speed row too: there both sliders and both prompt fields keep 46 and 14.
    QCOMPARE(p->font_size, w.size->value());
    QCOMPARE(p->line_spacing, w.spacing->value());
    QCOMPARE(p->offset, 0.0);
    QCOMPARE(w.scrub->value(), 0);
}

void TestMainWindow::swatch_sets_its_colour_data()
{
    QTest::addColumn<bool>("bg");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("colour");

    for (bool bg : {false, true}) {
        // Two rows of ten colours make twenty cases, each naming its row, index and colour in the
        // test log.
        for (int i = 0; i < kPalette.size(); ++i) {
            QTest::addRow("%s swatch %d sets %s", bg ? "background" : "text colour", i,
                qPrintable(kPalette.at(i)))
                << bg << i << kPalette.at(i);
        }
    }
}

void TestMainWindow::swatch_sets_its_colour()
{
    QFETCH(bool, bg);
    QFETCH(int, index);
    QFETCH(QString, colour);

    Main w;
    const QList<QPushButton *> row = swatches(w, bg);
    // Stops the test before row.at(index), which needs a valid index.
    QCOMPARE(row.size(), 10);
    PromptView *p = w.stage->prompt;
    // Both colours start neutral because the palette contains white and black, the prompt's own
    // starting colours. Without this, the white text swatch could do nothing and still pass, and a
    // write to the wrong field might go unseen.
    p->fg = kNeutral;
    p->bg = kNeutral;

    QTest::mouseClick(row.at(index), Qt::LeftButton);

    QCOMPARE(bg ? p->bg : p->fg, QColor(colour));
    QCOMPARE(bg ? p->fg : p->bg, kNeutral);
}

void TestMainWindow::custom_colour_buttons_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("bg");
    QTest::addColumn<QString>("title");

    QTest::newRow("custom text colour")
        << "\uFF0B  Custom Text Color\u2026" << false << "Choose Text Color";
    QTest::newRow("custom background")
        << "\uFF0B  Custom Background\u2026" << true << "Choose Background Color";
}

void TestMainWindow::custom_colour_buttons()
{
    QFETCH(QString, caption);
    QFETCH(bool, bg);
    QFETCH(QString, title);

    Main w;
    QPushButton *b = button_in(left_panel(w), caption);
    QVERIFY(b);
    PromptView *p = w.stage->prompt;
    p->fg = kNeutral;
    p->bg = kNeutral;
    // Neither the neutral colour nor in the palette, so it can reach the prompt just through the
    // dialog.
    const QColor picked(QStringLiteral("#345678"));
    QString seenTitle;
    answer_next_modal(&w, &seenTitle, [picked](QWidget *m) {
        if (auto *d = qobject_cast<QColorDialog *>(m)) {
            // accept() takes the dialog's current colour as the result, so the colour is set
            // first.
            d->setCurrentColor(picked);
            d->accept();
        } else {
            // A dialog of another type is still closed, so the click returns and the comparisons
            // below report the failure instead of the test hanging.
            reject(m);
        }
    });

    b->click();

    QCOMPARE(seenTitle, title);
    QCOMPARE(bg ? p->bg : p->fg, picked);
    QCOMPARE(bg ? p->fg : p->bg, kNeutral);
}

void TestMainWindow::guide_lines_box()
{
    Main w;
    PromptView *p = w.stage->prompt;

    // The box starts checked, so this is a real change. Calling setChecked(true) first would emit
    // no signal and prove nothing.
    w.guides->setChecked(false);
    QVERIFY(!p->guides);
    w.guides->setChecked(true);
    QVERIFY(p->guides);
    // Nothing beyond the view's own flag changes.
    QCOMPARE(p->offset, 0.0);
    QCOMPARE(p->font_size, 46);
}

void TestMainWindow::script_buttons_open_their_dialogs_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");

    QTest::newRow("top bar open") << "top:\U0001F4C2  Open Script"
                                  << "Open Script";
    // Same caption as the row above; the key's prefix decides which of the two buttons is clicked.
    QTest::newRow("left panel open, the same operation") << "left:\U0001F4C2  Open Script"
                                                         << "Open Script";
    QTest::newRow("new script") << "top:\uFF0B  New Script"
                                << "New Script";
    QTest::newRow("add text") << "left:\uFF0B  Add Text"
                              << "Add Text";
    QTest::newRow("save") << "top:\U0001F4BE  Save"
                          << "Save Script";
    QTest::newRow("settings") << "top:\u2699"
                              << "Teleprompter Settings";
}

void TestMainWindow::script_buttons_open_their_dialogs()
{
    QFETCH(QString, key);
    QFETCH(QString, title);

    Main w;
    auto *b = qobject_cast<QPushButton *>(locate(w, key));
    QVERIFY(b);
    QString seenTitle;
    // The dialog is cancelled, so the checks after the click also show that giving up adds no
    // script to either list.
    answer_next_modal(&w, &seenTitle, reject);

    b->click();

    QCOMPARE(seenTitle, title);
    QVERIFY(w.files.isEmpty());
    QCOMPARE(w.list->count(), 0);
}

void TestMainWindow::list_click_loads_the_row()
{
    Main w;
    // Filled by hand in matching order: list row 1 belongs to files[1]. The second member of the
    // pair is the text expected in the prompt after a click.
    w.files = {{QStringLiteral("/scripts/a.txt"), QStringLiteral("Alpha")},
        {QStringLiteral("/scripts/b.txt"), QStringLiteral("Beta")}};
    w.list->addItems({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    // The window has to be on screen before the clicks, since they rely on the list's laid-out row
    // positions.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    PromptView *p = w.stage->prompt;
    QWidget *viewport = w.list->viewport();
    // An item view receives mouse events on its viewport, and visualItemRect uses viewport
    // coordinates, so both refer to the same point.
    const auto click_row = [&](int row) {
        QTest::mouseClick(
            viewport, Qt::LeftButton, {}, w.list->visualItemRect(w.list->item(row)).center());
    };

    click_row(1);
    QCOMPARE(p->text, QStringLiteral("Beta"));

    // Moving the current row by other means loads nothing.
    w.list->setCurrentRow(0);
    QCOMPARE(p->text, QStringLiteral("Beta"));

    // A click on the row that is already current loads it again.
    p->set_text(QStringLiteral("edited"));
    // Makes row 1 current without loading it, so the click that follows doesn't change the current
    // row. Code that reacted to row changes alone would leave "edited" in the prompt.
    w.list->setCurrentRow(1);
    click_row(1);
    QCOMPARE(p->text, QStringLiteral("Beta"));
    w.close();
}

void TestMainWindow::fullscreen_button()
{
    Main w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // The first click fills `full` with a visible window and the second clears it again. click()
    // works even if another window covers the button.
    w.fullbtn->click();
    QVERIFY(w.full);
    QVERIFY(w.full->isVisible());

    w.fullbtn->click();
    QVERIFY(!w.full);
    QCOMPARE(w.fullbtn->text(), QStringLiteral("\u26F6  Fullscreen"));
    w.close();
}

// The class uses Q_OBJECT inside a .cpp file, so its generated moc file is included below, after
// the class definition it depends on.
TELEPROMPTER_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
