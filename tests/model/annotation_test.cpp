// Annotations: '@' lines in, their written form out, and the printers.
#include <gtest/gtest.h>

#include <string>

#include "model/annotation.h"

namespace {

// One table row: the text goes through the parser and the resulting list through the writer. A row
// that creates nothing expects an empty written text, because the writer adds nothing for a null
// head.
struct LineCase {
    const char *line;       // as the reader hands it over: the '@' blanked
    // Number of annotations in a list that was empty before the call, so 0 or 1 here.
    int created;
    const char *written;
    // Compared with the complete captured stderr, so an empty string demands that the parser stays
    // silent.
    const char *err;
    bool reads_back = true;     // the written line recreates the annotation
};

// Coordinates are written even when zero, each item is followed by a blank, and other properties
// appear when they differ from the default. In the row with lw=40, the value exceeds 32 and is
// reset to 1, which is the default, so no linewidth is written although the option was given. Type
// words are matched without regard to case and "rect" is accepted for Rectangle.
const LineCase line_cases[] = {
    {" arrow x1=0 y1=0 x2=1 y2=1 lc=2 label=Flow", 1,
     "@ Arrow x1=0 y1=0 z1=0 x2=1 y2=1 z2=0 linelabel=\"Flow\" linecolor=2 \n", ""},
    {" RECT x1=1 y1=2 x2=3 y2=4", 1, "@ Rectangle x1=1 y1=2 z1=0 x2=3 y2=4 z2=0 \n", ""},
    {" rectangle z2=-0.5", 1, "@ Rectangle x1=0 y1=0 z1=0 x2=0 y2=0 z2=-0.5 \n", ""},
    {" circle x1=0", 0, "", "Error! Unrecognized annotation \"circle\"\n"},
    {" Circle", 0, "", "Error! Unrecognized annotation \"circle\"\n"},
    // "@" alone or with only a comment: the type word is absent
    {" ", 0, "", "Error! Unrecognized annotation \"\"\n"},
    {" \n", 0, "", "Error! Unrecognized annotation \"\"\n"},
    {" # only a comment", 0, "", "Error! Unrecognized annotation \"\"\n"},
    {"", 0, "", ""},
    {" text x1=1 y1=1 label='Peak value'", 1,
     "@ Text x1=1 y1=1 z1=0 linelabel=\"Peak value\" \n", ""},
    // labels are quoted so that they read back unchanged
    {" text x1=1 label='say \"hi\"'", 1, "@ Text x1=1 y1=0 z1=0 linelabel='say \"hi\"' \n", ""},
    {" text label=\"50\\# done\\\\\"", 1,
     "@ Text x1=0 y1=0 z1=0 linelabel=\"50\\# done\\\\\" \n", ""},
    {" point x1=2 y1=3", 1, "@ Point x1=2 y1=3 z1=0 markertype=4 \n", ""},
    // A point's marker type 0 is written although it is the default: the
    // line would otherwise read back as a point with its own marker type 4.
    {" point x1=2 y1=3 mt=0", 1, "@ Point x1=2 y1=3 z1=0 markertype=0 \n", ""},
    {" rect mt=0", 1, "@ Rectangle x1=0 y1=0 z1=0 x2=0 y2=0 z2=0 \n", ""},
    // values beyond the short range saturate instead of wrapping round into
    // another value (65535 would become -1, below the minimum when read back)
    {" line lt=65535 mc=70000", 1,
     "@ Line x1=0 y1=0 z1=0 x2=0 y2=0 z2=0 linetype=32767 markercolor=32767 \n", ""},
    {" text x1=1 x2=5 y2=6 ll=t", 1, "@ Text x1=1 y1=0 z1=0 linelabel=\"t\" \n", ""},
    {" line x1=0 y1=0 x2=1 y2=0 colour=3", 1, "@ Line x1=0 y1=0 z1=0 x2=1 y2=0 z2=0 \n",
     "warning : Invalid annotation option \"colour=3\"\n"},
    {" rect x1=1 lw=3 lt=2 ms=4 mc=5 ft=1 fc=6 abs=true clip=off", 1,
     "@ Rectangle x1=1 y1=0 z1=0 x2=0 y2=0 z2=0 linewidth=3 linetype=2 markersize=4 "
     "markercolor=5 filltype=1 fillcolor=6 absolute=TRUE doclip=FALSE \n", ""},
    {" Line X1=1.5e-7 y1=-2 LC=-1 lw=40", 1,
     "@ Line x1=1.5e-07 y1=-2 z1=0 x2=0 y2=0 z2=0 linecolor=-1 \n",
     "   Options : *** lw        = 40 is greater than allowed value (32)!\n"
     "             *** lw        reset to 1\n"},
    {" arrow x1 = ", 0, "", "bad # arg: arrow [arg=value] [arg=value]...\n"},
    // fields without a maximum saturate at the short range instead of wrapping
    {" rect ft=2147483648 mt=40000 lt=32767 fc=65537", 1,
     "@ Rectangle x1=0 y1=0 z1=0 x2=0 y2=0 z2=0 linetype=32767 markertype=32767 "
     "filltype=32767 fillcolor=32767 \n", ""},
    {" point x1=1 # mt=7", 1, "@ Point x1=1 y1=0 z1=0 markertype=4 \n", ""},
};

// Each row gets its own list: parse, compare the messages and the count, write, then feed the
// written text back into the same list and write again.
TEST(AnnotationLine, ReadsAndWritesBack)
{
    // A failed EXPECT does not leave the loop, so the remaining rows still run, and the trace
    // names the row that failed.
    for (const LineCase &row : line_cases) {
        SCOPED_TRACE(row.line);
        // The parser takes a writable char pointer, so the string literal of the row is copied
        // first.
        std::string line = row.line;
        // An empty list is a null head and a null tail; the parser updates both through
        // references.
        CNannotation *h = nullptr, *t = nullptr;
        // The capture has to be closed by GetCapturedStderr before the next one starts, since
        // googletest allows one stderr capture at a time.
        testing::internal::CaptureStderr();
        CNparse_annotation_line(line.data(), 1000, h, t, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.err);
        EXPECT_EQ(CNcount_annotations(h, t), row.created);
        // Rows that create nothing leave the head null, so it must not be dereferenced. Numbering
        // starts at 0 for the first annotation.
        if (h) {
            EXPECT_EQ(h->ID, 0);
        }
        std::string out;
        CNwrite_annotations(out, h);
        EXPECT_EQ(out, row.written);

        // The written line reads back to the same annotation.
        if (row.created && row.reads_back) {
            // Turn the output into what the reader hands over: the final newline is dropped and
            // the '@' is blanked, so "@ Rectangle x1=1 ... \n" is parsed as "  Rectangle x1=1 ...
            // ".
            std::string again = out.substr(0, out.size() - 1);
            again[0] = ' ';
            testing::internal::CaptureStderr();
            // The second annotation is appended to the same h and t, behind the first.
            CNparse_annotation_line(again.data(), 1000, h, t, 0);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            std::string both;
            CNwrite_annotations(both, h);
            // The list now holds two annotations, and both must be written as the same text. This
            // catches a value or a quoted label that changes on the way back in.
            EXPECT_EQ(both, out + out);
        }
        // Frees the original and the one that was read back, as both hang on this list.
        CNdelete_annotation_list(h, t);
    }
}

// With the last argument set to 1, the parser first echoes the options it was given, then prints
// the finished annotation with its defaults filled in.
TEST(AnnotationLine, VerboseEchoesCoordinatesAndTheResult)
{
    // z1 is left out on purpose for the comparison below: it gets no echo line, but the printed
    // point still shows z as 0.
    std::string line = " point x1=2 y1=3";
    CNannotation *h = nullptr, *t = nullptr;
    testing::internal::CaptureStdout();
    CNparse_annotation_line(line.data(), 1000, h, t, 1);
    // A missing label prints as "(null)", the point has its own marker type 4, and no "Point 2"
    // block appears because a point has one position.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "   ANNOTN  : x1            = 2\n"
              "   ANNOTN  : y1            = 3\n"
              "Annotation ID  : 0\n"
              "Annotation Type: Point\n"
              "Point 1:\n"
              "   x=          2\n"
              "   y=          3\n"
              "   z=          0\n"
              "Label      = \"(null)\"\n"
              "Linewidth  = 1\n"
              "Linetype   = 1\n"
              "Linecolor  = 0\n"
              "Markertype = 4\n"
              "Markercolor= 0\n"
              "Filltype   = 0\n"
              "Fillcolor  = 0\n"
              "Absolute   = FALSE\n"
              "Clip       = TRUE\n");
    CNdelete_annotation_list(h, t);
}

