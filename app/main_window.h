#pragma once

#include "display/owners.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

class QCheckBox;
class QFrame;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSlider;
class QTimer;
class QVBoxLayout;
class TeleprompterStage;

struct ScriptEntry
{
    QString path; // the opened file, or "Untitled.txt" for a script written in the editor
    QString text;
};

// The control window: script list, display settings, the stage with the prompt, the transport
// and the scrub slider. The fields `size` and `palette` hide QWidget::size() and
// QWidget::palette() on purpose; inside Main use QWidget::size() if the window's size is needed.
class Main : public QMainWindow, public FullscreenOwner, public ScrubFollower
{
    Q_OBJECT

public:
    Main();

    // State, made by the constructor before build().
    QList<ScriptEntry> files;
    bool playing = false;
    QTimer *timer = nullptr; // playback, every 16 ms
    QPointer<QTimer> ct; // the running countdown, empty when none
    int countdown = 0; // seconds still to count

    // Widgets, made by build().
    QListWidget *list = nullptr;
    QSlider *speed = nullptr;
    QSlider *size = nullptr;
    QSlider *spacing = nullptr;
    QStringList palette;
    QCheckBox *count = nullptr;
    QCheckBox *guides = nullptr;
    TeleprompterStage *stage = nullptr;
    QPushButton *playbtn = nullptr;
    QSlider *scrub = nullptr;
    bool scrubbing = false; // the user holds the scrub slider

    void apply_style();
    QFrame *panel();
    void build();
    QSlider *slider_row(QVBoxLayout *lay, const QString &name, int a, int b, int val);
    QPushButton *color_button(const QString &c, bool bg);
    void choose_custom_color(bool bg);
    void set_color(const QString &c, bool bg);
    void sync_fullscreen();
    void update_display();
    void scrub_pressed();
    void scrub_released();
    void scrub_changed(int v);
    void sync_scrub() override;
    void open_script();
    void load_item(QListWidgetItem *item);
    void new_script();
    void paste_text();
    void edit_dialog(const QString &t, const QString &title);
    void save_script();
    void settings();
    void toggle_play() override;
    void count_tick();
    void begin_play();
    void stop();
    void advance();
    void fullscreen();
    void exit_fullscreen() override;
    void shortcuts();
};
