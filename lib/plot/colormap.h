// The colour map of filled contours and cell plots: perceptually uniform,
// dark blue-violet at 0 through teal and green to yellow at 1.
#pragma once

#include "plot/style.h"

// The colour at t in 0..1 (outside values are clamped, NaN gives grey).
CNplot_rgb CNplot_colormap(double t);
// The colour of band k of n (k from 0): the map sampled at the band's middle.
CNplot_rgb CNplot_band_color(int k, int n);
