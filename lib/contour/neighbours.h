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
    unsigned interior_edges(std::size_t cell) const { return interior_edges(cell, cell % row_); }
    // The same, given the cell's place in its row (cell % row length).
    unsigned interior_edges(std::size_t cell, std::size_t col) const
    {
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
    // The cells in a row, and the edges shared with the next cell in the
    // row and with the cell a row further (no_edge for a single row).
    std::size_t row() const { return row_; }
    int front() const { return front_; }
    int above() const { return above_; }

private:
    std::size_t ncells_ = 0, row_ = 1;
    int back_ = no_edge, front_ = no_edge, below_ = no_edge, above_ = no_edge;
    int shared_[4] = {no_edge, no_edge, no_edge, no_edge};
    bool along_y_[4] = {};
    double min_dx_ = 0, min_dy_ = 0;    // the narrowest cell
    double max_x_ = 0, max_y_ = 0;      // the largest coordinates
};

// The pairing of the ends that the index is spared, made as the pieces of
// one level come (in cell order, as the index's add): an end cut from an
// interior edge meets the ends cut from the same edge before it, by its own
// cell or by the one across, which a few slots per edge remember. A level
// goes begin, then interior and add for every piece.
class CNneighbour_join {
public:
    static constexpr int no_edge = CNcell_grid::no_edge;

    // Starts a level on the grid; throws std::bad_alloc when memory is
    // short.
    void begin(const CNcell_grid &grid, double delta);
    // The interior edges of the cell (see CNcell_grid::interior_edges);
    // cells come in increasing order, so the column follows without a
    // division mostly.
    unsigned interior(std::size_t cell)
    {
        if (cell != cell_) {
            const std::size_t gap = cell - cell_;
            if (cell_ != npos && gap < row_) {
                col_ += gap;
                if (col_ >= row_) col_ -= row_;
            } else {
                col_ = cell % row_;
            }
            cell_ = cell;
            // the cell a row before, before this cell takes its place
            if (!above_slots_.empty()) below_ = above_slots_[col_];
        }
        return grid_->interior_edges(cell, col_);
    }
    // The piece the index was just given, of the cell last asked about:
    // per end the edge it was cut from (no_edge for one on the mesh's
    // border, or one paired by the index alone) and whether it went into
    // the index. Its ends are made partners of the ends before them that
    // they meet, unless the index pairs the two itself; throws
    // std::bad_alloc when memory is short.
    void add(CNend_index &index, int e1, bool filed1, int e2, bool filed2)
    {
        const std::size_t k = 2 * (index.pieces().size() - 1);
        if (e1 != no_edge) meet(index, k, e1, filed1);
        if (e2 != no_edge) meet(index, k + 1, e2, filed2);
    }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    // The ends of one cell cut from one of its edges: a cut point serves
    // at most two pieces of its cell (three cuts all apart), so two. An
    // end is kept as its number times two, plus 1 when filed, plus 1 (0:
    // no end).
    struct Slot {
        std::size_t cell = npos;
        std::uint32_t end[2] = {};
    };
    // The current cell's slot of edge e: the edges later cells read keep
    // theirs where those cells find them (the cell just before in a row,
    // the one a row before, column by column), the others a slot each.
    Slot &own_slot(int e)
    {
        if (e == front_) return front_slots_[cell_ & 1];
        if (e == above_) return above_slots_[col_];
        return own_[e];
    }
    void meet(CNend_index &index, std::size_t k, int e, bool filed);

    const CNcell_grid *grid_ = nullptr;
    double delta_ = 0;
    std::size_t row_ = 1;
    int front_ = no_edge, above_ = no_edge;
    std::size_t cell_ = npos, col_ = 0;    // the current cell and its place in its row
    Slot front_slots_[2];                   // by the parity of the cell
    Slot own_[4];
    Slot below_;                            // the cell a row before the current one
    std::vector<Slot> above_slots_;         // per place in a row: its last cell
};
