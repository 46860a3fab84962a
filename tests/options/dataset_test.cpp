// Dataset properties: keyword table, step-method selection, merge, writer,
// printer and spline descriptions.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "options/dataset_property.h"
#include "options_helpers.h"

namespace {

// Checks the dataset record by turning option strings into records and comparing flags, fields,
// error text and output. The parse helper runs a string through apply_options and returns the
// record, the keywords nobody claimed and the captured text together in one value. Contour steps
// are the main shared state: several keywords compete for one stepmethod, and the writer later
// uses it to choose which step line to emit. Later tests cover the writer, printer, merge,
// defaults and spline names, with the printed form standing for the whole record.
struct Parsed {
    CNdataset_property dp;
    std::vector<std::string> left;
    Captured cap;
};

// The record and the leftover list are filled inside the lambda, while cap is assigned once
// capture returns. A non-zero verbose makes the parser describe what it sets in cap.out.
Parsed parse(const std::string &options, int verbose = 0)
{
    Parsed p;
    p.cap = capture([&] {
        p.left = apply_options(options, [&](const char *k, const char *v) {
            return CNparse_dataset_property(&p.dp, k, v, verbose);
        });
    });
    return p;
}

// Collects the writer's output in a string that starts empty, so a result of "" means that no item
// was worth writing.
std::string written(const CNdataset_property &dp)
{
    std::string out;
    CNwrite_dataset_options(out, &dp);
    return out;
}

// Gives the fields as text for comparing two records. The flag word is not part of it and has to
// be checked separately.
std::string printed(const CNdataset_property &dp)
{
    return capture([&] { CNprint_dataset_property(&dp); }).out;
}

// The five ID switches together: printid sets all of them at once, and naming each one separately
// gives the same flag word.
constexpr int PR_ALL =
    CN_DS_PR_PTID | CN_DS_PR_NDID | CN_DS_PR_TRID | CN_DS_PR_RTID | CN_DS_PR_RGID;

// One row of the parse table. The flag must match exactly, including bits that a keyword sets as a
// side effect, and an empty err demands silence.
struct ParseCase {
    const char *options;
    int flag;
    std::function<void(const CNdataset_property &)> check;
    const char *err;
};

// Out-of-range numbers are reported and replaced but still flagged, as in the curve record. The
// replacement is a fixed value for the item: stepsize=-1 gives 0.1, nsteps=99 gives 10 and
// linetypes=4 gives 2.
TEST(DatasetParse, FieldsFlagsSideEffectsAndMessages)
{
    using P = const CNdataset_property &;
    const ParseCase cases[] = {
        {"cstep=0.5", CN_DS_CSTEP | CN_DS_STEPMETHOD,
         [](P d) {
             // A step keyword also selects its own method, which is why each such row carries
             // CN_DS_STEPMETHOD besides the bit of the value.
             EXPECT_EQ(d.cstep, 0.5);
             EXPECT_EQ(d.stepmethod, CN_STEP_SIZE);
         },
         ""},
        {"stepsize=-1", CN_DS_CSTEP | CN_DS_STEPMETHOD, [](P d) { EXPECT_EQ(d.cstep, 0.1); },
         "   Options : *** stepsize  = -1 is less than allowed value (0.000000)!\n"
         "             *** stepsize  reset to 0.1\n"},
        {"nsteps=99", CN_DS_NSTEPS | CN_DS_STEPMETHOD,
         [](P d) {
             // The count is reset to 10, but the method still switches to counting, just as it
             // would for a valid number.
             EXPECT_EQ(d.nsteps, 10);
             EXPECT_EQ(d.stepmethod, CN_STEP_COUNT);
         },
         "   Options : *** nsteps    = 99 is greater than allowed value (50)!\n"
         "             *** nsteps    reset to 10\n"},
        // the last step keyword decides the method; the others keep their values
        {"cstep=0.5 nsteps=20", CN_DS_CSTEP | CN_DS_NSTEPS | CN_DS_STEPMETHOD,
         [](P d) {
             // Both values are stored and flagged; only stepmethod tells which one is in force.
             // With the keywords in the other order it would be CN_STEP_SIZE.
             EXPECT_EQ(d.cstep, 0.5);
             EXPECT_EQ(d.nsteps, 20);
             EXPECT_EQ(d.stepmethod, CN_STEP_COUNT);
         },
         ""},
        {"nsteps=20 logsteps=3", CN_DS_NSTEPS | CN_DS_LOGZSTEP | CN_DS_STEPMETHOD,
         [](P d) {
             EXPECT_EQ(d.logzstep, 3);
             EXPECT_EQ(d.stepmethod, CN_STEP_LOG);
         },
         ""},
        {"logzsteps=11", CN_DS_LOGZSTEP | CN_DS_STEPMETHOD, [](P d) { EXPECT_EQ(d.logzstep, 1); },
         "   Options : *** logzsteps = 11 is greater than allowed value (10)!\n"
         "             *** logzsteps reset to 1\n"},
        {"contours=(1,2,5)", CN_DS_CONTOURS | CN_DS_STEPMETHOD,
         [](P d) {
             // The parentheses only delimit the value and are removed; the list is kept as text,
             // commas included.
             EXPECT_STREQ(d.contours.c_str(), "1,2,5");
             EXPECT_EQ(d.stepmethod, CN_STEP_LEVELS);
         },
         ""},
        {"contmax=10 cmin=-2", CN_DS_CMAX | CN_DS_CMIN,
         [](P d) {
             // The limits do not count as step keywords, so the method keeps its default and its
             // bit stays clear.
             EXPECT_EQ(d.cmax, 10.0);
             EXPECT_EQ(d.cmin, -2.0);
             EXPECT_EQ(d.stepmethod, CN_STEP_SIZE);
         },
         ""},
        {"logx logy=on logz=t", CN_DS_LOGX | CN_DS_LOGY | CN_DS_LOGZ,
         [](P d) { EXPECT_EQ(d.logx + d.logy + d.logz, 3); }, ""},
        {"linetypes=4", CN_DS_LINETYPES, [](P d) { EXPECT_EQ(d.linetypes, 2); },
         "   Options : *** linetypes = 4 is greater than allowed value (3)!\n"
         "             *** linetypes reset to 2\n"},
        {"contstyle=3", CN_DS_CONTSTYLE, [](P d) { EXPECT_EQ(d.contstyle, 3); }, ""},
        {"contfill=true", CN_DS_CONTSTYLE, [](P d) { EXPECT_EQ(d.contstyle, 2); }, ""},
        {"contstyle=3 contfill=false", CN_DS_CONTSTYLE, [](P d) { EXPECT_EQ(d.contstyle, 1); },
         ""},
        {"contlabel=off", CN_DS_CONTLABEL, [](P d) { EXPECT_EQ(d.contlabel, 0); }, ""},
        {"interpolate=2", CN_DS_CONTINTRP, [](P d) { EXPECT_EQ(d.contintrp, 2); }, ""},
        {"interp=-1", CN_DS_CONTINTRP, [](P d) { EXPECT_EQ(d.contintrp, 0); },
         "   Options : *** interp    = -1 is less than allowed value! (0)\n"
         "             *** interp    reset to 0\n"},
        {"contclip meshplot boundary=false fillbound",
         CN_DS_CONTCLIP | CN_DS_MESHPLOT | CN_DS_BOUNDARY | CN_DS_FILLBND,
         [](P d) {
             // A keyword without a value reads as true, which is how contclip, meshplot and
             // fillbound are set here.
             EXPECT_EQ(d.contclip + d.meshplot + d.fillbnd, 3);
             EXPECT_EQ(d.boundary, 0);
         },
         ""},
        {"fillbnd=true", CN_DS_FILLBND, [](P d) { EXPECT_EQ(d.fillbnd, 1); }, ""},
        {"vlog vlogscale=2 vscale=-1 vhead=off vtail",
         CN_DS_VLOG | CN_DS_VLOGSCALE | CN_DS_VSCALE | CN_DS_VHEAD | CN_DS_VTAIL,
         [](P d) {
             // Mixes the three forms of a switch with two numbers. Only vscale is faulty, so it
             // goes back to 1 with a message while the items on either side are kept.
             EXPECT_EQ(d.vlog, 1);
             EXPECT_EQ(d.vlogscale, 2.0);
             EXPECT_EQ(d.vscale, 1.0);
             EXPECT_EQ(d.vhead, 0);
             EXPECT_EQ(d.vtail, 1);
         },
         "   Options : *** vscale    = -1 is less than allowed value (0.000000)!\n"
         "             *** vscale    reset to 1\n"},
        {"spline=9", CN_DS_SPLINE, [](P d) { EXPECT_EQ(d.spline, 9); }, ""},
        // beyond the range of the short field: saturated, not wrapped to another type
        {"spline=70000", CN_DS_SPLINE, [](P d) { EXPECT_EQ(d.spline, SHRT_MAX); }, ""},
        {"splinetype=-2", CN_DS_SPLINE, [](P d) { EXPECT_EQ(d.spline, 1); },
         "   Options : *** splinetype = -2 is less than allowed value! (0)\n"
         "             *** splinetype reset to 1\n"},
        {"applyfill=false", CN_DS_APPLYFILL, [](P d) { EXPECT_EQ(d.applyfill, 0); }, ""},
        {"printid=on", PR_ALL,
         [](P d) { EXPECT_EQ(d.pr_ptID + d.pr_ndID + d.pr_trID + d.pr_rtID + d.pr_rgID, 5); },
         ""},
        {"pointid nodeid=true triaid=t rectid=on regionid", PR_ALL,
         [](P d) { EXPECT_EQ(d.pr_ptID + d.pr_ndID + d.pr_trID + d.pr_rtID + d.pr_rgID, 5); },
         ""},
        {"printid=on nodeid=off", PR_ALL,
         [](P d) {
             // printid turns on all five switches, then nodeid=off clears one of them. Its bit
             // stays in flag because the item was still given a value.
             EXPECT_EQ(d.pr_ndID, 0);
             EXPECT_EQ(d.pr_rgID, 1);
         },
         ""},
        {"annot=false", CN_DS_ANNOTATE, [](P d) { EXPECT_EQ(d.annotate, 0); }, ""},
        {"annotate=maybe", CN_DS_ANNOTATE, [](P d) { EXPECT_EQ(d.annotate, 0); }, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        Parsed p = parse(c.options);
        // An unclaimed keyword would mean that the row tests less than it appears to.
        EXPECT_TRUE(p.left.empty());
        EXPECT_EQ(p.dp.flag, c.flag);
        c.check(p.dp);
        EXPECT_EQ(p.cap.err, c.err);
    }
}

// With verbose on, the parser writes the value and then the CNsplinetype text of the method, here
// Catmull-Rom for type 4.
TEST(DatasetParse, VerboseSplineNamesTheMethod)
{
    Parsed p = parse("spline=4", 1);
    EXPECT_EQ(p.cap.out, "   Options : spline        = 4\n"
                         "             Interpolation Method    = Catmull-Rom Spline "
                         "(Interpolates through control points)\n");
}

// Keywords of other records come back in their original order, and the flags hold only what nsteps
// itself set.
TEST(DatasetParse, UnknownKeywordIsLeftForOthers)
{
    Parsed p = parse("nsteps=3 xlabel=x lw=2");
    EXPECT_EQ(p.left, (std::vector<std::string>{"xlabel", "lw"}));
    EXPECT_EQ(p.dp.flag, CN_DS_NSTEPS | CN_DS_STEPMETHOD);
}

// Types without a description of their own, such as 9 and -1, get the text for type 5. This
// matters because the parser accepts spline=9 and stores it unchanged.
TEST(SplineType, Descriptions)
{
    EXPECT_STREQ(CNsplinetype(0), "Linear (Spline Interpolation is NOT used)");
    EXPECT_STREQ(CNsplinetype(2), "Doubled Cubic B-Spline (Closer Approximation of control points)");
    EXPECT_STREQ(CNsplinetype(6), "Quadratic Bezier Spline (Hits midpoints of control points)");
    EXPECT_STREQ(CNsplinetype(5), "Cubic Bezier Spline (Hits midpoints of control points)");
    EXPECT_STREQ(CNsplinetype(9), CNsplinetype(5));
    EXPECT_STREQ(CNsplinetype(-1), CNsplinetype(5));
}

// Of the step values only the one chosen by stepmethod is written, so cstep=0.5 nsteps=20 yields
// just the nsteps line. A contour list gives no line at all. Switches and integers are skipped at
// their defaults, which is why contfill=false, meaning contstyle 1, writes nothing. The long row
// gives its options nearly in reverse to show that the order of the lines does not depend on the
// input.
TEST(DatasetWrite, ExactLines)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},
        {"nsteps=20", "% nsteps    = 20\n"},
        {"cstep=0.5 nsteps=20", "% nsteps    = 20\n"},
        {"nsteps=20 cstep=0.5", "% cstep     = 0.5\n"},
        {"logstep=2", "% logzstep  = 2\n"},
        {"contours=(1,2,5)", ""},
        {"contfill=true", "% contstyle = 2\n"},
        {"contfill=false", ""},
        {"printid=on", "% pointID   = TRUE\n% nodeID    = TRUE\n% triaID    = TRUE\n"
                       "% rectID    = TRUE\n% regionID  = TRUE\n"},
        {"cmax=10", "% cmax      = 10.000000\n"},
        // flagged doubles are written even with their default value
        {"cmin=0 vscale=1", "% cmin      = 0.000000\n% vscale = 1\n"},
        {"applyfill=false", "% applyfill    = FALSE\n"},
        {"vscale=2 vlogscale=3 cmin=-1 cmax=2 annotate=off regionid rectid triaid nodeid pointid "
         "applyfill=off spline=2 vtail vhead=off vlog fillbnd boundary=off meshplot contclip "
         "interp=1 contlabel=off linetypes=3 logz logy logx contstyle=3 logzstep=4",
         "% logzstep  = 4\n"
         "% contstyle = 3\n"
         "% logx      = TRUE\n"
         "% logy      = TRUE\n"
         "% logz      = TRUE\n"
         "% linetypes = 3\n"
         "% contlabel = FALSE\n"
         "% interp    = 1\n"
         "% contclip  = TRUE\n"
         "% meshplot  = TRUE\n"
         "% boundary  = FALSE\n"
         "% fillbnd   = TRUE\n"
         "% vlog      = TRUE\n"
         "% vhead     = FALSE\n"
         "% vtail     = TRUE\n"
         "% spline    = 2\n"
         "% applyfill    = FALSE\n"
         "% pointID   = TRUE\n"
         "% nodeID    = TRUE\n"
         "% triaID    = TRUE\n"
         "% rectID    = TRUE\n"
         "% regionID  = TRUE\n"
         "% annotate  = FALSE\n"
         "% cmax      = 2.000000\n"
         "% cmin      = -1.000000\n"
         "% vlogscale = 3\n"
         "% vscale = 2\n"},
    };
    for (auto [options, lines] : cases) {
        SCOPED_TRACE(options);
        // Compares the full text, so a change in spacing or number format fails as well: cmax is
        // printed with six decimals, vscale in the shortest form.
        EXPECT_EQ(written(parse(options).dp), lines);
    }
}

