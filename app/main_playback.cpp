#include "app/main_window.h"

void Main::toggle_play() { }

void Main::count_tick() { }

void Main::begin_play() { }

void Main::stop() { }

void Main::advance() { }
