// Joining pieces: the walk and the index join, into records or arrays.
#include "contour/join.h"

#include <cstdint>
#include <exception>

#include "contour/cellcut.h"
#include "model/curve.h"
#include "model/line.h"
#include "model/point.h"
#include "options/curve_property.h"
#include "options/strings.h"

namespace {

CNpiece_end end_of(const CNpoint &p)
{
    return {p.x, p.y, p.z};
}

// The first piece in list order with an end that coincides with pt.
CNline *matching_line(CNline *linehead, const CNpiece_end &pt, double delta)
{
    for (CNline *L = linehead; L; L = L->next) {
        if (CNmatch_end(end_of(L->pt1), pt, delta)) return L;
        if (CNmatch_end(end_of(L->pt2), pt, delta)) return L;
    }
    return nullptr;
}

// The reference join: the piece list walked from its head for every step,
// about p^2 comparisons for p pieces. A piece is deleted as it is taken; the
// end of a curve is its point.
class ListJoin {
public:
    using End = CNpiece_end;

    ListJoin(CNline *&linehead, CNline *&linetail, double delta)
        : head_(linehead), tail_(linetail), delta_(delta)
    {
    }
    CNline *first() const { return head_; }
    End first_end(const CNline *L, int which) const { return end_of(which ? L->pt2 : L->pt1); }
    CNline *find(const End &end) const { return matching_line(head_, end, delta_); }
    // the end of L that does not lie on the curve's end becomes the new end
    End next_end(const CNline *L, const End &end) const
    {
        const CNpiece_end p1 = end_of(L->pt1);
        return CNpieces_apart(p1, end, delta_) ? p1 : end_of(L->pt2);
    }
    static const CNpiece_end &point(const End &end) { return end; }
    static void start_chain(const End &) {}
    static void stepped(const End &) {}
    static void prefetch_from(const End &) {}
    void take(CNline *L) { CNdelete_line(head_, tail_, L); }

private:
    CNline *&head_;
    CNline *&tail_;
    double delta_;
};

// The library's join: the pieces in an array, continued through the
// partners the index found for their ends, which answer as the walk would.
// The end of a curve is its point and the number of the piece end it is.
class IndexJoin {
public:
    struct End {
        CNpiece_end pt;
        std::size_t k;
    };

    IndexJoin(CNend_index &index, double delta)
        : pieces_(index.pieces()), index_(index), delta_(delta)
    {
    }
    const CNpiece *first()
    {
        while (next_ < pieces_.size() && index_.taken(next_)) ++next_;
        return next_ < pieces_.size() ? &pieces_[next_] : nullptr;
    }
    End first_end(const CNpiece *P, int which) const
    {
        return {which ? P->pt2 : P->pt1, 2 * number(P) + static_cast<std::size_t>(which)};
    }
    const CNpiece *find(const End &end) const
    {
        const std::size_t m = index_.find(end.k);
        return m == CNend_index::none ? nullptr : &pieces_[m];
    }
    End next_end(const CNpiece *P, const End &end) const
    {
        if (CNpieces_apart(P->pt1, end.pt, delta_)) return {P->pt1, 2 * number(P)};
        return {P->pt2, 2 * number(P) + 1};
    }
    static const CNpiece_end &point(const End &end) { return end.pt; }
    void take(const CNpiece *P) { index_.take(number(P)); }

    // The pieces a curve grows by are scattered in memory, and each step
    // waits for the next. So a guess runs some steps ahead of the curve and
    // asks for their pieces early: it enters a piece through the one partner
    // of an end and leaves it through the other end, and starts again from
    // the curve's end whenever the curve went elsewhere.
    void start_chain(const End &end)
    {
        ahead_n_ = ahead_first_ = 0;
        cursor_ = end.k;
        guess_ahead();
    }
    void stepped(const End &end)
    {
        if (ahead_n_ && ahead_[ahead_first_] == end.k) {
            ahead_first_ = (ahead_first_ + 1) % depth;
            --ahead_n_;
            guess_ahead();
        } else {
            start_chain(end);
        }
    }
    // asks for the piece that most likely continues at end
    void prefetch_from(const End &end) const
    {
        const std::size_t j = index_.only_partner(end.k);
        if (j != CNend_index::none) index_.prefetch(j);
    }

private:
    static constexpr int depth = 8;