// Each value has to appear in the output to be read back, so switches and integers are given
// non-default values. The contour list is not among the cases because the writer produces no line
// for it.
TEST(DatasetWrite, RoundTripOfEveryWritableItem)
{
    const char *cases[] = {
        "cstep=0.25", "nsteps=20", "logzstep=3", "contstyle=3", "contfill=true", "logx", "logy",
        "logz", "linetypes=1", "contlabel=off", "interp=3", "contclip", "meshplot",
        "boundary=off", "fillbnd", "vlog", "vhead=off", "vtail", "spline=6", "applyfill=off",
        "printid", "pointid", "nodeid", "triaid", "rectid", "regionid", "annotate=off",
        "cmax=10.5", "cmin=-3", "vlogscale=2.5", "vscale=1e-3",
    };
    for (const char *options : cases) {
        SCOPED_TRACE(options);
        Parsed first = parse(options);
        const std::string text = written(first.dp);
        EXPECT_NE(text, "");
        // A default record, so that an item the text fails to carry cannot be hidden by an earlier
        // value.
        CNdataset_property again;
        auto left = apply_written(text, [&](const char *k, const char *v) {
            return CNparse_dataset_property(&again, k, v, 0);
        });
        EXPECT_TRUE(left.empty());
        // Side-effect bits must return too: cstep brings back the method bit, and the five lines
        // written for printid rebuild all five ID bits.
        EXPECT_EQ(again.flag, first.dp.flag);
        EXPECT_EQ(printed(again), printed(first.dp));
    }
}

