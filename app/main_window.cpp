/*
 * Builds the control window and wires its widgets to the handlers of Main. The constructor makes
 * the playback timer, lets build() create the top row, the settings panel and the stage with its
 * transport, then adds the shortcuts and one style sheet for the whole window. build() fills the
 * widget pointers that the other methods use without a null test in most places, so it has to
 * finish before events are handled. Widgets are created without a parent and get one when their
 * layout is installed. Handlers connected before the stage exists reach it through `this` when
 * they run, not when they are connected.
 */
#include "app/main_window.h"

#include "app/palette.h"
#include "display/owners.h"
#include "display/paths.h"
#include "display/prompt_view.h"
#include "display/teleprompter_stage.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {
constexpr int kPlaybackTickMs = 16;
constexpr int kLogoWidth = 260;
constexpr int kLeftPanelWidth = 315;
constexpr int kScriptListMaxHeight = 205;
constexpr int kSliderMinHeight = 24;
// Fixed, so that a slider keeps its length when its value goes from two digits to three.
constexpr int kValueLabelWidth = 28;
constexpr int kSwatchSize = 24;
// Tied to the radii in the sheets: 60 goes with 29 and 50 with 24, just under half, and the
// swatch's 24 with 12. Change a size and its radius together to keep the buttons round.
constexpr int kPlayButtonSize = 60;
constexpr int kTransportButtonSize = 50;
// Pixels of offset for one press of "◀◀" or "▶▶".
constexpr double kJumpDistance = 180.0;

const QString kSectionLabelSheet = QStringLiteral("font-size:17px;font-weight:800");
const QString kSeparatorSheet = QStringLiteral("color:#2d363d");

// Only joins the path and does not check that the file exists, so callers must cope with a picture
// that fails to load.
QString asset(const QString &name)
{
    return QDir(ASSETS).filePath(name);
}

QLabel *section_label(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(kSectionLabelSheet);
    return label;
}
} // namespace

Main::Main()
    : QMainWindow(nullptr)
{
    setWindowTitle(QStringLiteral("Tavrin Labs Teleprompter"));
    setWindowIcon(QIcon(asset(QStringLiteral("app_icon.png"))));
    resize(1536, 900);
    // files, playing, full, ct and countdown start empty, false and 0 from their declarations.
    timer = new QTimer(this);
    // Sets the interval only; begin_play() starts the ticks, and toggle_play() and stop() end
    // them.
    timer->setInterval(kPlaybackTickMs);
    connect(timer, &QTimer::timeout, this, &Main::advance);
    build();
    // The shortcuts and the sheet need the whole tree to exist.
    shortcuts();
    apply_style();
}