// Head and tail survive from one call to the next, so each accepted line goes to the end. The
// unknown word "bogus" must leave the list as it was and not stop the lines after it.
TEST(AnnotationLine, SeveralLinesAppendInOrder)
{
    const char *lines[] = {" line x2=1", " text label=a", " bogus", " arrow y2=2"};
    CNannotation *h = nullptr, *t = nullptr;
    testing::internal::CaptureStderr();
    for (const char *l : lines) {
        std::string s = l;
        CNparse_annotation_line(s.data(), 1000, h, t, 0);
    }
    // The text is dropped because the message for an unknown type is compared in the table test;
    // the call is still needed to end the capture.
    testing::internal::GetCapturedStderr();
    std::string out;
    CNwrite_annotations(out, h);
    EXPECT_EQ(out, "@ Line x1=0 y1=0 z1=0 x2=1 y2=0 z2=0 \n"
                   "@ Text x1=0 y1=0 z1=0 linelabel=\"a\" \n"
                   "@ Arrow x1=0 y1=0 z1=0 x2=0 y2=2 z2=0 \n");
    CNdelete_annotation_list(h, t);
}

// The line is split once: a line past the word table or with an overlong
// word reports each dropped or cut word a single time; a text that does not
// end within maxlen is refused whole.
TEST(AnnotationLine, SplittingMessagesAppearOnce)
{
    // Printed once for each word that finds no room, so the expected text is this message
    // repeated.
    const std::string full = "The word-table is full!The word is not being saved!\n";
    const std::string cut = "The word is longer than 999 characters! "
                            "Only its first 999 characters are kept!\n";
    std::string many = " point x1=1";
    // The type word and x1=1 are two words, and 148 more make 150. The repeated mt=2 overrides the
    // point's default 4 even though some copies are dropped.
    for (int k = 0; k < 148; ++k) many += " mt=2";     // 150 words, 99 kept
    std::string full51;
    // 150 words less the 99 kept leaves 51 dropped ones, hence 51 messages.
    for (int k = 0; k < 51; ++k) full51 += full;
    const struct {
        const char *name;
        std::string line;
        std::string err;
        // An empty string is a third case: no annotation may have been created at all.
        const char *written;    // null: the label is checked instead
        // Rows that omit this get 5120, enough for the label row of 1209 characters. The last row
        // passes 10 for a text of 16 characters, and its message names 9, one less than maxlen.
        int maxlen = 5120;
    } rows[] = {
        {"150 words", many, full51, "@ Point x1=1 y1=0 z1=0 markertype=2 \n"},
        {"a label of 1200 characters", " text ll=" + std::string(1200, 'a'), cut,
         nullptr},
        {"past maxlen", " point x1=1 y1=2", "CNparse_line() : Warning - option line "
         "longer than 9 characters ignored!\n", "", 10},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::string line = row.line;
        CNannotation *h = nullptr, *t = nullptr;
        testing::internal::CaptureStderr();
        CNparse_annotation_line(line.data(), row.maxlen, h, t, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.err);
        // The pointer is tested before it is dereferenced because null has its own meaning here.
        // Skipping the delete is fine, as the list must still be empty.
        if (row.written && !*row.written) {
            EXPECT_EQ(h, nullptr);
            continue;
        }
        // ASSERT rather than EXPECT, because the label check below dereferences h.
        ASSERT_EQ(CNcount_annotations(h, t), 1);
        if (row.written) {
            std::string out;
            CNwrite_annotations(out, h);
            EXPECT_EQ(out, row.written);
        } else {
            // 999 characters of the word remain, "ll=" among them
            EXPECT_EQ(std::string(h->property.linelabel.c_str()), std::string(996, 'a'));
        }
        CNdelete_annotation_list(h, t);
    }
}