// Pins the names, order and number formats of the printer. The contour list selects the level
// method, shown as 4. The untouched cstep prints as 0, which differs from the 0.1 that a rejected
// step size is reset to.
TEST(DatasetPrint, EveryFieldInOrder)
{
    Parsed p = parse("contours=(1,2) spline=1 cmax=2.5 vscale=3 meshplot");
    EXPECT_EQ(printed(p.dp), "contstyle = 1\n"
                             "step mtd  = 4\n"
                             "contours  = 1,2\n"
                             "cstep     = 0.000000\n"
                             "nsteps    = 10\n"
                             "logzstep  = 1\n"
                             "cmax      = 2.500000\n"
                             "cmin      = 0.000000\n"
                             "logx      = FALSE\n"
                             "logy      = FALSE\n"
                             "logz      = FALSE\n"
                             "linetypes = 2\n"
                             "contlabel = TRUE\n"
                             "contintrp = 0\n"
                             "contclip  = FALSE\n"
                             "meshplot  = TRUE\n"
                             "boundary  = TRUE\n"
                             "fillbnd   = FALSE\n"
                             "applyfill = TRUE\n"
                             "spline    = Cubic B-Spline (Approximates control points)\n"
                             "vlog      = FALSE\n"
                             "vlogscale = 1\n"
                             "vscale    = 3\n"
                             "vhead     = TRUE\n"
                             "vtail     = FALSE\n"
                             "pr_ptID   = FALSE\n"
                             "pr_ndID   = FALSE\n"
                             "pr_trID   = FALSE\n"
                             "pr_rtID   = FALSE\n"
                             "pr_rgID   = FALSE\n"
                             "annotate  = TRUE\n");
}