void Main::apply_style()
{
    // Order matters where two rules are equally specific, since the later one wins. A pressed
    // button is usually hovered as well, so each :pressed rule follows its :hover rule. Each arg()
    // call fills all the %1 marks of its own rule, as in the checked indicator, where the accent
    // colour is used twice.
    const QStringList rules = {
        QStringLiteral("QMainWindow,QWidget{background:#0b0f12;color:%1;"
                       "font-family:\"Segoe UI\";font-size:13px}")
            .arg(TEXT),
        QStringLiteral("QFrame#panel{background:%1;border:1px solid #303940;border-radius:8px}")
            .arg(PANEL),
        QStringLiteral("QPushButton{background:%1;border:1px solid #3b464e;border-radius:7px;"
                       "padding:8px 12px}")
            .arg(PANEL2),
        QStringLiteral("QPushButton:hover{border-color:%1}").arg(ACCENT),
        QStringLiteral("QPushButton#transport{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
                       "stop:0 #30383e,stop:0.48 #20272c,stop:1 #151a1e);"
                       "border:1px solid #4a555d;border-radius:24px;padding:0;color:#f4f6f7;"
                       "font-family:\"Segoe UI Symbol\";font-size:22px;font-weight:700}"),
        QStringLiteral("QPushButton#transport:hover{background:qlineargradient(x1:0,y1:0,x2:0,"
                       "y2:1,stop:0 #3b454c,stop:1 #1c2328);border:1px solid #7b878f}"),
        QStringLiteral("QPushButton#transport:pressed{background:#111518;"
                       "border:1px solid #343d43;padding-top:2px}"),
        QStringLiteral("QPushButton#transportPlay{background:qradialgradient(cx:.5,cy:.35,"
                       "radius:.8,stop:0 #ed4a50,stop:.55 #c3262d,stop:1 #86151b);"
                       "border:1px solid #ff5b61;border-radius:29px;padding:0;color:white;"
                       "font-family:\"Segoe UI Symbol\";font-size:25px;font-weight:800}"),
        QStringLiteral("QPushButton#transportPlay:hover{background:qradialgradient(cx:.5,cy:.35,"
                       "radius:.8,stop:0 #ff646a,stop:.55 #d92d34,stop:1 #94171d);"
                       "border:2px solid #ff7a7f}"),
        QStringLiteral("QPushButton#transportPlay:pressed{background:#9d1a20;padding-top:2px}"),
        QStringLiteral("QListWidget{background:#11171b;border:1px solid #303940;"
                       "border-radius:5px;outline:0}"),
        QStringLiteral("QListWidget::item{padding:8px}"),
        QStringLiteral("QListWidget::item:selected{background:#bd2027}"),
        // After the base rule, so that the panels show through labels, boxes and sliders.
        QStringLiteral("QLabel,QCheckBox,QSlider{background:transparent}"),
        QStringLiteral("QSlider::groove:horizontal{height:5px;background:#344049;"
                       "border-radius:2px}"),
        QStringLiteral("QSlider::sub-page:horizontal{background:%1;border-radius:2px}").arg(ACCENT),
        QStringLiteral("QSlider::handle:horizontal{background:#ff4b52;width:16px;height:16px;"
                       "margin:-6px 0;border-radius:8px}"),
        QStringLiteral("QCheckBox::indicator{width:17px;height:17px}"),
        QStringLiteral("QCheckBox::indicator:checked{background:%1;border:1px solid %1}")
            .arg(ACCENT),
        QStringLiteral("QCheckBox::indicator:unchecked{background:#11171b;"
                       "border:1px solid #56616a}"),
    };
    // Set on the window, the sheet reaches all its child widgets, and also the dialogs that take
    // the window as their parent.
    setStyleSheet(rules.join(QLatin1Char('\n')));
}

QFrame *Main::panel()
{
    auto *frame = new QFrame;
    // The name is what the QFrame#panel rule matches. Labels and list widgets are QFrames too, so
    // a rule without the name would put a box around them as well.
    frame->setObjectName(QStringLiteral("panel"));
    return frame;
}

