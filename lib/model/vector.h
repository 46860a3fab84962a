// Vectors (a position and three components) and the vector box that holds
// the vectors of one VECTOR dataset with their drawing settings.
#pragma once

struct CNvector {
    int ID = 0;
    short flag = 0;
    double x = 0.0, y = 0.0, z = 0.0;       // position
    double vx = 0.0, vy = 0.0, vz = 0.0;    // components
    CNvector *next = nullptr;
    CNvector *prev = nullptr;
};

// The vectors of a dataset; the box owns its vector list.
struct CNvectorbox {
    int ID = 0;
    short linetype = 1;
    short linecolor = 0;
    short linewidth = 1;
    short markertype = 4;
    short markercolor = 0;
    double vlenmax = 0.0;       // length of the longest vector
    double vlenmin = 0.0;       // length of the shortest non-zero vector
    CNvector *vectorhead = nullptr;
    CNvector *vectortail = nullptr;

    CNvectorbox() = default;
    CNvectorbox(const CNvectorbox &) = delete;
    CNvectorbox &operator=(const CNvectorbox &) = delete;
    ~CNvectorbox();
};

// A box that takes over the list (head and tail are then null in the
// caller), or null when memory is exhausted (the caller keeps the list).
CNvectorbox *CNmake_vectorbox(CNvector *&vectorhead, CNvector *&vectortail,
                              double vlenmin, double vlenmax, int ID);
// Frees the box and its vectors; null is ignored.
void CNdelete_vectorbox(CNvectorbox *vbox);

// A new unlinked vector, or null when memory is exhausted.
CNvector *CNmake_vector(double x, double y, double z,
                        double vx, double vy, double vz, int ID);
// Returns a vector that was made but never linked into a list.
void CNfree_vector(CNvector *V);
// Makes a vector and links it after the tail; the vector, or null.
CNvector *CNinsert_vector(CNvector *&vectorhead, CNvector *&vectortail,
                          double x, double y, double z,
                          double vx, double vy, double vz, int ID);
// Unlinks V and frees it; null is ignored.
void CNdelete_vector(CNvector *&vectorhead, CNvector *&vectortail, CNvector *V);
// Frees every vector, leaving head and tail null.
void CNdelete_vector_list(CNvector *&vectorhead, CNvector *&vectortail);
// Vectors from the head; 0 for an empty list.
int CNcount_vectors(CNvector *vectorhead, CNvector *vectortail);

// The greatest length over the list; 0 for an empty list.
double CNmax_vector(CNvector *vectorhead);
// The smallest length among vectors of squared length above 1e-99; 1e-30
// when there is none.
double CNmin_vector(CNvector *vectorhead);
// 0 when |v| < 1, else log10(|v|) carrying the sign of v.
double CNveclog10(double v);
// The factor for vector components that gives the longest vector (of length
// vlenmax) a drawn length suited to the data extent and the vector count.
double CNdefault_vector_scale(CNvector *vectorhead, CNvector *vectortail,
                              double xmin, double xmax, double ymin, double ymax,
                              double zmin, double zmax, double vlenmax);
