// Typed arrays: flat blocks of ints, doubles or record pointers with
// bounds-checked access. The caller keeps the lengths and passes them to
// every access; a bad index or a failed allocation ends the process (-1).
#pragma once

struct CNpoint;
struct CNnode;

// A zeroed block of n ints; n <= 0 gives a block with no accessible element.
int *CNcreate_1D_int_array(int n);
// Stores *value at i; exits with the bounds message unless 0 <= i < n.
void CNset_1D_int_array_value(int *array, int i, int n, const int *value);
// The value at i; exits with the bounds message unless 0 <= i < n.
int CNget_1D_int_array_value(const int *array, int i, int n);
void CNfree_1D_int_array(int *array);

// A zeroed block of n doubles; n <= 0 gives a block with no accessible element.
double *CNcreate_1D_double_array(int n);
// As CNcreate_1D_double_array, but null when the memory cannot be had, for a
// caller that can report the failure itself.
double *CNtry_create_1D_double_array(int n);
// Stores *value at i; exits with the bounds message unless 0 <= i < n.
void CNset_1D_double_array_value(double *array, int i, int n, const double *value);
// The value at i; exits with the bounds message unless 0 <= i < n.
double CNget_1D_double_array_value(const double *array, int i, int n);
void CNfree_1D_double_array(double *array);
// The block of CNcreate_1D_double_array resized to n doubles (n > 0), the
// first min(old, n) values kept and the rest unset; exits with the
// allocation message when that fails. Large blocks grow without copying
// where the system can remap them.
double *CNresize_1D_double_array(double *array, int n);

// Pointer arrays hold nx x ny pointers, element (i, j) at i * ny + j.
// A block of nx * ny null pointers; a negative dimension counts as 0.
CNpoint **CNcreate_pointptr_array(int nx, int ny);
// Stores *value at (i, j); exits unless 0 <= i < nx and 0 <= j < ny.
void CNset_pointptr_array_value(CNpoint **array, int i, int j, int nx, int ny,
                                CNpoint *const *value);
// The pointer at (i, j); exits unless 0 <= i < nx and 0 <= j < ny.
CNpoint *CNget_pointptr_array_value(CNpoint *const *array, int i, int j, int nx, int ny);
void CNfree_pointptr_array(CNpoint **array);

// A block of nx * ny null pointers; a negative dimension counts as 0.
CNnode **CNcreate_nodeptr_array(int nx, int ny);
// Stores *value at (i, j); exits unless 0 <= i < nx and 0 <= j < ny.
void CNset_nodeptr_array_value(CNnode **array, int i, int j, int nx, int ny,
                               CNnode *const *value);
// The pointer at (i, j); exits unless 0 <= i < nx and 0 <= j < ny.
CNnode *CNget_nodeptr_array_value(CNnode *const *array, int i, int j, int nx, int ny);
void CNfree_nodeptr_array(CNnode **array);
