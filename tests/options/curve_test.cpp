// Curve and global-curve properties: keyword tables, the change/fixed
// interplay of the global record, merge, writer and printer.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "options/curve_property.h"
#include "options_helpers.h"

namespace {

// Drives the parsers, writer, printer, merge and delete functions of the curve and global-curve
// records with option strings as a user would type them. The text goes through apply_options into
// a parser, which fills a new record and its flag bits, while capture collects what is printed and
// unclaimed keywords come back in a list. Tables of cases compare flags, fields and error text
// exactly. The later tests pass parsed records on to the other functions and use the printed form
// to compare whole records.
CNcurve_property parse_curve(const std::string &options, Captured *cap = nullptr,
                             std::vector<std::string> *left = nullptr)
{
    CNcurve_property cp;
    Captured c = capture([&] {
        auto l = apply_options(options, [&](const char *k, const char *v) {
            return CNparse_curve_property(&cp, k, v, 0);
        });
        if (left) *left = l;
    });
    if (cap) *cap = c;
    return cp;
}

// Same route as parse_curve but for the global record. Keywords left over are dropped here, so a
// misspelt one shows up only as a missing flag or field in the caller's checks.
CNgbcurve_property parse_gbcurve(const std::string &options, Captured *cap = nullptr)
{
    CNgbcurve_property gp;
    Captured c = capture([&] {
        apply_options(options, [&](const char *k, const char *v) {
            return CNparse_gbcurve_property(&gp, k, v, 0);
        });
    });
    if (cap) *cap = c;
    return gp;
}

// The writer appends to a string, so starting from an empty one makes the result exactly the lines
// of this record.
std::string written(const CNcurve_property &cp)
{
    std::string out;
    CNwrite_curve_options(out, &cp);
    return out;
}

// The printed form holds the nine fields but not the flag word, so tests that compare records this
// way check flag on its own.
std::string printed(const CNcurve_property &cp)
{
    return capture([&] { CNprint_curve_property(&cp); }).out;
}

// One row of the curve table. The flag is compared for equality, so an extra bit fails as well as
// a missing one, and an empty err means that parsing must be silent.
struct CurveCase {
    const char *options;
    int flag;
    std::function<void(const CNcurve_property &)> check;
    const char *err;
};

// A value outside its range is reported and replaced by the field's default, yet its flag bit is
// still set. For example lw=40 exceeds 32, so linewidth becomes 1 with CN_CV_LINEWIDTH on.
// Messages quote the keyword as typed, which is why lw and linewidth need different expected text.
TEST(CurveParse, FieldsFlagsAndRanges)
{
    using P = const CNcurve_property &;
    const CurveCase cases[] = {
        {"linelabel='Run 1'", CN_CV_LINELABEL, [](P c) { EXPECT_STREQ(c.linelabel.c_str(), "Run 1"); },
         ""},
        {"lw=40", CN_CV_LINEWIDTH, [](P c) { EXPECT_EQ(c.linewidth, 1); },
         "   Options : *** lw        = 40 is greater than allowed value (32)!\n"
         "             *** lw        reset to 1\n"},
        {"linewidth=0", CN_CV_LINEWIDTH, [](P c) { EXPECT_EQ(c.linewidth, 0); }, ""},
        {"lt=7 linestyle=8", CN_CV_LINETYPE, [](P c) { EXPECT_EQ(c.linetype, 8); }, ""},
        {"linetype=-1", CN_CV_LINETYPE, [](P c) { EXPECT_EQ(c.linetype, 1); },
         "   Options : *** linetype  = -1 is less than allowed value! (0)\n"
         "             *** linetype  reset to 1\n"},
        {"lc=-1", CN_CV_LINECOLOR, [](P c) { EXPECT_EQ(c.linecolor, -1); }, ""},
        {"lc=-2", CN_CV_LINECOLOR, [](P c) { EXPECT_EQ(c.linecolor, 1); },
         "   Options : *** lc        = -2 is less than allowed value! (-1)\n"
         "             *** lc        reset to 1\n"},
        {"linecolor=300", CN_CV_LINECOLOR, [](P c) { EXPECT_EQ(c.linecolor, 300); }, ""},
        // beyond the range of the short fields: saturated, not wrapped
        {"lt=40000 mc=-99999999999", CN_CV_LINETYPE | CN_CV_MARKERCOLOR,
         [](P c) {
             // 40000 passes the range check, which has no upper limit for line types, and is then
             // cut to 32767 to fit the short field without a message.
             EXPECT_EQ(c.linetype, SHRT_MAX);
             // The number is first limited to the int range, hence -2147483648 in the message.
             // That is below -1, so the colour is reset to 1 instead of being stored as the
             // smallest short.
             EXPECT_EQ(c.markercolor, 1);
         },
         "   Options : *** mc        = -2147483648 is less than allowed value! (-1)\n"
         "             *** mc        reset to 1\n"},
        {"fillcolor=70000", CN_CV_FILLCOLOR, [](P c) { EXPECT_EQ(c.fillcolor, SHRT_MAX); }, ""},
        {"ms=11", CN_CV_MARKERSIZE, [](P c) { EXPECT_EQ(c.markersize, 1); },
         "   Options : *** ms        = 11 is greater than allowed value (10)!\n"
         "             *** ms        reset to 1\n"},
        {"marksize=0", CN_CV_MARKERSIZE, [](P c) { EXPECT_EQ(c.markersize, 1); },
         "   Options : *** marksize  = 0 is less than allowed value! (1)\n"
         "             *** marksize  reset to 1\n"},
        {"markersize=10", CN_CV_MARKERSIZE, [](P c) { EXPECT_EQ(c.markersize, 10); }, ""},
        // the later keyword wins
        {"mt=3 markertype=4", CN_CV_MARKERTYPE, [](P c) { EXPECT_EQ(c.markertype, 4); }, ""},
        {"marktype=-5", CN_CV_MARKERTYPE, [](P c) { EXPECT_EQ(c.markertype, 1); },
         "   Options : *** marktype  = -5 is less than allowed value! (0)\n"
         "             *** marktype  reset to 1\n"},
        {"markerstyle=6", CN_CV_MARKERTYPE, [](P c) { EXPECT_EQ(c.markertype, 6); }, ""},
        {"mc=2 markcolor=3", CN_CV_MARKERCOLOR, [](P c) { EXPECT_EQ(c.markercolor, 3); }, ""},
        {"markercolor=-3", CN_CV_MARKERCOLOR, [](P c) { EXPECT_EQ(c.markercolor, 1); },
         "   Options : *** markercolor = -3 is less than allowed value! (-1)\n"
         "             *** markercolor reset to 1\n"},
        {"filltype=2", CN_CV_FILLTYPE, [](P c) { EXPECT_EQ(c.filltype, 2); }, ""},
        {"fillstyle=-1", CN_CV_FILLTYPE, [](P c) { EXPECT_EQ(c.filltype, 0); },
         "   Options : *** fillstyle = -1 is less than allowed value! (0)\n"
         "             *** fillstyle reset to 0\n"},
        {"fillcolor=-2", CN_CV_FILLCOLOR, [](P c) { EXPECT_EQ(c.fillcolor, 1); },
         "   Options : *** fillcolor = -2 is less than allowed value! (-1)\n"
         "             *** fillcolor reset to 1\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        Captured cap;
        std::vector<std::string> left;
        CNcurve_property cp = parse_curve(c.options, &cap, &left);
        // Nothing left over proves that the aliases in the row were recognized, not just ignored.
        EXPECT_TRUE(left.empty());
        EXPECT_EQ(cp.flag, c.flag);
        c.check(cp);
        EXPECT_EQ(cap.err, c.err);
    }
}

// The two parsers share no keywords in this test: a foreign keyword is handed back in the order it
// was typed, and the keywords around it still take effect.
TEST(CurveParse, GlobalKeywordsAreNotCurveKeywords)
{
    std::vector<std::string> left;
    CNcurve_property cp = parse_curve("dlinetype=2 lt=3 xlabel=a", nullptr, &left);
    EXPECT_EQ(left, (std::vector<std::string>{"dlinetype", "xlabel"}));
    EXPECT_EQ(cp.linetype, 3);
    CNgbcurve_property gp;
    // A return of 0 means the keyword was not taken; the record must then stay unflagged so that
    // another parser can try it.
    EXPECT_EQ(CNparse_gbcurve_property(&gp, "lt", "3", 0), 0);
    EXPECT_EQ(gp.flag, 0);
}

// One row of the global table, read like CurveCase: exact flag word, field checks, and exact error
// text.
struct GbCase {
    const char *options;
    int flag;
    std::function<void(const CNgbcurve_property &)> check;
    const char *err;
};

// Each of line, marker and fill has a change switch and a fixed type. Setting the fixed type turns
// the switch off, but a change bit already in flag stays set. So dlinechange=true dlinetype=3 ends
// with both bits on, dlinechange 0 and dlinetype 3: read the field, not the bit, to learn whether
// changing is active.
TEST(GbcurveParse, ChangeAndFixedInterplay)
{
    using P = const CNgbcurve_property &;
    const GbCase cases[] = {
        {"dlinelabel=(All runs)", CN_GC_DLINELABEL,
         [](P g) { EXPECT_STREQ(g.dlinelabel.c_str(), "All runs"); }, ""},
        {"dlinemin=2 dlinemax=5", CN_GC_DLINEMIN | CN_GC_DLINEMAX,
         [](P g) {
             EXPECT_EQ(g.dlinemin, 2);
             EXPECT_EQ(g.dlinemax, 5);
         },
         ""},
        {"dlinemax=11", CN_GC_DLINEMAX, [](P g) { EXPECT_EQ(g.dlinemax, 1); },
         "   Options : *** dlinemax  = 11 is greater than allowed value (10)!\n"
         "             *** dlinemax  reset to 1\n"},
        {"dlinechange=true", CN_GC_DLINECHANGE, [](P g) { EXPECT_EQ(g.dlinechange, 1); }, ""},
        // switching changing off means "apply the fixed type"
        {"dlinechange=false", CN_GC_DLINETYPE,
         [](P g) {
             // Turning the switch off sets the type bit and not the change bit, and the type keeps
             // its default of 1. The maybe row gives the same result, since a word that is not
             // recognized as true counts as false.
             EXPECT_EQ(g.dlinechange, 0);
             EXPECT_EQ(g.dlinetype, 1);
         },
         ""},
        {"dlinechange=maybe", CN_GC_DLINETYPE, [](P g) { EXPECT_EQ(g.dlinechange, 0); }, ""},
        {"dlinechange=true dlinetype=3", CN_GC_DLINECHANGE | CN_GC_DLINETYPE,
         [](P g) {
             EXPECT_EQ(g.dlinechange, 0);
             EXPECT_EQ(g.dlinetype, 3);
         },
         ""},
        // a line width leaves line changing alone, unlike a marker size
        {"dlinechange=true dlinewidth=3", CN_GC_DLINECHANGE | CN_GC_DLINEWIDTH,
         [](P g) {
             // Here the switch survives, because a width does not conflict with line types that
             // change from curve to curve.
             EXPECT_EQ(g.dlinechange, 1);
             EXPECT_EQ(g.dlinewidth, 3);
         },
         ""},
        {"dlinewidth=51", CN_GC_DLINEWIDTH, [](P g) { EXPECT_EQ(g.dlinewidth, 1); },
         "   Options : *** dlinewidth = 51 is greater than allowed value (50)!\n"
         "             *** dlinewidth reset to 1\n"},
        {"dlinecolor=-1", CN_GC_DLINECOLOR, [](P g) { EXPECT_EQ(g.dlinecolor, -1); }, ""},
        {"dlinetype=40000 dmarkertype=70000", CN_GC_DLINETYPE | CN_GC_DMARKERTYPE,
         [](P g) {
             // The limit applies after the range check, so both types become 32767 and nothing is
             // reported.
             EXPECT_EQ(g.dlinetype, SHRT_MAX);
             EXPECT_EQ(g.dmarkertype, SHRT_MAX);
         },
         ""},
        {"dmarkmin=0 dmarkermax=13", CN_GC_DMARKERMIN | CN_GC_DMARKERMAX,
         [](P g) {
             // 0 is a valid marker type, and 13 is the highest value allowed, so neither end is
             // reset. The next row goes one past it.
             EXPECT_EQ(g.dmarkermin, 0);
             EXPECT_EQ(g.dmarkermax, 13);
         },
         ""},
        {"dmarkmax=14", CN_GC_DMARKERMAX, [](P g) { EXPECT_EQ(g.dmarkermax, 1); },
         "   Options : *** dmarkmax  = 14 is greater than allowed value (13)!\n"
         "             *** dmarkmax  reset to 1\n"},
        {"dmarkerchange=true dmarkersize=2", CN_GC_DMARKERCHANGE | CN_GC_DMARKERSIZE,
         [](P g) {
             // Unlike a line width, a marker size switches marker changing off, while the change
             // bit from the first keyword remains in flag.
             EXPECT_EQ(g.dmarkerchange, 0);
             EXPECT_EQ(g.dmarkersize, 2);
         },
         ""},
        {"dmarkchange=true dmarktype=4", CN_GC_DMARKERCHANGE | CN_GC_DMARKERTYPE,
         [](P g) {
             EXPECT_EQ(g.dmarkerchange, 0);
             EXPECT_EQ(g.dmarkertype, 4);
         },
         ""},
        {"dmarkerchange=off", CN_GC_DMARKERTYPE, [](P g) { EXPECT_EQ(g.dmarkerchange, 0); }, ""},
        {"dmarksize=0 dmarkcolor=5", CN_GC_DMARKERSIZE | CN_GC_DMARKERCOLOR,
         [](P g) {
             // 0 is below the smallest size of 1, so the size is reset; the colour that follows is
             // still read normally.
             EXPECT_EQ(g.dmarkersize, 1);
             EXPECT_EQ(g.dmarkercolor, 5);
         },
         "   Options : *** dmarksize = 0 is less than allowed value! (1)\n"
         "             *** dmarksize reset to 1\n"},
        {"dfillmin=2 dfillmax=9", CN_GC_DFILLMIN | CN_GC_DFILLMAX,
         [](P g) {
             // 2 is kept while 9 is over the limit of 8, so the maximum ends up at 1, below the
             // minimum. The parser checks each bound by itself and does not compare the two.
             EXPECT_EQ(g.dfillmin, 2);
             EXPECT_EQ(g.dfillmax, 1);
         },
         "   Options : *** dfillmax  = 9 is greater than allowed value (8)!\n"
         "             *** dfillmax  reset to 1\n"},
        {"dmarkerchange=true dfillchange=true dfilltype=2",
         CN_GC_DMARKERCHANGE | CN_GC_DFILLCHANGE | CN_GC_DFILLTYPE,
         [](P g) {
             // The fixed fill type switches off fill changing only; marker changing, turned on in
             // the same string, stays on.
             EXPECT_EQ(g.dfillchange, 0);
             EXPECT_EQ(g.dfilltype, 2);
             EXPECT_EQ(g.dmarkerchange, 1);
         },
         ""},
        {"dfillchange=false dfillcolor=-1", CN_GC_DFILLTYPE | CN_GC_DFILLCOLOR,
         [](P g) { EXPECT_EQ(g.dfillcolor, -1); }, ""},
        {"dfilltype=-1", CN_GC_DFILLTYPE, [](P g) { EXPECT_EQ(g.dfilltype, 0); },
         "   Options : *** dfilltype = -1 is less than allowed value! (0)\n"
         "             *** dfilltype reset to 0\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        Captured cap;
        CNgbcurve_property gp = parse_gbcurve(c.options, &cap);
        EXPECT_EQ(gp.flag, c.flag);
        c.check(gp);
        EXPECT_EQ(cap.err, c.err);
    }
}

// A field is written only when its value differs from the default, so the second row sets three
// flags and still produces no text. The order of the lines is fixed by the writer: the last row
// gives its options nearly backwards and still gets the label first and the fill colour last.
TEST(CurveWrite, ExactLines)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},
        {"linetype=1 lw=1 fillcolor=1", ""},
        {"linetype=2 linelabel='Run 1'", "% linelabel = \"Run 1\"\n% linetype  = 2\n"},
        {"fillcolor=3 filltype=2 mc=4 mt=5 ms=6 lc=7 lt=8 lw=9 linelabel=L",
         "% linelabel = \"L\"\n"
         "% linewidth = 9\n"
         "% linetype  = 8\n"
         "% linecolor = 7\n"
         "% markersize  = 6\n"
         "% markertype  = 5\n"
         "% markercolor = 4\n"
         "% filltype  = 2\n"
         "% fillcolor = 3\n"},
    };
    for (auto [options, lines] : cases) {
        SCOPED_TRACE(options);
        EXPECT_EQ(written(parse_curve(options)), lines);
    }
}