void Main::build()
{
    auto *root = new QWidget;
    setCentralWidget(root);
    auto *outer = new QVBoxLayout(root);
    outer->setContentsMargins(16, 12, 16, 14);
    outer->setSpacing(10);

    auto *top = new QHBoxLayout;
    auto *logo = new QLabel;
    // A missing picture leaves the label empty; scaling a null pixmap would only warn.
    const QPixmap logo_picture(asset(QStringLiteral("logo.png")));
    if (!logo_picture.isNull())
        logo->setPixmap(logo_picture.scaledToWidth(kLogoWidth, Qt::SmoothTransformation));
    top->addWidget(logo);
    top->addStretch();
    // The lambda captures locals by reference, which is fine because it is called only inside
    // build(). The connection keeps the member pointer, not the lambda.
    const auto top_button = [&](const QString &caption, void (Main::*target)()) {
        auto *b = new QPushButton(caption);
        connect(b, &QPushButton::clicked, this, target);
        top->addWidget(b);
    };
    top_button(QStringLiteral("\U0001F4C2  Open Script"), &Main::open_script);
    top_button(QStringLiteral("\uFF0B  New Script"), &Main::new_script);
    top_button(QStringLiteral("\U0001F4BE  Save"), &Main::save_script);
    top_button(QStringLiteral("\u2699"), &Main::settings);
    outer->addLayout(top);

    auto *body = new QHBoxLayout;
    body->setSpacing(14);
    // The stretch of 1 gives all spare height to the body, so the top row keeps its natural
    // height.
    outer->addLayout(body, 1);

    QFrame *left = panel();
    left->setFixedWidth(kLeftPanelWidth);
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(12, 10, 12, 12);
    lv->setSpacing(8);

    lv->addWidget(section_label(QStringLiteral("SCRIPTS")));
    list = new QListWidget;
    list->setMaximumHeight(kScriptListMaxHeight);
    // Reacts to clicks only. Selecting a row from code does not call load_item(), which is why
    // open_script() and edit_dialog() hand the text to the prompt themselves.
    connect(list, &QListWidget::itemClicked, this, &Main::load_item);
    lv->addWidget(list);

    auto *row = new QHBoxLayout;
    auto *bo = new QPushButton(QStringLiteral("\U0001F4C2  Open Script"));
    connect(bo, &QPushButton::clicked, this, &Main::open_script);
    auto *bp = new QPushButton(QStringLiteral("\uFF0B  Add Text"));
    connect(bp, &QPushButton::clicked, this, &Main::paste_text);
    row->addWidget(bo);
    row->addWidget(bp);
    lv->addLayout(row);

    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    // A sheet on the widget itself takes precedence over the text colour that the window's base
    // rule gives.
    line->setStyleSheet(kSeparatorSheet);
    lv->addWidget(line);

    lv->addWidget(section_label(QStringLiteral("DISPLAY")));
    // No handler is connected for the speed: advance() reads the slider at each tick, so a change
    // during playback counts from the next one. A value of 90 gives 90 / 45 = 2 pixels a tick.
    speed = slider_row(lv, QStringLiteral("Scroll Speed"), 1, 100, 50);
    size = slider_row(lv, QStringLiteral("Text Size"), 24, 88, 46);
    spacing = slider_row(lv, QStringLiteral("Line Spacing"), 0, 60, 14);
    // After slider_row, so that each value label is updated before the prompt is laid out anew.
    connect(size, &QSlider::valueChanged, this, &Main::update_display);
    // The starting values were set inside slider_row(), before these connections, so
    // update_display() does not run while `stage` is still null.
    connect(spacing, &QSlider::valueChanged, this, &Main::update_display);

    // Filled before the two colour rows that read it. Ten swatches of 24 with nine gaps of 3 take
    // 267 pixels, and the panel has 315 - 24 = 291 inside its margins; an eleventh swatch would
    // need 294.
    palette = {
        QStringLiteral("#ffffff"),
        QStringLiteral("#000000"),
        QStringLiteral("#ffd43b"),
        QStringLiteral("#2ecc71"),
        QStringLiteral("#8bd5ff"),
        QStringLiteral("#ff646b"),
        QStringLiteral("#a78bfa"),
        QStringLiteral("#ff9f43"),
        QStringLiteral("#777777"),
        QStringLiteral("#252d33"),
    };
    // Builds one title, swatch row and custom button. `bg` travels unchanged into set_color() and
    // choose_custom_color(), where it picks the background or the text colour.
    const auto colour_row = [&](const QString &title, const QString &custom_name, bool bg) {
        lv->addWidget(new QLabel(title));
        auto *grid = new QHBoxLayout;
        grid->setSpacing(3);
        for (const QString &c : std::as_const(palette))
            grid->addWidget(color_button(c, bg));
        lv->addLayout(grid);
        auto *custom = new QPushButton(
            QStringLiteral("\uFF0B  Custom ") + custom_name + QStringLiteral("\u2026"));
        // `bg` is captured by value because the handler outlives this call.
        connect(custom, &QPushButton::clicked, this, [this, bg] { choose_custom_color(bg); });
        lv->addWidget(custom);
    };
    colour_row(QStringLiteral("TEXT COLOR"), QStringLiteral("Text Color"), false);
    colour_row(QStringLiteral("BACKGROUND"), QStringLiteral("Background"), true);

    count = new QCheckBox(QStringLiteral("Countdown"));
    lv->addWidget(count);
    guides = new QCheckBox(QStringLiteral("Show Guide Lines"));
    // Ticked before the handler is connected, so construction writes nothing into the prompt.
    guides->setChecked(true);
    // `stage` is still null at this point; the handler looks it up at each toggle, after build()
    // has made it.
    connect(guides, &QCheckBox::toggled, this, [this](bool v) {
        stage->prompt->guides = v;
        stage->prompt->update();
    });
    lv->addWidget(guides);
    lv->addStretch();
    body->addWidget(left);

    QFrame *center = panel();
    auto *cv = new QVBoxLayout(center);
    cv->setContentsMargins(5, 5, 5, 8);
    // Needed by update_display(), the scrub handlers and the transport, all of which go through
    // stage->prompt.
    stage = new TeleprompterStage;
    cv->addWidget(stage, 1);

    auto *tr = new QHBoxLayout;
    tr->setSpacing(12);
    tr->addStretch();
    // `target` is generic so that both lambdas and member functions fit. `play` selects the size
    // and the object name, and with the name the style rule.
    const auto transport_button = [&](const QString &caption, const QString &tip, bool play,
                                      auto target) {
        auto *b = new QPushButton(caption);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, target);
        if (play) {
            b->setFixedSize(kPlayButtonSize, kPlayButtonSize);
            b->setObjectName(QStringLiteral("transportPlay"));
            // Kept because toggle_play(), begin_play() and stop() change this button's caption.
            playbtn = b;
        } else {
            b->setFixedSize(kTransportButtonSize, kTransportButtonSize);
            b->setObjectName(QStringLiteral("transport"));
        }
        tr->addWidget(b);
    };
    transport_button(QStringLiteral("\u25C0\u25C0"), QStringLiteral("Back 10 seconds"), false,
        [this] { stage->prompt->scroll(-kJumpDistance); });
    transport_button(
        QStringLiteral("\u25B6"), QStringLiteral("Play / Pause"), true, &Main::toggle_play);
    transport_button(
        QStringLiteral("\u25A0"), QStringLiteral("Stop and return to start"), false, &Main::stop);
    transport_button(QStringLiteral("\u25B6\u25B6"), QStringLiteral("Forward 10 seconds"), false,
        [this] { stage->prompt->scroll(kJumpDistance); });

    // fullscreen() replaces this caption while the other window is open, and exit_fullscreen()
    // puts it back.
    fullbtn = new QPushButton(kFullscreenCaption);
    fullbtn->setCursor(Qt::PointingHandCursor);
    connect(fullbtn, &QPushButton::clicked, this, &Main::fullscreen);
    tr->addSpacing(12);
    tr->addWidget(fullbtn);
    tr->addStretch();
    cv->addLayout(tr);

    auto *scrubrow = new QHBoxLayout;
    scrubrow->setContentsMargins(8, 4, 8, 4);
    scrub = new QSlider(Qt::Horizontal);
    scrub->setMinimumHeight(kSliderMinHeight);
    // The slider counts thousandths of max_offset(): with a maximum of 4000, a value of 250 stands
    // for offset 1000. scrub_changed() and sync_scrub() use the same 1000, so all three must
    // change together.
    scrub->setRange(0, 1000);
    scrub->setValue(0);
    // Between press and release, `scrubbing` makes sync_scrub() return early, so playback does not
    // pull the handle away from the user. Dragging still moves the prompt through valueChanged.
    connect(scrub, &QSlider::sliderPressed, this, &Main::scrub_pressed);
    connect(scrub, &QSlider::sliderReleased, this, &Main::scrub_released);
    connect(scrub, &QSlider::valueChanged, this, &Main::scrub_changed);
    scrubrow->addWidget(scrub, 1);
    cv->addLayout(scrubrow);
    scrubbing = false;

    body->addWidget(center, 1);
}

