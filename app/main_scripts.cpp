#include "app/main_window.h"

void Main::open_script() { }

void Main::load_item(QListWidgetItem *) { }

void Main::new_script() { }

void Main::paste_text() { }

void Main::edit_dialog(const QString &, const QString &) { }

void Main::save_script() { }

void Main::settings() { }
