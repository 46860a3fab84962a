// Contour levels: choosing a dataset's contour steps from its limits and
// step options, and the small numeric helpers the contouring code shares.
#pragma once

#include "model/contstep.h"

// A level function appends levels between lo and hi to the step list.
using CNlevel_function = void (*)(double lo, double hi, int logzstep,
                                  CNcontstep *&cstephead, CNcontstep *&csteptail);

// Appends the levels the step method asks for to the list; may exchange
// *cmin and *cmax, and rewrites *cstep (method 1) or *nsteps (count methods).
void CNselect_contour_step(double *cmin, double *cmax, short stepmethod,
                           double *cstep, int *nsteps, int logzstep,
                           CNcontstep *&cstephead, CNcontstep *&csteptail,
                           int verbose);
// As CNselect_contour_step, with an explicit level function (or null).
void CNselect_cstep(double *cmin, double *cmax, short stepmethod,
                    double *cstep, int *nsteps, int logzstep,
                    CNlevel_function levelfunc,
                    CNcontstep *&cstephead, CNcontstep *&csteptail,
                    int verbose);
// x rounded to one significant decimal digit (half up); |x| < 1e-8 unchanged.
double CNround_to_decimal(double x);
// log10(x), with -99 for 0 <= x < 1e-99 and -30 for negative x.
double CNlog10(double x);