// Adds a captioned slider with a value label to `lay` and returns the slider for the caller to
// keep. `val` must lie between `a` and `b`: the slider would clamp it, while the label shows it as
// given.
QSlider *Main::slider_row(QVBoxLayout *lay, const QString &name, int a, int b, int val)
{
    lay->addWidget(new QLabel(name));
    auto *h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    auto *s = new QSlider(Qt::Horizontal);
    s->setMinimumHeight(kSliderMinHeight);
    // The range comes before the value, because a new slider spans 0 to 99 and would cut a start
    // of 120 down to 99.
    s->setRange(a, b);
    s->setValue(val);
    auto *n = new QLabel(QString::number(val));
    n->setFixedWidth(kValueLabelWidth);
    // The first slot of valueChanged: later slots already see the new value shown.
    connect(s, &QSlider::valueChanged, n, [n](int v) { n->setText(QString::number(v)); });
    h->addWidget(s, 1);
    h->addWidget(n);
    lay->addLayout(h);
    return s;
}

QPushButton *Main::color_button(const QString &c, bool bg)
{
    auto *b = new QPushButton;
    b->setFixedSize(kSwatchSize, kSwatchSize);
    // The button's own sheet overrides the window's QPushButton rules for background, border and
    // radius.
    b->setStyleSheet(QStringLiteral("QPushButton{background:") + c
        + QStringLiteral(";border:2px solid #59636a;border-radius:12px}"
                         "QPushButton:hover{border-color:")
        + ACCENT + QStringLiteral("}"));
    // `c` is copied into the handler, since the reference passed in need not last until a click.
    connect(b, &QPushButton::clicked, this, [this, c, bg] { set_color(c, bg); });
    return b;
}
