// Link helpers shared by the record lists: every record kind is chained
// through next and prev, and its owner holds a head and a tail pointer.
#pragma once

namespace cnlist {

// Links r after the tail; on an empty list r becomes head and tail.
template <class R>
inline void link_tail(R *&head, R *&tail, R *r)
{
    r->next = nullptr;
    r->prev = tail;
    if (tail) tail->next = r; else head = r;
    tail = r;
}

// Links r before the head; on an empty list r becomes head and tail.
template <class R>
inline void link_head(R *&head, R *&tail, R *r)
{
    r->prev = nullptr;
    r->next = head;
    if (head) head->prev = r; else tail = r;
    head = r;
}

// Links r directly after at, which is in the list.
template <class R>
inline void link_after(R *&tail, R *at, R *r)
{
    r->prev = at;
    r->next = at->next;
    if (at->next) at->next->prev = r; else tail = r;
    at->next = r;
}

// Takes r out of the list, moving head or tail when r was at an end.
template <class R>
inline void unlink(R *&head, R *&tail, R *r)
{
    if (r->prev) r->prev->next = r->next; else head = r->next;
    if (r->next) r->next->prev = r->prev; else tail = r->prev;
    r->next = r->prev = nullptr;
}

// Frees every record with release and leaves the list empty. One pass
// along next: nothing is relinked on the way, since every record goes.
template <class R, class Release>
inline void free_all(R *&head, R *&tail, Release release)
{
    R *r = head;
    head = tail = nullptr;
    while (r) {
        R *next = r->next;
        release(r);
        r = next;
    }
}

// Records from the head along next.
template <class R>
inline int count(const R *head)
{
    int n = 0;
    for (const R *r = head; r; r = r->next) ++n;
    return n;
}

} // namespace cnlist