// Writing and reading back must restore the record. Each value here differs from its default,
// since the writer would otherwise leave it out and the check for empty text would fail.
TEST(CurveWrite, RoundTripOfEveryWritableItem)
{
    const char *cases[] = {
        "linelabel='Run 1'", "linewidth=0", "linetype=3", "linecolor=-1", "markersize=4",
        "markertype=2", "markercolor=0", "filltype=5", "fillcolor=9",
    };
    for (const char *options : cases) {
        SCOPED_TRACE(options);
        CNcurve_property first = parse_curve(options);
        const std::string text = written(first);
        EXPECT_NE(text, "");
        // Starts from defaults, so an item lost in the written text shows up as a difference from
        // first.
        CNcurve_property again;
        auto left = apply_written(text, [&](const char *k, const char *v) {
            return CNparse_curve_property(&again, k, v, 0);
        });
        EXPECT_TRUE(left.empty());
        EXPECT_EQ(again.flag, first.flag);
        // Together with the flag check above, this compares the whole record and not just the item
        // under test.
        EXPECT_EQ(printed(again), printed(first));
    }
}

// Only three items are given, so the other lines pin the defaults: sizes, width and line colour
// are 1, while marker type and fill type are 0.
TEST(CurvePrint, Format)
{
    CNcurve_property cp = parse_curve("linelabel=abc lt=2 mc=-1");
    EXPECT_EQ(printed(cp), "Label      = \"abc\"\n"
                           "Linewidth  = 1\n"
                           "Linetype   = 2\n"
                           "Linecolor  = 1\n"
                           "Markersize = 1\n"
                           "Markertype = 0\n"
                           "Markercolor= -1\n"
                           "Filltype   = 0\n"
                           "Fillcolor  = 1\n");
}