// The writer is called here on lists that did not come from the parser.
TEST(AnnotationWrite, EmptyListAndUnknownTypes)
{
    std::string out;
    CNwrite_annotations(out, nullptr);
    EXPECT_EQ(out, "");

    // A record of no known type writes only what differs, on its own line.
    CNannotation *h = nullptr, *t = nullptr;
    // The record is inserted directly with ID 3 and gets no type, so there is no '@' and no type
    // word or coordinates in the output.
    CNannotation *a = CNinsert_annotation(h, t, 3);
    // The field is set without touching the property's flag, and the width is still expected in
    // the text.
    a->property.linewidth = 2;
    CNwrite_annotations(out, h);
    EXPECT_EQ(out, "linewidth=2 \n");
    CNdelete_annotation_list(h, t);
}

// The valid types are 1 to 5. The rows 0, 6, 9 and -1 check both sides of that range, where the
// fallback name must come back.
TEST(AnnotationType, NamesEveryType)
{
    const struct { int type; const char *name; } rows[] = {
        {0, "No Annotation"}, {1, "Rectangle"}, {2, "Line"}, {3, "Arrow"},
        {4, "Point"}, {5, "Text"}, {6, "No Annotation"}, {9, "No Annotation"},
        {-1, "No Annotation"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_STREQ(CNannotationtype(row.type), row.name);
    }
}

// A merge copies the items whose flag bit is set in the source. Parsing an option sets both the
// value and its bit, while a plain assignment to a field sets the value alone.
TEST(AnnotationProperty, MergesOnlyFlaggedItems)
{
    CNannotation_property dest, src;
    // Old values in the destination: the label is to be replaced, the width is to survive.
    dest.linelabel = CNcreate_string("old");
    dest.linewidth = 7;
    // A result of 1 means that the keyword was recognized; the unknown "colour" further down
    // returns 0.
    ASSERT_EQ(CNparse_annotation_property(&src, "label", "new", 0), 1);
    ASSERT_EQ(CNparse_annotation_property(&src, "fc", "3", 0), 1);
    src.linewidth = 9;      // not flagged: not merged
    CNset_annotation_property(&dest, &src);
    EXPECT_STREQ(dest.linelabel.c_str(), "new");
    EXPECT_EQ(dest.fillcolor, 3);
    EXPECT_EQ(dest.linewidth, 7);
    // The destination collects the bits of the two merged items and nothing for the width.
    EXPECT_EQ(dest.flag, CN_AN_LINELABEL | CN_AN_FILLCOLOR);
    EXPECT_EQ(CNparse_annotation_property(&src, "colour", "3", 0), 0);

    testing::internal::CaptureStderr();
    // A null on either side is reported and the call returns, so the two calls give two messages.
    CNset_annotation_property(nullptr, &src);
    CNset_annotation_property(&dest, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error in CNset_annotation_property() : Null annotation property!\n"
              "Error in CNset_annotation_property() : Null annotation property!\n");

    // Resetting also drops the label and the flag bits collected by the merge; clipping is on by
    // default.
    CNset_default_annotation_property(&dest);
    EXPECT_EQ(dest.flag, 0);
    EXPECT_TRUE(dest.linelabel.is_null());
    EXPECT_EQ(dest.doclip, 1);
}

// An arrow has two ends, so the printer adds the "Point 2" block that is absent for a point.
TEST(AnnotationPrint, ShowsTheSecondPointForTwoPointTypes)
{
    CNannotation *h = nullptr, *t = nullptr;
    // The six numbers are x1, y1, z1, x2, y2, z2 in that order, and the last argument is the ID,
    // which the list does not have to assign itself.
    CNannotation *a = CNcreate_arrow_annotation(h, t, 1, 2, 3, 4.5, 5, 6, 11);
    a->property.linelabel = CNcreate_string("Flow");
    testing::internal::CaptureStdout();
    CNprint_annotation(a);
    // The marker type is 0 here, against 4 for a point, and the numbers are right-aligned in one
    // column whether they print as "5" or "4.5".
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Annotation ID  : 11\n"
              "Annotation Type: Arrow\n"
              "Point 1:\n"
              "   x=          1\n"
              "   y=          2\n"
              "   z=          3\n"
              "Point 2:\n"
              "   x=        4.5\n"
              "   y=          5\n"
              "   z=          6\n"
              "Label      = \"Flow\"\n"
              "Linewidth  = 1\n"
              "Linetype   = 1\n"
              "Linecolor  = 0\n"
              "Markertype = 0\n"
              "Markercolor= 0\n"
              "Filltype   = 0\n"
              "Fillcolor  = 0\n"
              "Absolute   = FALSE\n"
              "Clip       = TRUE\n");
    CNdelete_annotation_list(h, t);
}

} // namespace