// The merge copies flagged fields only. The level list has a rule of its own, tested with a null
// list and then with a real one.
TEST(DatasetMerge, FlaggedItemsAndTheLevelList)
{
    CNdataset_property dest;
    dest.contours = CNstring("1,2");
    Parsed src = parse("cstep=0.5 nsteps=20 meshplot vscale=4");
    // Changed without its bit, to show that the merge goes by the flag and not by whether the
    // value differs.
    src.dp.logx = 1;   // not flagged
    CNset_dataset_property(&dest, &src.dp);
    // dest started with no bits set, so adding the source's bits must give exactly the source's
    // flag word.
    EXPECT_EQ(dest.flag, src.dp.flag);
    EXPECT_EQ(dest.cstep, 0.5);
    EXPECT_EQ(dest.nsteps, 20);
    // The method travels with the values: cstep and nsteps are both copied, and the count wins
    // because nsteps came last in the source string.
    EXPECT_EQ(dest.stepmethod, CN_STEP_COUNT);
    EXPECT_EQ(dest.meshplot, 1);
    EXPECT_EQ(dest.vscale, 4.0);
    EXPECT_EQ(dest.logx, 0);
    EXPECT_STREQ(dest.contours.c_str(), "1,2");

    // a flagged but null level list leaves the destination's alone
    CNdataset_property nolist;
    // Flagged by hand with no list behind it. A curve label in this state would be cleared by the
    // merge, but the contour list is kept.
    nolist.flag = CN_DS_CONTOURS;
    CNset_dataset_property(&dest, &nolist);
    EXPECT_STREQ(dest.contours.c_str(), "1,2");

    // Quotes delimit a value that contains spaces, so the whole list arrives as a single string.
    Parsed levels = parse("contours='0 5 10'");
    CNset_dataset_property(&dest, &levels.dp);
    EXPECT_STREQ(dest.contours.c_str(), "0 5 10");
    // Replaces the count method from the first merge, since parsing contours flagged the method as
    // well as the list.
    EXPECT_EQ(dest.stepmethod, CN_STEP_LEVELS);

    // A null destination is reported and the call returns without a merge.
    Captured c = capture([&] { CNset_dataset_property(nullptr, &dest); });
    EXPECT_EQ(c.err, "Error in CNset_dataset_property() : Null dataset property!\n");
}

// Clearing the fields drops the contour list; setting the defaults then has to restore the numbers
// and empty the flag word as well.
TEST(DatasetDefaults, SetDefaultAndDeleteFields)
{
    Parsed p = parse("contours=(1) nsteps=3");
    CNdelete_dataset_property_fields(&p.dp);
    EXPECT_EQ(p.dp.contours.c_str(), nullptr);
    CNset_default_dataset_property(&p.dp);
    EXPECT_EQ(p.dp.flag, 0);
    // Covers all the printed fields at once; the two checks that follow state the actual defaults,
    // which comparing two records would not reveal.
    EXPECT_EQ(printed(p.dp), printed(CNdataset_property{}));
    EXPECT_EQ(p.dp.nsteps, 10);
    EXPECT_EQ(p.dp.linetypes, 2);
    // Null is accepted here; the test passes if the call simply returns.
    CNdelete_dataset_property_fields(nullptr);
}

} // namespace
