#include "app/main_window.h"

void Main::choose_custom_color(bool) { }

void Main::set_color(const QString &, bool) { }

void Main::update_display() { }

void Main::scrub_pressed() { }

void Main::scrub_released() { }

void Main::scrub_changed(int) { }

void Main::sync_scrub() { }
