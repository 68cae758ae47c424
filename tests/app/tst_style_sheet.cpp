/*
 * Checks the window's style sheet in two ways: as text, rule by rule, and as pixels in a picture
 * of the window. The text tests split the sheet into selector and body pairs and compare them with
 * a table in sheet order. The pixel tests grab the window, turn a named place into a point and
 * compare the colour there. Each test run builds its own Main, after the asset root has been
 * pointed at an empty folder, so no picture can hide a colour.
 */
#include "app/main_window.h"
#include "display/paths.h"

#include "support/main_window_fixture.h"
#include "test_main.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>

namespace {

// One rule as written: the selector without leading white space and the text between the braces.
// White space before the opening brace would stay in the selector, so the sheet must have none
// there to match the table.
struct Rule
{
    QString selector;
    QString body;
};

// Splits a sheet into its rules; `rest` gets whatever is neither a rule nor white space.
QList<Rule> parse_rules(const QString &sheet, QString *rest)
{
    static const QRegularExpression rule(QStringLiteral("\\s*([^{}\\s][^{}]*)\\{([^{}]*)\\}"));
    QList<Rule> rules;
    qsizetype at = 0;
    while (at < sheet.size()) {
        // Anchoring makes a match start exactly at the current position instead of searching
        // ahead. In "A{x:1}} B{y:2}" the first match ends at 6, the stray brace there stops the
        // loop, and "} B{y:2}" is left over for the caller to see.
        const QRegularExpressionMatch m = rule.match(sheet, at, QRegularExpression::NormalMatch,
            QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            break;
        rules << Rule {m.captured(1), m.captured(2)};
        at = m.capturedEnd();
    }
    *rest = sheet.mid(at).trimmed();
    return rules;
}

// Searches all descendants, not just direct children, and returns the first whose text is exactly
// equal, or null when there is none.
template <typename T> T *child_with_text(QWidget *parent, const QString &text)
{
    for (T *c : parent->findChildren<T *>()) {
        if (c->text() == text)
            return c;
    }
    return nullptr;
}

// Asks the box's own style, so the size the sheet gives the indicator counts. The result is in the
// box's coordinates and still has to be mapped to the window.
QRect indicator_rect(QCheckBox *box)
{
    QStyleOptionButton opt;
    opt.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box);
}

// A point of the window, named by where it lies, at which one rule of the sheet shows.
QPoint spot(Main &w, const QString &where)
{
    // Every point is returned in window coordinates, the ones the grabbed picture uses; mapTo()
    // needs the widget to be a descendant of the window.
    const auto at = [&w](QWidget *wd, QPoint p) { return wd->mapTo(&w, p); };
    QWidget *left = left_panel(w);
    if (where == QLatin1String("window margin"))
        return at(w.centralWidget(), QPoint(3, w.centralWidget()->height() - 3));
    if (where == QLatin1String("empty foot of the left panel"))
        return at(left, QPoint(left->width() / 2, left->height() - 12));
    if (where == QLatin1String("beside the SCRIPTS heading")) {
        QLabel *hdr = child_with_text<QLabel>(left, QStringLiteral("SCRIPTS"));
        return at(hdr, QPoint(hdr->width() - 3, hdr->height() / 2));
    }
    if (where == QLatin1String("inside the settings button")) {
        QPushButton *b = child_with_text<QPushButton>(w.centralWidget(), QStringLiteral("\u2699"));
        // Four pixels in is past the 1px border but still within the 12px side padding, so the
        // point meets the button face and not the glyph.
        return at(b, QPoint(4, b->height() / 2));
    }
    if (where == QLatin1String("inside the empty script list"))
        return at(w.list, w.list->rect().center());
    // This point and the next lie 8px from the ends. The handle is 16px wide, so at either end of
    // its travel it would cover one of them; the slider's starting value must keep it clear of
    // both.
    if (where == QLatin1String("speed track left of the handle"))
        return at(w.speed, QPoint(8, w.speed->height() / 2));
    if (where == QLatin1String("speed track right of the handle"))
        return at(w.speed, QPoint(w.speed->width() - 8, w.speed->height() / 2));
    // The indicator rules set a plain background and no image, so the centre has the fill colour.
    // This relies on the box being ticked in a new window, and the next one on being unticked.
    if (where == QLatin1String("ticked guide-lines box"))
        return at(w.guides, indicator_rect(w.guides).center());
    if (where == QLatin1String("unticked countdown box"))
        return at(w.count, indicator_rect(w.count).center());
    // The corner arc has radius 29 around (29, 29). The point (2, 2) is about 38 away from that
    // centre, so it is inside the widget's rectangle but outside the circle.
    if (where == QLatin1String("corner outside the round play button"))
        return at(w.playbtn, QPoint(2, 2));
    if (where == QLatin1String("yellow swatch, own sheet")) {
        const QList<QPushButton *> swatches = left->findChildren<QPushButton *>();
        for (QPushButton *b : swatches) {
            if (b->styleSheet().contains(QLatin1String("#ffd43b")))
                return at(b, b->rect().center());
        }
    }
    // An unknown name or a swatch that was not found ends here. The point lies outside any
    // picture, so the caller's bounds check fails with the name of the place.
    return QPoint(-1, -1);
}

} // namespace

class TestStyleSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void rules_data();
    void rules();
    void set_on_the_window_only();
    void applies_without_warnings();
    void rules_show_data();
    void rules_show();

private:
    // Must live as long as the test object, because the asset root refers to it during every test;
    // the folder is removed on destruction.
    QTemporaryDir m_root; // no pictures at all: the sheet alone decides the looks
};

void TestStyleSheet::initTestCase()
{
    QVERIFY(m_root.isValid());
    set_asset_root(m_root.path());
}

void TestStyleSheet::rules_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QStringList>("declarations");

    // The index is the rule's position in the sheet. Order is tested because, between selectors of
    // equal weight, the later rule wins.
    QTest::newRow("base: dark window, light text, Segoe UI")
        << 0 << "QMainWindow,QWidget"
        << QStringList {
               "background:#0b0f12", "color:#f4f5f6", "font-family:\"Segoe UI\"", "font-size:13px"};
    QTest::newRow("panels: rounded cards")
        << 1 << "QFrame#panel"
        << QStringList {"background:#151b20", "border:1px solid #303940", "border-radius:8px"};
    QTest::newRow("buttons: dark and rounded")
        << 2 << "QPushButton"
        << QStringList {"background:#1d242a", "border:1px solid #3b464e", "border-radius:7px",
               "padding:8px 12px"};
    // Only the colour changes; width and line style still come from the plain button rule.
    QTest::newRow("buttons: accent border on hover")
        << 3 << "QPushButton:hover" << QStringList {"border-color:#ef2b33"};
    QTest::newRow("transport: grey gradient circle")
        << 4 << "QPushButton#transport"
        << QStringList {"background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #30383e,stop:0.48 "
                        "#20272c,stop:1 #151a1e)",
               "border:1px solid #4a555d", "border-radius:24px", "padding:0", "color:#f4f6f7",
               "font-family:\"Segoe UI Symbol\"", "font-size:22px", "font-weight:700"};
    QTest::newRow("transport: lighter on hover")
        << 5 << "QPushButton#transport:hover"
        << QStringList {"background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #3b454c,stop:1 "
                        "#1c2328)",
               "border:1px solid #7b878f"};
    // A held button is usually hovered as well, and both selectors weigh the same, so this rule
    // has to follow the hover rule to take effect.
    QTest::newRow("transport: dark and lowered when held")
        << 6 << "QPushButton#transport:pressed"
        << QStringList {"background:#111518", "border:1px solid #343d43", "padding-top:2px"};
    QTest::newRow("play: red radial circle")
        << 7 << "QPushButton#transportPlay"
        << QStringList {"background:qradialgradient(cx:.5,cy:.35,radius:.8,stop:0 #ed4a50,stop:.55 "
                        "#c3262d,stop:1 #86151b)",
               "border:1px solid #ff5b61", "border-radius:29px", "padding:0", "color:white",
               "font-family:\"Segoe UI Symbol\"", "font-size:25px", "font-weight:800"};
    QTest::newRow("play: brighter on hover")
        << 8 << "QPushButton#transportPlay:hover"
        << QStringList {"background:qradialgradient(cx:.5,cy:.35,radius:.8,stop:0 #ff646a,stop:.55 "
                        "#d92d34,stop:1 #94171d)",
               "border:2px solid #ff7a7f"};
    // Sets no border, so a button held under the mouse keeps the 2px border of the hover rule.
    QTest::newRow("play: dark red and lowered when held")
        << 9 << "QPushButton#transportPlay:pressed"
        << QStringList {"background:#9d1a20", "padding-top:2px"};
    QTest::newRow("script list: dark inset")
        << 10 << "QListWidget"
        << QStringList {
               "background:#11171b", "border:1px solid #303940", "border-radius:5px", "outline:0"};
    QTest::newRow("script list rows: padded")
        << 11 << "QListWidget::item" << QStringList {"padding:8px"};
    QTest::newRow("script list: red selected row")
        << 12 << "QListWidget::item:selected" << QStringList {"background:#bd2027"};
    // Has to come after rule 0, whose QWidget selector weighs the same and would otherwise paint
    // these widgets #0b0f12 on top of the lighter panels.
    QTest::newRow("labels, boxes and sliders: see-through")
        << 13 << "QLabel,QCheckBox,QSlider" << QStringList {"background:transparent"};
    QTest::newRow("slider track") << 14 << "QSlider::groove:horizontal"
                                  << QStringList {
                                         "height:5px", "background:#344049", "border-radius:2px"};
    QTest::newRow("slider track filled red up to the handle")
        << 15 << "QSlider::sub-page:horizontal"
        << QStringList {"background:#ef2b33", "border-radius:2px"};
    // The negative margin lets the handle stand out from the 5px track: 5 + 6 + 6 gives 17px of
    // room for its 16px height.
    QTest::newRow("slider handle: red circle")
        << 16 << "QSlider::handle:horizontal"
        << QStringList {"background:#ff4b52", "width:16px", "height:16px", "margin:-6px 0",
               "border-radius:8px"};
    QTest::newRow("tick box size")
        << 17 << "QCheckBox::indicator" << QStringList {"width:17px", "height:17px"};
    QTest::newRow("tick box: red when ticked")
        << 18 << "QCheckBox::indicator:checked"
        << QStringList {"background:#ef2b33", "border:1px solid #ef2b33"};
    QTest::newRow("tick box: dark when not ticked")
        << 19 << "QCheckBox::indicator:unchecked"
        << QStringList {"background:#11171b", "border:1px solid #56616a"};
}

