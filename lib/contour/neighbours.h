// Joining by neighbours: ends inside interior grid edges paired across the edge.
//
// On a rectangle mesh that is a grid, a piece end cut from an interior cell
// edge away from the edge's nodes can only meet the ends cut from that same
// edge, by its own cell or the one across it; such ends are paired through
// the grid and kept out of the end index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "contour/endindex.h"

// The rectangles of a mesh seen as a grid: numbered in rows of row_ cells
// (cell p - 1 across one fixed side of p, cell p - row_ across another),
// every cell an axis-parallel rectangle with its corners in the same turn,
// and the grid's lines strictly monotone. Built once, then only read.
class CNcell_grid {
public:
    static constexpr int no_edge = -1;

    // Whether the rectangles form such a grid: corner k of rectangle p is
    // corners[ids[4 p + k]] (ids holding 4 nrects numbers below ncorners
    // for a whole grid).
    bool recognise(const CNpiece_end *corners, std::size_t ncorners, const std::uint32_t *ids,
                   std::size_t nrects);
    // The same for the rectangle mesh of an nx by ny grid, cell i (ny - 1)
    // + j with the corners (i, j), (i, j + 1), (i + 1, j + 1), (i + 1, j),
    // told from its lines alone: what recognise would find in its corners.
    // Grids of a single row or column of cells are not taken.
    bool recognise_grid(const double *x, std::size_t nx, const double *y, std::size_t ny);
    bool recognised() const { return ncells_ != 0; }

    // The half-width of the band along an edge's ends, for the tolerance
    // length delta, outside which an end pairs through the grid; 0 when
    // the cells are too narrow for the tolerance, so that every end has to
    // go through the index.
    double margin_along_x(double delta) const;
    double margin_along_y(double delta) const;

    // Whether edge e of a cell runs along y (a constant x).
    bool along_y(int e) const { return along_y_[e]; }
    // The edges of the cell that have a neighbour across, as bits 1 << e
    // (one division per cell).
    unsigned interior_edges(std::size_t cell) const
    {
        const std::size_t col = cell % row_;
        unsigned bits = 0;
        if (back_ != no_edge && col) bits |= 1u << back_;
        if (front_ != no_edge && col != row_ - 1) bits |= 1u << front_;
        if (below_ != no_edge && cell >= row_) bits |= 1u << below_;
        if (above_ != no_edge && cell + row_ < ncells_) bits |= 1u << above_;
        return bits;
    }
    // The cell across edge e, which must have one.
    std::size_t across_interior(std::size_t cell, int e) const
    {
        if (e == back_) return cell - 1;
        if (e == front_) return cell + 1;
        if (e == below_) return cell - row_;
        return cell + row_;
    }
    // The edge of the cell across edge e that is the same edge.
    int shared(int e) const { return shared_[e]; }

private:
    std::size_t ncells_ = 0, row_ = 1;
    int back_ = no_edge, front_ = no_edge, below_ = no_edge, above_ = no_edge;
    int shared_[4] = {no_edge, no_edge, no_edge, no_edge};
    bool along_y_[4] = {};
    double min_dx_ = 0, min_dy_ = 0;    // the narrowest cell
    double max_x_ = 0, max_y_ = 0;      // the largest coordinates
};

// The pieces of one level with the edges their ends were cut from, and the
// pairing of the ends that the index is spared. A level goes clear, add for
// every piece (in cell order, as the index's add), then link once the index
// is finished.
class CNneighbour_join {
public:
    static constexpr int no_edge = CNcell_grid::no_edge;

    void clear() { tags_.clear(); }
    // The piece's cell, and per end the edge it was cut from (no_edge for
    // one on the mesh's border) and whether it went into the index.
    void add(std::size_t cell, int e1, bool filed1, int e2, bool filed2)
    {
        tags_.push_back((static_cast<std::uint64_t>(cell) << 8) | nibble(e1, filed1) |
                        (nibble(e2, filed2) << 4));
    }
    // Gives the index the partners of every end it was not given, and of
    // the ends it was given among those; throws std::bad_alloc when memory
    // is short.
    void link(const CNcell_grid &grid, CNend_index &index, double delta);

private:
    static std::uint64_t nibble(int e, bool filed)
    {
        return (e == no_edge ? 0u : 4u | static_cast<unsigned>(e)) | (filed ? 8u : 0u);
    }
    std::size_t first_of(std::size_t cell, std::size_t before);

    CNhuge_vector<std::uint64_t> tags_;
    std::size_t cursor_ = 0;
};
