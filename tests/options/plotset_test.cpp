// Plotset properties: keyword table, side effects, merge and the option writer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "options/plotset_property.h"
#include "options_helpers.h"

namespace {

// Options of one line parsed into a fresh record; the untaken keywords and
// the messages are kept for the checks.
struct Parsed {
    CNplotset_property pt;
    std::vector<std::string> left;
    Captured cap;
};

// Parsing runs inside capture(), which takes over both standard streams, and Google Test allows
// one capturer per stream at a time. Call this helper outside any other capture, as the tests do,
// and read the messages from cap afterwards.
Parsed parse(const std::string &options)
{
    Parsed p;
    p.cap = capture([&] {
        p.left = apply_options(options, [&](const char *k, const char *v) {
            return CNparse_plotset_property(&p.pt, k, v, 0);
        });
    });
    return p;
}

// The writer's third argument is left at its default here; the test of grid blocks calls the
// writer directly because it has to vary that argument.
std::string written(const CNplotset_property &pt)
{
    std::string out;
    CNwrite_plotset_options(out, &pt);
    return out;
}

// Printed text stands in for an equality test of two records, so a field is compared only as far
// as the printer shows it. That is why the round trip also compares flag on its own.
std::string printed(const CNplotset_property &pt)
{
    return capture([&] { CNprint_plotset_property(&pt); }).out;
}

// One row of the parser table: flag is the exact bit set expected, including bits set as a side
// effect, and err is the exact text on standard error, with an empty string meaning silence.
// std::function lets lambdas of different types share one array.
struct ParseCase {
    const char *options;
    int flag;
    std::function<void(const CNplotset_property &)> check;
    const char *err;
};

// Keywords on a line are applied from left to right to one record, and each row starts from a
// fresh one, so a row's side effects cannot reach the next.
TEST(PlotsetParse, FieldsFlagsSideEffectsAndMessages)
{
    using P = const CNplotset_property &;
    const ParseCase cases[] = {
        {"xlabel='Time (s)' subtitle=Sub", CN_PS_LABELS,
         [](P p) {
             EXPECT_STREQ(p.xlabel.c_str(), "Time (s)");
             EXPECT_STREQ(p.subtitle.c_str(), "Sub");
             // All labels share the one bit CN_PS_LABELS, so the flag cannot tell which label was
             // given. A null pointer marks the ones that were not.
             EXPECT_EQ(p.ylabel.c_str(), nullptr);
         },
         ""},
        {"xflip yflip=on xabs=t yabs=true zabs=TRUE xlog ylog zlog",
         CN_PS_XFLIP | CN_PS_YFLIP | CN_PS_XABS | CN_PS_YABS | CN_PS_ZABS | CN_PS_XLOG |
             CN_PS_YLOG | CN_PS_ZLOG,
         [](P p) {
             // A keyword without a value, such as xflip or xlog here, counts as TRUE, just like
             // on, t, true and TRUE. The sum reaches 8 when each of the eight switches holds 1.
             EXPECT_EQ(p.xflip + p.yflip + p.xabs + p.yabs + p.zabs + p.xlog + p.ylog + p.zlog, 8);
         },
         ""},
        {"grid", CN_PS_GRID, [](P p) { EXPECT_EQ(p.grid, 1); }, ""},
        // a tick count turns automatic ranging of its axis off
        {"xticks=5", CN_PS_XTICKS | CN_PS_XAUTORANGE,
         [](P p) {
             EXPECT_EQ(p.xticks, 5);
             EXPECT_EQ(p.xautorange, 0);
             EXPECT_EQ(p.yautorange, 1);
         },
         ""},
        {"xticks=60", CN_PS_XTICKS | CN_PS_XAUTORANGE,
         [](P p) {
             // An out-of-range count is replaced by the default 4, not clamped to the limit of 50.
             // The keyword still counts as given, so its bit is set and automatic ranging goes off
             // as for a valid count.
             EXPECT_EQ(p.xticks, 4);
             EXPECT_EQ(p.xautorange, 0);
         },
         "   Options : *** xticks    = 60 is greater than allowed value (50)!\n"
         "             *** xticks    reset to 4\n"},
        {"zticks=0", CN_PS_ZTICKS | CN_PS_ZAUTORANGE, [](P p) { EXPECT_EQ(p.zticks, 4); },
         "   Options : *** zticks    = 0 is less than allowed value! (1)\n"
         "             *** zticks    reset to 4\n"},
        // the order of keywords on a line matters
        {"xticks=5 xautorange=true", CN_PS_XTICKS | CN_PS_XAUTORANGE,
         [](P p) { EXPECT_EQ(p.xautorange, 1); }, ""},
        {"xautorange=true xticks=5", CN_PS_XTICKS | CN_PS_XAUTORANGE,
         [](P p) { EXPECT_EQ(p.xautorange, 0); }, ""},
        {"yticks=3 zticks=7", CN_PS_YTICKS | CN_PS_YAUTORANGE | CN_PS_ZTICKS | CN_PS_ZAUTORANGE,
         [](P p) {
             EXPECT_EQ(p.yticks, 3);
             EXPECT_EQ(p.zticks, 7);
             EXPECT_EQ(p.yautorange + p.zautorange, 0);
             EXPECT_EQ(p.xautorange, 1);
         },
         ""},
        {"autorange=false", CN_PS_XAUTORANGE | CN_PS_YAUTORANGE | CN_PS_ZAUTORANGE,
         [](P p) { EXPECT_EQ(p.xautorange + p.yautorange + p.zautorange, 0); }, ""},
        // equal scaling and fitting the page exclude each other; a ratio ends both
        {"equalscale=true", CN_PS_EQUALSCALE | CN_PS_FITPAGE,
         [](P p) {
             // One keyword settles both switches and flags both bits, so a later merge carries the
             // pair together and cannot leave the two contradicting each other.
             EXPECT_EQ(p.equalscale, 1);
             EXPECT_EQ(p.fitpage, 0);
         },
         ""},
        {"fitpage=false", CN_PS_EQUALSCALE | CN_PS_FITPAGE,
         [](P p) {
             EXPECT_EQ(p.equalscale, 1);
             EXPECT_EQ(p.fitpage, 0);
         },
         ""},
        {"equalscale=true xyratio=2", CN_PS_EQUALSCALE | CN_PS_FITPAGE | CN_PS_XYRATIO,
         [](P p) {
             // Reading left to right, equalscale=true first gives equalscale 1 and fitpage 0, then
             // xyratio=2 clears equalscale again. The bits of both switches stay set beside the
             // one of the ratio.
             EXPECT_EQ(p.xyratio, 2.0);
             EXPECT_EQ(p.equalscale, 0);
             EXPECT_EQ(p.fitpage, 0);
         },
         ""},
        {"xyratio=2 fitpage=true", CN_PS_EQUALSCALE | CN_PS_FITPAGE | CN_PS_XYRATIO,
         [](P p) {
             // In this order the ratio first clears both switches and fitpage=true then turns
             // fitting back on. The flag equals that of a line where the ratio comes last, so only
             // the field values tell the two apart.
             EXPECT_EQ(p.fitpage, 1);
             EXPECT_EQ(p.equalscale, 0);
         },
         ""},
        {"xyratio=0.005", CN_PS_EQUALSCALE | CN_PS_FITPAGE | CN_PS_XYRATIO,
         [](P p) { EXPECT_EQ(p.xyratio, 0.75); },
         "   Options : *** xyratio   = 0.005 is less than allowed value (0.010000)!\n"
         "             *** xyratio   reset to 0.75\n"},
        {"xscale=0", CN_PS_XSCALE, [](P p) { EXPECT_EQ(p.xscale, 1.0); },
         "   Options : *** xscale    = 0 is less than allowed value (0.000000)!\n"
         "             *** xscale    reset to 1\n"},
        {"xscale=1e6 yscale=2 zscale=3", CN_PS_XSCALE | CN_PS_YSCALE | CN_PS_ZSCALE,
         [](P p) {
             EXPECT_EQ(p.xscale, 1e6);
             EXPECT_EQ(p.yscale, 2.0);
             EXPECT_EQ(p.zscale, 3.0);
         },
         ""},
        {"overlay=off sidelabel=false", CN_PS_OVERLAY | CN_PS_SIDELABEL,
         [](P p) { EXPECT_EQ(p.overlay + p.sidelabel, 0); }, ""},
        // xmin and vxmin name the same item
        {"xmin=3 vxmax=4 ymin=-1 vymax=5 zmin=6 zmax=7",
         CN_PS_VXMIN | CN_PS_VXMAX | CN_PS_VYMIN | CN_PS_VYMAX | CN_PS_VZMIN | CN_PS_VZMAX,
         [](P p) {
             EXPECT_EQ(p.vxmin, 3.0);
             EXPECT_EQ(p.vxmax, 4.0);
             EXPECT_EQ(p.vymin, -1.0);
             EXPECT_EQ(p.vymax, 5.0);
             EXPECT_EQ(p.vzmin, 6.0);
             EXPECT_EQ(p.vzmax, 7.0);
             EXPECT_EQ(p.pxmin, 0.0);   // the plot limits have no keyword
         },
         ""},
        // a bad boolean word is still recognised: the item becomes FALSE
        {"overlay=maybe", CN_PS_OVERLAY, [](P p) { EXPECT_EQ(p.overlay, 0); }, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        Parsed p = parse(c.options);
        // No keyword may be left over, even in rows with a bad value: the parser takes such a pair
        // and resets the item instead of handing it back.
        EXPECT_TRUE(p.left.empty());
        EXPECT_EQ(p.pt.flag, c.flag);
        c.check(p.pt);
        // Only standard error is compared here. The complaint about a bad boolean word goes to
        // standard output and has its own test below.
        EXPECT_EQ(p.cap.err, c.err);
    }
}

TEST(PlotsetParse, UnknownKeywordIsLeftForOthers)
{
    Parsed p = parse("grid cstep=2 XLOG linewidth=3");
    // The untaken keywords keep their order from the line, while XLOG is taken in capitals, so
    // keyword matching ignores case.
    EXPECT_EQ(p.left, (std::vector<std::string>{"cstep", "linewidth"}));
    EXPECT_EQ(p.pt.flag, CN_PS_GRID | CN_PS_XLOG);

    CNplotset_property fresh;
    const std::string before = printed(fresh);
    // A return of 0 is what makes apply_line keep a keyword for another parser, so an unknown one
    // must also leave the record as it was.
    EXPECT_EQ(CNparse_plotset_property(&fresh, "nosuch", "1", 0), 0);
    EXPECT_EQ(printed(fresh), before);
}

TEST(PlotsetParse, BadBooleanWordIsReportedOnStandardOutput)
{
    Parsed p = parse("overlay=maybe");
    EXPECT_EQ(p.cap.out, "   Options : *** overlay   - Unknown keyvalue = \"maybe\"\n"
                         "             *** Allowed values are :\"TRUE\" \"FALSE\" \"ON\" \"OFF\"\n");
}

// An item at its default is normally left out even when flagged: xticks=60 falls back to 4, so
// only the xautorange line remains. Bounds are the exception noted below. A ratio of 0.75 is also
// written after fitpage = FALSE, since that line read alone would turn equalscale on and the ratio
// line is what clears it again.
TEST(PlotsetWrite, ExactLines)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},
        {"grid=false fitpage=true overlay=on", ""},
        {"xyratio=2", "% fitpage   = FALSE\n% xyratio   = 2.000000\n"},
        {"xmin=3", "% xmin      = 3\n"},
        {"vxmin=3", "% xmin      = 3\n"},
        // a bound given with its default value is written: bounds go by flag
        {"ymax=1", "% ymax      = 1\n"},
        {"fitpage=false", "% equalscale= TRUE\n% fitpage   = FALSE\n"},
        {"overlay=off", "% overlay   = FALSE\n"},
        {"xticks=60", "% xautorange= FALSE\n"},
        {"xticks=5 xautorange=true", "% xticks    = 5\n% xautorange= TRUE\n"},
        {"xyratio=2 fitpage=true", "% xyratio   = 2.000000\n% fitpage   = TRUE\n"},
        {"xyratio=2 equalscale=true",
         "% equalscale= TRUE\n% fitpage   = FALSE\n% xyratio   = 2.000000\n% equalscale= TRUE\n"},
        {"xyratio=0.75", "% fitpage   = FALSE\n% xyratio   = 0.750000\n"},
        // a label holding double quotes goes between single ones
        {"xlabel='say \"hi\"'", "% xlabel    = 'say \"hi\"'\n"},
        {"xlabel=\"50\\# done\"", "% xlabel    = \"50\\# done\"\n"},
        {"xscale=nan", "% xscale    = nan\n"},
        // everything, to check the order of the lines
        {"zmax=9 vymin=0.5 xmin=1 sidelabel=off overlay=off zscale=3 xscale=2.5 xyratio=0.5 "
         "autorange=false zticks=2 xticks=7 zlog ylog xlog zabs yabs xabs yflip xflip grid "
         "subtitle=S comment=C toplabel=T zlabel=Z ylabel=Y xlabel=X",
         "% xlabel    = \"X\"\n"
         "% ylabel    = \"Y\"\n"
         "% zlabel    = \"Z\"\n"
         "% toplabel  = \"T\"\n"
         "% comment   = \"C\"\n"
         "% subtitle  = \"S\"\n"
         "% grid      = TRUE\n"
         "% xflip     = TRUE\n"
         "% yflip     = TRUE\n"
         "% xabs      = TRUE\n"
         "% yabs      = TRUE\n"
         "% zabs      = TRUE\n"
         "% xlog      = TRUE\n"
         "% ylog      = TRUE\n"
         "% zlog      = TRUE\n"
         "% xticks    = 7\n"
         "% zticks    = 2\n"
         "% xautorange= FALSE\n"
         "% yautorange= FALSE\n"
         "% zautorange= FALSE\n"
         "% fitpage   = FALSE\n"
         "% xyratio   = 0.500000\n"
         "% xscale    = 2.5\n"
         "% zscale    = 3\n"
         "% overlay   = FALSE\n"
         "% sidelabel = FALSE\n"
         "% xmin      = 1\n"
         "% ymin      = 0.5\n"
         "% zmax      = 9\n"},
    };
    for (auto [options, lines] : cases) {
        SCOPED_TRACE(options);
        // parse() has already swallowed any warnings, such as the one for xticks=60, so this
        // compares nothing but the option lines. Their order comes from the writer and not from
        // the input, which the last row shows by giving its keywords in a very different order.
        EXPECT_EQ(written(parse(options).pt), lines);
    }
}

