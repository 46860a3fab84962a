/*
 * Manages pooled vector records, the box that can take over a list of them, and the length figures
 * used for drawing. Vectors are gathered in a caller's list, then handed to a box whose destructor
 * returns them to the pool. The scale function turns the longest length, the data extents and the
 * vector count into one factor.
 */
#include "model/vector.h"

#include "model/list.h"
#include "model/pool.h"

#include <algorithm>
#include <cmath>
#include <new>

using VectorPool = CNpool<CNvector>;

CNvectorbox::~CNvectorbox()
{
    CNdelete_vector_list(vectorhead, vectortail);
}

CNvectorbox *CNmake_vectorbox(CNvector *&vectorhead, CNvector *&vectortail,
                              double vlenmin, double vlenmax, int ID)
{
    CNvectorbox *vbox = new (std::nothrow) CNvectorbox;
    if (!vbox) return nullptr;
    vbox->ID = ID;
    vbox->vlenmax = vlenmax;
    vbox->vlenmin = vlenmin;
    vbox->vectorhead = vectorhead;
    vbox->vectortail = vectortail;
    // Clearing the caller's pointers leaves the box as sole owner; otherwise both could free the
    // same vectors.
    vectorhead = vectortail = nullptr;
    return vbox;
}

void CNdelete_vectorbox(CNvectorbox *vbox)
{
    delete vbox;
}

CNvector *CNmake_vector(double x, double y, double z,
                        double vx, double vy, double vz, int ID)
{
    CNvector *V = VectorPool::make();
    if (!V) return nullptr;
    V->ID = ID;
    V->x = x;
    V->y = y;
    V->z = z;
    V->vx = vx;
    V->vy = vy;
    V->vz = vz;
    return V;
}

void CNfree_vector(CNvector *V)
{
    VectorPool::release(V);
}

CNvector *CNinsert_vector(CNvector *&vectorhead, CNvector *&vectortail,
                          double x, double y, double z,
                          double vx, double vy, double vz, int ID)
{
    CNvector *V = CNmake_vector(x, y, z, vx, vy, vz, ID);
    if (V) cnlist::link_tail(vectorhead, vectortail, V);
    return V;
}

void CNdelete_vector(CNvector *&vectorhead, CNvector *&vectortail, CNvector *V)
{
    if (!V) return;
    cnlist::unlink(vectorhead, vectortail, V);
    VectorPool::release(V);
}

void CNdelete_vector_list(CNvector *&vectorhead, CNvector *&vectortail)
{
    cnlist::free_all(vectorhead, vectortail, [](CNvector *r) { VectorPool::release(r); });
}

int CNcount_vectors(CNvector *vectorhead, CNvector *)
{
    return cnlist::count(vectorhead);
}

namespace {

// Comparing squares gives the same order as comparing lengths, so the callers need a single square
// root at the end.
double squared_length(const CNvector *V)
{
    return V->vx * V->vx + V->vy * V->vy + V->vz * V->vz;
}

} // namespace

double CNmax_vector(CNvector *vectorhead)
{
    double vmax = 0.0;
    for (CNvector *V = vectorhead; V; V = V->next) {
        double v2 = squared_length(V);
        if (v2 > vmax) vmax = v2;
    }
    return std::sqrt(vmax);
}

double CNmin_vector(CNvector *vectorhead)
{
    double vmin = 1e99;
    bool found = false;
    for (CNvector *V = vectorhead; V; V = V->next) {
        double v2 = squared_length(V);
        // Zero and near-zero vectors are passed over: lengths 0, 5 and 3 give squares 0, 25 and 9,
        // and the result is 3.
        if (v2 > 1e-99 && v2 < vmin) {
            vmin = v2;
            found = true;
        }
    }
    return found ? std::sqrt(vmin) : 1e-30;
}

double CNveclog10(double v)
{
    double a = std::fabs(v);
    // Cutting off below 1 keeps the result continuous, as log10(1) is 0. For example, -100 gives
    // -2 and 0.5 gives 0.
    if (a < 1.0) return 0.0;
    return v < 0.0 ? -std::log10(a) : std::log10(a);
}

double CNdefault_vector_scale(CNvector *vectorhead, CNvector *vectortail,
                              double xmin, double xmax, double ymin, double ymax,
                              double zmin, double zmax, double vlenmax)
{
    int n = CNcount_vectors(vectorhead, vectortail);
    // Returning here also keeps the count from being a zero divisor below.
    if (n == 0) return 1.0;

    const double ext[3] = {std::fabs(xmax - xmin), std::fabs(ymax - ymin),
                           std::fabs(zmax - zmin)};
    constexpr double flat = 1e-50;
    int nflat = 0;
    double smallest = 0.0;      // smallest extent that is not flat
    bool have = false;
    for (double e : ext) {
        // Flat directions are only counted, so that a plane or line of data does not make the
        // smallest extent 0.
        if (e < flat) {
            ++nflat;
        } else if (!have || e < smallest) {
            smallest = e;
            have = true;
        }
    }

    double drawn;
    // The share of the smallest extent shrinks as vectors fill a line, a plane or a volume. With
    // extents 10, 4 and 0 and 4 vectors, drawn is 0.3 * 4 / 2 = 0.6; a vlenmax of 3 then gives the
    // factor 0.2.
    switch (nflat) {
    case 3:  drawn = vlenmax; break;
    case 2:  drawn = 0.2 * smallest / n; break;
    case 1:  drawn = 0.3 * smallest / std::sqrt(static_cast<double>(n)); break;
    default: drawn = 0.3 * smallest / std::pow(static_cast<double>(n), 0.33); break;
    }
    return vlenmax > 0.0 ? drawn / vlenmax : 0.0;
}
