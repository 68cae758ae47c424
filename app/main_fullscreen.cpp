#include "app/main_window.h"

void Main::sync_fullscreen() { }

void Main::fullscreen() { }

void Main::exit_fullscreen() { }
