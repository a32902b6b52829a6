// The print program CHARTOUT.EXE.
#pragma once

// The whole run of the print program; never returns normally.
void ChartoutMain();
