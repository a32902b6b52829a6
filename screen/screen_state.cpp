// State shared by the keyboard, mouse and panel services.
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

int mousePresent = 0;
std::string key;
MessageLines messageLines;
PanelParameters sharedPanel;