    void guess_ahead()
    {
        while (ahead_n_ < depth && cursor_ != CNend_index::none) {
            const std::size_t j = index_.only_partner(cursor_);
            if (j == CNend_index::none) {
                cursor_ = CNend_index::none;
                break;
            }
            index_.prefetch(j);
            cursor_ = j ^ 1;
            ahead_[(ahead_first_ + ahead_n_) % depth] = cursor_;
            ++ahead_n_;
        }
    }

    std::size_t number(const CNpiece *P) const
    {
        return static_cast<std::size_t>(P - pieces_.data());
    }

    const CNhuge_vector<CNpiece> &pieces_;
    CNend_index &index_;
    double delta_;
    std::size_t next_ = 0;      // no piece before it is left
    // the guessed ends after the next steps, a ring, and where the guess is
    std::size_t ahead_[depth] = {};
    int ahead_first_ = 0, ahead_n_ = 0;
    std::size_t cursor_ = CNend_index::none;
};

// Where the curves go: new curve records of the level's style... A curve
// grows in two buffers reused from curve to curve, one for each end, and
// is placed once when it is done: its array is allocated at its final size
// (no slack from growing) and no point is ever put in front of the others.
class RecordSink {
public:
    RecordSink(CNcurve *&curvehead, CNcurve *&curvetail, const CNcurve_style &style)
        : head_(curvehead), tail_(curvetail), style_(style)
    {
    }
    // false when there is no memory for the curve
    bool begin()
    {
        C_ = CNinsert_curve(head_, tail_, style_.levelid);
        if (!C_) {
            lost_ = true;
            return false;
        }
        C_->property.linelabel = CNcreate_string(style_.label);
        C_->property.linetype = static_cast<short>(style_.linetype);
        C_->property.linecolor = static_cast<short>(style_.linetype);
        const char *label = style_.label;
        if (style_.cprop && style_.cprop->flag) {
            CNset_curve_property(&C_->property, style_.cprop);
            if (style_.cprop->flag & CN_CV_LINELABEL) label = style_.cprop->linelabel.c_str();
        }
        // a label that could not be copied leaves the curve without one
        if (label && C_->property.linelabel.is_null()) lost_ = true;
        return true;
    }
    void at_tail(const CNpiece_end &pt) { keep(tail_points_, pt); }
    void at_head(const CNpiece_end &pt) { keep(head_points_, pt); }
    // The head points, last grown first, then the tail points. Without
    // memory for the whole curve, in the buffers or in its own array, it
    // keeps no points (an empty curve is written as nothing) rather than
    // a curve with a point missing.
    // A whole curve already in order: straight into its array, no buffer.
    void place(const CNpiece_end *first, const CNpiece_end *last)
    {
        try {
            C_->points.reserve(static_cast<std::size_t>(last - first));
            for (const CNpiece_end *p = first; p != last; ++p) append(*p);
        } catch (const std::exception &) {
            CNdelete_point_list(C_->points);
            lost_ = true;
        }
    }
    void end()
    {
        if (failed_) {
            failed_ = false;
            lost_ = true;
            head_points_.clear();
            tail_points_.clear();
            return;
        }
        try {
            C_->points.reserve(head_points_.size() + tail_points_.size());
            for (auto p = head_points_.rbegin(); p != head_points_.rend(); ++p) append(*p);
            for (const CNpiece_end &p : tail_points_) append(p);
        } catch (const std::exception &) {
            CNdelete_point_list(C_->points);
            lost_ = true;
        }
        head_points_.clear();
        tail_points_.clear();
    }
    // whether a curve or a point could not be kept
    bool lost() const { return lost_; }

private:
    // the buffers hold plain cut points: a point record is made once, in
    // the curve's own array
    void keep(std::vector<CNpiece_end> &buffer, const CNpiece_end &pt)
    {
        try {
            buffer.push_back(pt);
        } catch (const std::exception &) {
            failed_ = true;
        }
    }
    // a point into the curve's array, whose room is reserved
    void append(const CNpiece_end &p)
    {
        CNpoint_data &P = C_->points.emplace_back();
        P.x = p.x;
        P.y = p.y;
        P.z = p.z;
    }

