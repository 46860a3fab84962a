// plotdata: one point of a curve, the record the library itself stores.
//
// A curve's points are one contiguous array of these, and the API hands that
// array out as it is: the library's point record is this very type, so a
// span of Point is a view of the stored points, not a reinterpretation.
#pragma once

namespace plotdata {

struct Point {
    int ID = 0;       // the point's number within its curve
    short flag = 0;   // the library's mark (0 for points read or built)
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

} // namespace plotdata