// The merge copies only the fields whose bits are set in the source and adds those bits to the
// destination's flag. Here only the line type crosses over; the width and label parsed into dest
// stay as they were.
TEST(CurveMerge, FlaggedItemsAndTheLabel)
{
    CNcurve_property dest = parse_curve("linelabel=keep lw=5");
    CNcurve_property src;
    src.linetype = 4;
    src.markertype = 3;   // not flagged
    // Set by hand because assigning a field directly does not flag it; only the parser does that.
    src.flag = CN_CV_LINETYPE;
    CNset_curve_property(&dest, &src);
    EXPECT_EQ(dest.linetype, 4);
    EXPECT_EQ(dest.markertype, 0);
    EXPECT_EQ(dest.linewidth, 5);
    EXPECT_STREQ(dest.linelabel.c_str(), "keep");
    EXPECT_EQ(dest.flag, CN_CV_LINELABEL | CN_CV_LINEWIDTH | CN_CV_LINETYPE);

    // a flagged null label removes the destination's label
    src.flag = CN_CV_LINELABEL;
    // src never had a label, so the flagged null is copied as it is. Dataset contours follow the
    // opposite rule and keep the old value.
    CNset_curve_property(&dest, &src);
    EXPECT_EQ(dest.linelabel.c_str(), nullptr);

    // A null source gives an error message and the call returns normally.
    Captured c = capture([&] { CNset_curve_property(&dest, nullptr); });
    EXPECT_EQ(c.err, "Error in CNset_curve_property() : Null curve property!\n");
}

