/*
 * Keeps points in two forms behind overloaded functions. Mesh points are linked records taken from
 * a shared pool and chained with the cnlist helpers; curve points are plain elements of a vector.
 * The pool has no locking, so the linked form must stay on one thread.
 */
#include "model/point.h"

#include "input/message.h"
#include "model/list.h"
#include "model/pool.h"

#include <climits>
#include <cstdio>
#include <new>
#include <stdexcept>

using PointPool = CNpool<CNpoint>;

// A recycled slot is constructed anew, so both links start null whatever the slot held before.
CNpoint *CNmake_point(double x, double y, double z, int ID)
{
    CNpoint *P = PointPool::make();
    if (!P) return nullptr;
    P->ID = ID;
    P->x = x;
    P->y = y;
    P->z = z;
    return P;
}

// P must not be in a list: its slot goes back for reuse, and neighbours would still point to it.
void CNfree_point(CNpoint *P)
{
    PointPool::release(P);
}

CNpoint *CNinsert_tailpoint(CNpoint *&pointhead, CNpoint *&pointtail,
                            double x, double y, double z, int ID)
{
    CNpoint *P = CNmake_point(x, y, z, ID);
    if (P) cnlist::link_tail(pointhead, pointtail, P);
    return P;
}

CNpoint *CNinsert_headpoint(CNpoint *&pointhead, CNpoint *&pointtail,
                            double x, double y, double z, int ID)
{
    CNpoint *P = CNmake_point(x, y, z, ID);
    if (P) cnlist::link_head(pointhead, pointtail, P);
    return P;
}

void CNdelete_point(CNpoint *&pointhead, CNpoint *&pointtail, CNpoint *P)
{
    if (!P) return;
    // Unlinking comes first because it reads P's links, and releasing may overwrite those bytes.
    cnlist::unlink(pointhead, pointtail, P);
    PointPool::release(P);
}

void CNdelete_point_list(CNpoint *&pointhead, CNpoint *&pointtail)
{
    cnlist::free_all(pointhead, pointtail, [](CNpoint *r) { PointPool::release(r); });
}

int CNcount_points(CNpoint *pointhead, CNpoint *)
{
    return cnlist::count(pointhead);
}

void CNprint_point_list(CNpoint *pointhead, CNpoint *)
{
    for (CNpoint *P = pointhead; P; P = P->next)
        CNmessage(CNseverity::info, CNchannel::out, "x= %10.5g y= %10.5g z= %10.5g\n", P->x, P->y,
                  P->z);
}

CNpoint_data *CNinsert_tailpoint(CNpoint_array &points, double x, double y, double z, int ID)
{
    try {
        // Growth may move the array, so pointers to earlier elements can become invalid.
        CNpoint_data &P = points.emplace_back();
        P.ID = ID;
        P.x = x;
        P.y = y;
        P.z = z;
        return &P;
    } catch (const std::bad_alloc &) {
        return nullptr;
    } catch (const std::length_error &) {
        return nullptr;
    }
}

CNpoint_data *CNinsert_headpoint(CNpoint_array &points, double x, double y, double z, int ID)
{
    try {
        CNpoint_data P;
        P.ID = ID;
        P.x = x;
        P.y = y;
        P.z = z;
        // Inserting at the front shifts all existing elements, so building n points this way takes
        // on the order of n*n moves.
        return &*points.insert(points.begin(), P);
    } catch (const std::bad_alloc &) {
        return nullptr;
    } catch (const std::length_error &) {
        return nullptr;
    }
}

void CNdelete_point_list(CNpoint_array &points)
{
    // Swapping with an empty temporary hands it the old storage to free; clear() would keep the
    // capacity.
    CNpoint_array().swap(points);
}

int CNcount_points(const CNpoint_array &points)
{
    // The size is compared before narrowing: 3000000000 points give 2147483647, not a wrapped
    // value.
    return points.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX
                                                              : static_cast<int>(points.size());
}

void CNprint_point_list(const CNpoint_array &points)
{
    for (const CNpoint_data &P : points)
        CNmessage(CNseverity::info, CNchannel::out, "x= %10.5g y= %10.5g z= %10.5g\n", P.x, P.y,
                  P.z);
}
