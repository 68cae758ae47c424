#include "app/main_window.h"

void Main::shortcuts() { }
