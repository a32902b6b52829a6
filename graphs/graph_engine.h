// The weight graph engine: screen set-up, frame, scale, caption and points.
#pragma once

// The pixel rows of scaleTop and scaleBottom: the band the weights are drawn in.
constexpr int kBandTop = 119;
constexpr int kBandBottom = 422;
constexpr int kBandHeight = kBandBottom - kBandTop;

extern float scaleTop;
extern float lowestWeight;
extern float scaleBottom;
extern int showActual;  // 1 actual weights, 0 weight lost (the start)
extern int sampleMode;
extern float plotLeft;
extern float plotWidth;
extern float daySpan;
extern float frameLeft, frameTop, frameRight, frameBottom;

void SetUpGraphScreen();
void DrawPlotFrame();
void ScaleAndLabel();
void DrawAxisCaption();
void PlotWeights();

// The coordinate mapping shared by the engine, the statistics and the selector.
float GraphX(int index);
float GraphY(float weight);

// A float pixel coordinate rounded to the nearest pixel; far-off or undefined
// values land well outside the screen, where the primitives clip them.
int PixelOf(float coordinate);
// The last index of the current range, and the range clamped to the table so
// that damaged counts never reach beyond it.
int RangeEnd();
void ClampRangeToTable();
// The lowest non-zero weight of the current range (999 when there is none).
float LowestWeightOfRange();
