// Line pieces: two end points copied into the record.
#pragma once

#include "model/point.h"

// A line piece owns copies of its two end points (their links are not used).
struct CNline {
    CNpoint pt1;
    CNpoint pt2;
    CNline *next = nullptr;
    CNline *prev = nullptr;
};

// Makes a line from copies of the two points and links it after the tail;
// the line, or null (list unchanged).
CNline *CNinsert_line(CNline *&linehead, CNline *&linetail,
                      const CNpoint *pt1, const CNpoint *pt2);
// Unlinks L and frees it; null is ignored.
void CNdelete_line(CNline *&linehead, CNline *&linetail, CNline *L);
// Frees every line, leaving head and tail null.
void CNdelete_line_list(CNline *&linehead, CNline *&linetail);
// Lines from the head; 0 for an empty list.
int CNcount_lines(CNline *linehead, CNline *linetail);
