#pragma once

// Lets the user pick a run of weights on the full graph (keyboard only).
void SelectRange();