TEST(PlotsetWrite, GridBlocksTakeThePlotRangeOfTheirAxesWithTheV)
{
    // One parsed record serves all rows, so any difference in the output comes from the grid_axes
    // argument alone.
    const auto r = parse("xmin=1 ymin=2 zmin=3 xmax=4 ymax=5 zmax=6");
    struct Row {
        // Counts the leading axes whose bounds get the v prefix: 2 gives vxmin and vymin but plain
        // zmin, 3 covers z as well, and 0 leaves all three plain. Both spellings are read into the
        // same field, so the values are unaffected.
        int grid_axes;
        const char *lines;
    } rows[] = {
        {0, "% xmin      = 1\n% ymin      = 2\n% zmin      = 3\n"
            "% xmax      = 4\n% ymax      = 5\n% zmax      = 6\n"},
        {2, "% vxmin     = 1\n% vymin     = 2\n% zmin      = 3\n"
            "% vxmax     = 4\n% vymax     = 5\n% zmax      = 6\n"},
        {3, "% vxmin     = 1\n% vymin     = 2\n% vzmin     = 3\n"
            "% vxmax     = 4\n% vymax     = 5\n% vzmax     = 6\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.grid_axes);
        std::string out;
        CNwrite_plotset_options(out, &r.pt, row.grid_axes);
        EXPECT_EQ(out, row.lines);
    }
}

TEST(PlotsetWrite, LabelsAreWrittenWhateverTheFlag)
{
    // The flag stays 0 because the label is assigned without the parser. The writer goes by
    // whether the pointer is null, unlike the merge, which needs CN_PS_LABELS before it copies a
    // label.
    CNplotset_property pt;
    pt.comment = CNstring("set directly");
    EXPECT_EQ(written(pt), "% comment   = \"set directly\"\n");
}

// Written lines are themselves parsed with side effects, so their order has to rebuild the final
// state. For xyratio=2 equalscale=true, the ratio line clears equalscale and a second equalscale =
// TRUE after it sets it again; dropping that repeated line would read back as 0.
TEST(PlotsetWrite, RoundTripOfEveryWritableItem)
{
    const char *cases[] = {
        "xlabel='Time (s)'", "ylabel=Y", "zlabel=Z", "toplabel='A title'",
        "comment='say \"hi\" now'", "subtitle=(sub)", "grid", "xflip", "yflip", "xabs", "yabs",
        "zabs", "xlog", "ylog", "zlog", "xticks=5", "yticks=6", "zticks=50",
        "xautorange=false", "yautorange=false", "zautorange=false", "autorange=false",
        "equalscale=true", "fitpage=false", "xyratio=2", "xyratio=0.25", "xscale=1e6",
        "yscale=0.125", "zscale=3", "overlay=off", "sidelabel=off", "xmin=-3.5", "xmax=2e-7",
        "ymin=1", "ymax=4", "zmin=5", "zmax=1e+300",
        // items that reading another written line changes again
        "xticks=5 xautorange=true", "zticks=3 zautorange=true yticks=2 yautorange=on",
        "xyratio=2 fitpage=true", "xyratio=2 equalscale=true", "xyratio=0.75",
        "xyratio=3 equalscale=on fitpage=off",
    };
    for (const char *options : cases) {
        SCOPED_TRACE(options);
        Parsed first = parse(options);
        const std::string text = written(first.pt);
        // Guards against an empty pass: options that only restate defaults could write nothing,
        // and two fresh records would then compare equal field by field. A new case needs at least
        // one item that the writer puts out.
        EXPECT_NE(text, "");
        CNplotset_property again;
        // All written lines go into the same record, so a later line can override what an earlier
        // one changed, as when xautorange = TRUE follows the xticks line that switched it off.
        auto left = apply_written(text, [&](const char *k, const char *v) {
            return CNparse_plotset_property(&again, k, v, 0);
        });
        EXPECT_TRUE(left.empty());
        // Flags must match exactly, because bits raised only as side effects, such as the
        // autorange bit of a tick count, also decide what a later merge copies.
        EXPECT_EQ(again.flag, first.pt.flag);
        EXPECT_EQ(printed(again), printed(first.pt));
    }
}

// Google Test builds a new fixture object for each test, so changes to dest and src never carry
// over. SetUp gives dest two labels but leaves its flag at 0, which lets a test see whether a
// merge replaced or kept them.
class PlotsetMerge : public testing::Test {
protected:
    void SetUp() override
    {
        dest.xlabel = CNstring("dest x");
        dest.ylabel = CNstring("dest y");
    }
    CNplotset_property dest;
    CNplotset_property src;
};

TEST_F(PlotsetMerge, CopiesFlaggedItemsOnly)
{
    src.grid = 1;   // not flagged: stays out
    src.xticks = 9;
    src.xautorange = 0;
    // The bits are set by hand because the parser would flag autorange together with the tick
    // count. Only this way can the source hold xautorange 0 without asking for it to be copied.
    src.flag = CN_PS_XTICKS;   // autorange not flagged
    src.vzmax = 5.0;
    src.flag |= CN_PS_VZMAX;
    src.vzmin = -5.0;   // not flagged
    CNset_plotset_property(&dest, &src);
    // The destination gains just the bits of the source. Its xautorange stays at the default 1
    // although the source holds 0, and vzmin stays 0 although the source holds -5.
    EXPECT_EQ(dest.flag, CN_PS_XTICKS | CN_PS_VZMAX);
    EXPECT_EQ(dest.xticks, 9);
    EXPECT_EQ(dest.xautorange, 1);
    EXPECT_EQ(dest.grid, 0);
    EXPECT_EQ(dest.vzmax, 5.0);
    EXPECT_EQ(dest.vzmin, 0.0);
}

// The shared label bit lets the labels through as a group, then each is judged by its own pointer:
// the null xlabel of the source leaves "dest x" alone, while the other two are replaced.
TEST_F(PlotsetMerge, NullSourceLabelsKeepTheDestinations)
{
    src.flag = CN_PS_LABELS;
    src.ylabel = CNstring("src y");
    src.toplabel = CNstring("src top");
    CNset_plotset_property(&dest, &src);
    EXPECT_STREQ(dest.xlabel.c_str(), "dest x");
    EXPECT_STREQ(dest.ylabel.c_str(), "src y");
    EXPECT_STREQ(dest.toplabel.c_str(), "src top");
    EXPECT_NE(dest.ylabel.c_str(), src.ylabel.c_str());   // a copy, not shared
}

TEST_F(PlotsetMerge, LabelsWithoutTheirBitAreNotCopied)
{
    src.ylabel = CNstring("src y");
    CNset_plotset_property(&dest, &src);
    EXPECT_STREQ(dest.ylabel.c_str(), "dest y");
}

TEST_F(PlotsetMerge, PlotLimitsAlwaysFollowTheSource)
{
    // No bit is set for these values, yet they arrive in dest and its flag remains 0. A merge
    // therefore overwrites these limits even when the source flags nothing.
    src.pxmin = -1.0;
    src.pzmax = 8.0;
    CNset_plotset_property(&dest, &src);
    EXPECT_EQ(dest.flag, 0);
    EXPECT_EQ(dest.pxmin, -1.0);
    EXPECT_EQ(dest.pzmax, 8.0);
}

TEST_F(PlotsetMerge, NullRecordsAreReported)
{
    Captured c = capture([&] {
        // A null on either side is reported and the call returns without touching the other
        // record; the label check after the capture confirms this for dest.
        CNset_plotset_property(&dest, nullptr);
        CNset_plotset_property(nullptr, &src);
        CNset_plotset_titles(&dest, nullptr);
    });
    EXPECT_EQ(c.err, "Error in CNset_plotset_property() : Null plotset property!\n"
                     "Error in CNset_plotset_property() : Null plotset property!\n"
                     "Error in CNset_plotset_titles() : Null plotset property!\n");
    EXPECT_STREQ(dest.xlabel.c_str(), "dest x");
}

TEST(PlotsetDefaults, SetDefaultAndDeleteFields)
{
    Parsed p = parse("xlabel=a grid xticks=3 xmin=2");
    // Deleting the fields releases the strings and leaves them null, but plain values such as grid
    // keep what they had. Setting the defaults is the separate step that resets those and the
    // flag.
    CNdelete_plotset_property_fields(&p.pt);
    EXPECT_EQ(p.pt.xlabel.c_str(), nullptr);
    EXPECT_EQ(p.pt.grid, 1);
    CNset_default_plotset_property(&p.pt);
    CNplotset_property fresh;
    EXPECT_EQ(printed(p.pt), printed(fresh));
    EXPECT_EQ(p.pt.flag, 0);
    // Comparing with a fresh record only proves that the constructor and the reset agree, so a few
    // defaults are pinned by value. The parser falls back to the same 4 and 0.75 on bad input.
    EXPECT_EQ(fresh.xticks, 4);
    EXPECT_EQ(fresh.fitpage, 1);
    EXPECT_EQ(fresh.xyratio, 0.75);
    CNdelete_plotset_property_fields(nullptr);
}

} // namespace
