// Window search where the desktop offers none: no window is ever found or moved.
#include "shell/window_search.h"

uint32_t FindProcessWindow(int64_t) { return 0; }
int64_t WindowProcessId(uint32_t) { return 0; }
void MoveWindow(uint32_t, const QRect&) {}
