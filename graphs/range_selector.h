#pragma once

// Lets the user pick a run of weights on the full graph (keyboard only).
void SelectRange();

// The selection, kept after the selector ends.
extern int selectLeft;
extern int selectRight;
