/*
 * Allocates grid records without throwing; deleting one runs the destructor, which frees its four
 * arrays before the record itself goes.
 */
#include "model/grid.h"

#include "model/array.h"

#include <new>

CNgrid4D::~CNgrid4D()
{
    CNfree_1D_double_array(xarray);
    CNfree_1D_double_array(yarray);
    CNfree_1D_double_array(zarray);
    CNfree_1D_double_array(tarray);
}

CNgrid4D *CNmake_grid4D(int ID)
{
    CNgrid4D *grid = new (std::nothrow) CNgrid4D;
    if (grid) grid->ID = ID;
    return grid;
}

void CNdelete_grid4D(CNgrid4D *grid)
{
    delete grid;
}