// Follows the records through creation, clearing, resetting and deletion. A new record must print
// the same as a default-constructed one.
TEST(CurveRecords, MakeDefaultsAndDelete)
{
    auto cp = CNmake_curve_property();
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(printed(*cp), printed(CNcurve_property{}));
    EXPECT_EQ(cp->markertype, 0);
    EXPECT_EQ(cp->fillcolor, 1);
    cp->linelabel = CNstring("x");
    // Releases what the fields hold but leaves the record itself usable, so the test can go on
    // filling it.
    CNdelete_curve_property_fields(cp.get());
    EXPECT_EQ(cp->linelabel.c_str(), nullptr);
    cp->linelabel = CNstring("y");
    cp->linetype = 5;
    cp->flag = CN_CV_LINETYPE;
    // Must undo the new label, the line type and the flag word; the flag needs its own check below
    // because the printer does not show it.
    CNset_default_curve_property(cp.get());
    EXPECT_EQ(printed(*cp), printed(CNcurve_property{}));
    EXPECT_EQ(cp->flag, 0);
    // Clears the caller's pointer too, so cp must not be used after this call.
    CNdelete_curve_property(cp);
    EXPECT_EQ(cp, nullptr);

    CNgbcurve_property gp = parse_gbcurve("dlinelabel=a dmarkermax=2 dfillchange=true");
    // Frees the label first; the call after it restores the numbers, taking dmarkermax from 2 back
    // to 13 and the fill switch from on to off.
    CNdelete_gbcurve_property_fields(&gp);
    EXPECT_EQ(gp.dlinelabel.c_str(), nullptr);
    CNset_default_gbcurve_property(&gp);
    EXPECT_EQ(gp.flag, 0);
    EXPECT_EQ(gp.dmarkermax, 13);
    EXPECT_EQ(gp.dfillchange, 0);
    EXPECT_EQ(gp.dfillmax, 8);
    EXPECT_EQ(gp.dlinemax, 10);
}

} // namespace
