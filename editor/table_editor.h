#pragma once

// The grid of the last 135 days (menu).
void EditWeightTable(int frameColour, int inkColour, int highlightColour, int alarmColour);