    CNcurve *&head_;
    CNcurve *&tail_;
    const CNcurve_style &style_;
    CNcurve *C_ = nullptr;
    std::vector<CNpiece_end> head_points_;
    std::vector<CNpiece_end> tail_points_;
    bool failed_ = false;   // a point of the current curve was not kept
    bool lost_ = false;     // a curve or a point was not kept
};

// ... or plain arrays. The points grown at a curve's head wait in their own
// array and go in front of the others when the curve is done.
class ArraySink {
public:
    explicit ArraySink(CNtraced_curves &out) : out_(out) { out_.clear(); }
    bool begin()
    {
        start_ = out_.points.size();
        head_.clear();
        return true;
    }
    void at_tail(const CNpiece_end &pt) { out_.points.push_back(pt); }
    void at_head(const CNpiece_end &pt) { head_.push_back(pt); }
    void end()
    {
        out_.points.insert(out_.points.begin() + static_cast<std::ptrdiff_t>(start_),
                           head_.rbegin(), head_.rend());
        out_.ends.push_back(out_.points.size());
    }

private:
    CNtraced_curves &out_;
    std::vector<CNpiece_end> head_;
    std::size_t start_ = 0;
};

// Grows the curve from end with the pieces that continue it, at its tail or
// at its head, each used up as it is taken.
template <class Join, class Sink>
void grow(Join &join, typename Join::End &end, Sink &sink, bool at_tail)
{
    join.start_chain(end);
    while (auto found = join.find(end)) {
        end = join.next_end(found, end);
        join.stepped(end);
        if (at_tail) sink.at_tail(Join::point(end));
        else sink.at_head(Join::point(end));
        join.take(found);
    }
}

// Joins every piece into curves handed to the sink; stops early only when
// the sink has no memory for a curve.
template <class Join, class Sink>
void join_pieces(Join &join, Sink &sink)
{
    while (auto first = join.first()) {
        if (!sink.begin()) return;
        typename Join::End headend = join.first_end(first, 0);
        typename Join::End tailend = join.first_end(first, 1);
        sink.at_tail(Join::point(headend));
        sink.at_tail(Join::point(tailend));
        join.take(first);
        // the head is grown after the tail: its first piece can be on its
        // way from memory meanwhile
        join.prefetch_from(headend);
        grow(join, tailend, sink, true);
        grow(join, headend, sink, false);
        sink.end();
    }
}

} // namespace

void CNjoin_by_walk(CNline *&linehead, CNline *&linetail, CNcurve *&curvehead,
                    CNcurve *&curvetail, double delta, const CNcurve_style &style)
{
    ListJoin walk(linehead, linetail, delta);
    RecordSink sink(curvehead, curvetail, style);
    join_pieces(walk, sink);
    CNdelete_line_list(linehead, linetail);
}

void CNjoin_by_index(CNend_index &index, CNcurve *&curvehead, CNcurve *&curvetail, double delta,
                     const CNcurve_style &style)
{
    IndexJoin join(index, delta);
    RecordSink sink(curvehead, curvetail, style);
    join_pieces(join, sink);
}

bool CNjoin_whole_by_index(CNend_index &index, CNcurve *&curvehead, CNcurve *&curvetail,
                           double delta, const CNcurve_style &style)
{
    CNcurve *const mark = curvetail;
    IndexJoin join(index, delta);
    RecordSink sink(curvehead, curvetail, style);
    join_pieces(join, sink);
    if (!sink.lost()) return true;
    while (curvetail != mark) CNdelete_curve(curvehead, curvetail, curvetail);
    return false;
}

void CNjoin_by_index(CNend_index &index, double delta, CNtraced_curves &out)
{
    IndexJoin join(index, delta);
    ArraySink sink(out);
    join_pieces(join, sink);
}

void CNappend_traced_curves(const CNtraced_curves &curves, CNcurve *&curvehead,
                            CNcurve *&curvetail, const CNcurve_style &style)
{
    RecordSink sink(curvehead, curvetail, style);
    std::size_t first = 0;
    for (const std::size_t last : curves.ends) {
        if (!sink.begin()) return;
        sink.place(curves.points.data() + first, curves.points.data() + last);
        first = last;
    }
}
