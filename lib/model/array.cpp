#include "input/message.h"
#include "model/array.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Every block has at least one element, so a zero-length array is still a
// valid, freeable pointer; bounds checks keep that element unreachable.
void *alloc_block(std::size_t count, std::size_t elsize)
{
    if (count == 0) count = 1;
    if (count > SIZE_MAX / elsize) {
        CNmessage(CNseverity::error, CNchannel::err, "Out of memory\n");
        std::exit(-1);
    }
    void *p = std::calloc(count, elsize);
    if (!p) {
        CNmessage(CNseverity::error, CNchannel::err, "Out of memory\n");
        std::exit(-1);
    }
    return p;
}

std::size_t length_of(int n)
{
    // A negative n cast straight to std::size_t would become a huge count.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// nx * ny in 64 bits: two ints cannot overflow it.
std::size_t area_of(int nx, int ny)
{
    return static_cast<std::size_t>(static_cast<std::uint64_t>(length_of(nx)) *
                                    static_cast<std::uint64_t>(length_of(ny)));
}

void check_int_index(int i, int n)
{
    if (i < 0 || i >= n) {
        CNmessage(CNseverity::error, CNchannel::err, "Int Element [%d] is out of bounds!\n", i);
        std::exit(-1);
    }
}

void check_double_index(int i, int n)
{
    if (i < 0 || i >= n) {
        CNmessage(CNseverity::error, CNchannel::err, "Double Element [%d] is out of bounds!\n", i);
        std::exit(-1);
    }
}

// The position of (i, j), j running fastest.
std::size_t checked_position(int i, int j, int nx, int ny)
{
    // i >= nx rather than i > nx - 1: the smallest int as a dimension must
    // not overflow the bound.
    if (i < 0 || i >= nx || j < 0 || j >= ny) {
        CNmessage(CNseverity::error, CNchannel::err,
                  "Error: [%d][%d]-th array element is inaccessible\n", i, j);
        std::exit(-1);
    }
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(ny) +
           static_cast<std::size_t>(j);
}

} // namespace

int *CNcreate_1D_int_array(int n)
{
    return static_cast<int *>(alloc_block(length_of(n), sizeof(int)));
}

void CNset_1D_int_array_value(int *array, int i, int n, const int *value)
{
    check_int_index(i, n);
    array[i] = *value;
}

int CNget_1D_int_array_value(const int *array, int i, int n)
{
    check_int_index(i, n);
    return array[i];
}

void CNfree_1D_int_array(int *array)
{
    std::free(array);
}

double *CNcreate_1D_double_array(int n)
{
    return static_cast<double *>(alloc_block(length_of(n), sizeof(double)));
}

void CNset_1D_double_array_value(double *array, int i, int n, const double *value)
{
    check_double_index(i, n);
    array[i] = *value;
}

double CNget_1D_double_array_value(const double *array, int i, int n)
{
    check_double_index(i, n);
    return array[i];
}

void CNfree_1D_double_array(double *array)
{
    std::free(array);
}

double *CNresize_1D_double_array(double *array, int n)
{
    void *p = std::realloc(array, length_of(n > 0 ? n : 1) * sizeof(double));
    if (!p) {
        CNmessage(CNseverity::error, CNchannel::err, "Out of memory\n");
        std::exit(-1);
    }
    return static_cast<double *>(p);
}

CNpoint **CNcreate_pointptr_array(int nx, int ny)
{
    return static_cast<CNpoint **>(alloc_block(area_of(nx, ny), sizeof(CNpoint *)));
}

void CNset_pointptr_array_value(CNpoint **array, int i, int j, int nx, int ny,
                                CNpoint *const *value)
{
    // Only the pointer is copied; a wrong ny can pass the check and still reach another element.
    array[checked_position(i, j, nx, ny)] = *value;
}

CNpoint *CNget_pointptr_array_value(CNpoint *const *array, int i, int j, int nx, int ny)
{
    return array[checked_position(i, j, nx, ny)];
}

void CNfree_pointptr_array(CNpoint **array)
{
    // Releases the block of pointers, not the records they point to.
    std::free(array);
}

CNnode **CNcreate_nodeptr_array(int nx, int ny)
{
    return static_cast<CNnode **>(alloc_block(area_of(nx, ny), sizeof(CNnode *)));
}

void CNset_nodeptr_array_value(CNnode **array, int i, int j, int nx, int ny,
                               CNnode *const *value)
{
    array[checked_position(i, j, nx, ny)] = *value;
}

CNnode *CNget_nodeptr_array_value(CNnode *const *array, int i, int j, int nx, int ny)
{
    return array[checked_position(i, j, nx, ny)];
}

void CNfree_nodeptr_array(CNnode **array)
{
    // The nodes pointed to outlive the block here too.
    std::free(array);
}
