// A reader's messages through a sink: with one installed nothing reaches
// the terminal, the sink gets the terminal's text byte for byte, and each
// line carries the severity and channel it is written with.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "file_helpers.h"
#include "input/message.h"
#include "model/dataset.h"
#include "model/dslist.h"
#include "reader/kelvaro.h"

namespace {

// Warnings on both streams, a block type nobody knows, a value out of range,
// a short grid and contour limits the wrong way round; the last block reads
// cleanly.
const char *const bad_file =
    "$ DATA=CURVE2D NAME=\"flags\"\n"
    "% grid=maybe nonsense=1 xticks=500\n"
    "0 1\n"
    "1\n"
    "1 2\n"
    "\n"
    "$ DATA=SPLINE9 NAME=\"what\"\n"
    "0 0\n"
    "\n"
    "$ DATA=CONTOUR NAME=\"short\"\n"
    "% nx=3 ny=2 cmin=2 cmax=1\n"
    "% xmin=0 xmax=1 ymin=0 ymax=1\n"
    "1 2 3\n"
    "4\n"
    "\n"
    "$ DATA=CONTOUR NAME=\"grid\"\n"
    "% nx=2 ny=2 contours=(0.5)\n"
    "0 1 1 0\n";

// Keeps the text of each channel as the terminal shows it.
class Recorder : public CNmessage_sink {
public:
    void message(CNseverity, CNchannel channel, std::string_view text) override
    {
        (channel == CNchannel::out ? out : err).append(text);
    }
    std::string out, err;
};

// Reads the file as qoxinfo and the API do; the number of datasets.
int read_file(const std::string &name, int verbose)
{
    CNdataset *dh = nullptr, *dt = nullptr;
    CNdslist *lh = nullptr, *lt = nullptr;
    int id = 0;
    CNread_kelvaro(name.c_str(), nullptr, 1, dh, dt, lh, lt, &id, verbose);
    int n = 0;
    for (CNdslist *d = lh; d; d = d->next, ++n) CNdelete_dataset(d->dataset);
    CNdelete_dslist_list(lh, lt);
    return n;
}

class MessageSinkRead : public filetest::ScratchFolder {
protected:
    MessageSinkRead() : ScratchFolder("pd_sink_", true) {}
};

TEST_F(MessageSinkRead, TheSinkGetsTheTerminalsTextAndTheTerminalNothing)
{
    filetest::write_file("bad.qox", bad_file);
    for (const char *name : {"bad.qox", "missing.qox"}) {
        for (int verbose : {0, 1}) {
            SCOPED_TRACE(std::string(name) + ", verbose " + std::to_string(verbose));
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const int plain = read_file(name, verbose);
            std::fflush(stdout);
            const std::string ref_out = testing::internal::GetCapturedStdout();
            const std::string ref_err = testing::internal::GetCapturedStderr();
            ASSERT_FALSE(ref_err.empty());

            Recorder r;
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            int collected;
            {
                CNmessage_scope scope(&r);
                collected = read_file(name, verbose);
            }
            std::fflush(stdout);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(collected, plain);
            EXPECT_EQ(r.out, ref_out);
            EXPECT_EQ(r.err, ref_err);
        }
    }
}

TEST_F(MessageSinkRead, EachLineHasItsSeverityAndChannel)
{
    filetest::write_file("bad.qox", bad_file);
    CNmessage_lines lines;
    {
        CNmessage_scope scope(&lines);
        EXPECT_EQ(read_file("bad.qox", 0), 3);
        EXPECT_EQ(read_file("missing.qox", 0), 0);
    }
    lines.finish();
    using S = CNseverity;
    using C = CNchannel;
    struct Row {
        S severity;
        C channel;
        const char *text;
    };
    const Row expected[] = {
        {S::info, C::out, "Reading QOX data from file \"bad.qox\" : "},
        {S::warning, C::out, "   Options : *** grid      - Unknown keyvalue = \"maybe\""},
        {S::warning, C::out, "             *** Allowed values are :\"TRUE\" \"FALSE\" \"ON\" \"OFF\""},
        {S::warning, C::err, "   warning : Invalid option \"nonsense=1\""},
        {S::warning, C::err, "   Options : *** xticks    = 500 is greater than allowed value (50)!"},
        {S::warning, C::err, "             *** xticks    reset to 4"},
        {S::warning, C::err, "   warning (line   4) CURVE2D : need 2 items"},
        {S::info, C::out, "   CURVE2D  : Read 1 curves"},
        {S::warning, C::out, "   ***Warning : unrecognized data-type \"spline9\""},
        {S::info, C::out, "   Skipping UNKNOWN data...(line 7)"},
        {S::warning, C::err,
         "   warning (line  16) RECTGRID: Too few points! Need 3 x 2 points (Found 4)"},
        {S::warning, C::err, "   ******* Assuming 0-values for the remaining grid points"},
        {S::warning, C::err, "   ***Error: contour-max < contour-min!"},
        {S::warning, C::err, "      Interchanging max and min contour limits..."},
        {S::warning, C::err, "   warning (line  18) RECTGRID: xmin and/or xmax has not been specified."},
        {S::warning, C::err, "   ******* Setting xmin=0 xmax=2"},
        {S::info, C::out, "Found 3 datasets."},
        {S::error, C::err, "cat : couldn't open file missing.qox"},
    };
    // in this order, with the other lines between them
    std::size_t at = 0;
    for (const Row &row : expected) {
        SCOPED_TRACE(row.text);
        while (at < lines.lines().size() && lines.lines()[at].text != row.text) ++at;
        ASSERT_LT(at, lines.lines().size());
        EXPECT_EQ(lines.lines()[at].severity, row.severity);
        EXPECT_EQ(lines.lines()[at].channel, row.channel);
    }
    // nothing that reads as a warning or an error is passed off as progress
    for (const CNmessage_line &l : lines.lines()) {
        if (l.severity != S::info) continue;
        SCOPED_TRACE(l.text);
        EXPECT_EQ(l.text.find("arning"), std::string::npos);
        EXPECT_EQ(l.text.find("rror"), std::string::npos);
        EXPECT_EQ(l.text.find("***"), std::string::npos);
        EXPECT_EQ(l.channel, C::out);
    }
}

} // namespace