void TestStyleSheet::rules()
{
    QFETCH(int, index);
    QFETCH(QString, selector);
    QFETCH(QStringList, declarations);

    Main w;
    QString rest;
    const QList<Rule> parsed = parse_rules(w.styleSheet(), &rest);
    QCOMPARE(rest, QString());
    // Checked before indexing, since at() must not be given a position past the end; a failed
    // comparison leaves the test.
    QCOMPARE(parsed.size(), 20);
    QCOMPARE(parsed.at(index).selector, selector);
    // The comparison is exact, spaces included. A semicolon after the last declaration would add
    // an empty entry and fail.
    QCOMPARE(parsed.at(index).body.split(QLatin1Char(';')), declarations);
}

void TestStyleSheet::set_on_the_window_only()
{
    Main w;
    QVERIFY(!w.styleSheet().isEmpty());
    QCOMPARE(qApp->styleSheet(), QString());
    // Only the swatches, the two headings and the separator carry a sheet of their own.
    int own = 0;
    // The window itself is not counted, as findChildren() returns descendants only.
    for (QWidget *c : w.findChildren<QWidget *>())
        own += c->styleSheet().isEmpty() ? 0 : 1;
    QCOMPARE(own, 20 + 2 + 1);
}

void TestStyleSheet::applies_without_warnings()
{
    // Set before the window is built, so that warnings during construction fail the test too.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    Main w;
    // Rendering polishes every widget, which is when Qt parses the sheets and warns.
    const QImage img = w.grab().toImage();
    // The picture is measured in device pixels, so this also needs a scale factor of 1; at 2 the
    // same window would give 3072 x 1800.
    QCOMPARE(img.size(), QSize(1536, 900));
}

// The place names must match those in spot() letter for letter.
void TestStyleSheet::rules_show_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("base background around the panels") << "window margin" << QColor("#0b0f12");
    QTest::newRow("panel card") << "empty foot of the left panel" << QColor("#151b20");
    QTest::newRow("a label lets the panel show through")
        << "beside the SCRIPTS heading" << QColor("#151b20");
    QTest::newRow("button face") << "inside the settings button" << QColor("#1d242a");
    QTest::newRow("script list") << "inside the empty script list" << QColor("#11171b");
    QTest::newRow("slider filled red") << "speed track left of the handle" << QColor("#ef2b33");
    QTest::newRow("slider track beyond the handle")
        << "speed track right of the handle" << QColor("#344049");
    QTest::newRow("ticked box is red") << "ticked guide-lines box" << QColor("#ef2b33");
    QTest::newRow("unticked box is dark") << "unticked countdown box" << QColor("#11171b");
    QTest::newRow("play button is round")
        << "corner outside the round play button" << QColor("#151b20");
    // In Qt a widget's own sheet beats one inherited from an ancestor, whatever the selectors
    // weigh.
    QTest::newRow("a swatch's own sheet wins over the button rule")
        << "yellow swatch, own sheet" << QColor("#ffd43b");
}

void TestStyleSheet::rules_show()
{
    QFETCH(QString, where);
    QFETCH(QColor, expected);

    Main w;
    // Grabbed before the point is looked up: this polishes and lays out the window, which is never
    // shown, so the positions read afterwards are those that were painted.
    const QImage img = w.grab().toImage();
    const QPoint p = spot(w, where);
    QVERIFY2(img.rect().contains(p), qPrintable(where));
    // Comparing names reduces both colours to #rrggbb, which ignores alpha and makes a failure
    // readable.
    QCOMPARE(img.pixelColor(p).name(), expected.name());
}

TELEPROMPTER_TEST_MAIN(TestStyleSheet)
#include "tst_style_sheet.moc"
