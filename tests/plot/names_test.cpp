// Names of the picture files: made from the dataset's input name, and numbered
// when there are several pictures.
#include <gtest/gtest.h>

#include <string>

#include "plot/plot.h"

namespace {

// Each row gives an input path and the whole name expected for it, so folder, compression ending
// and extension are checked together and not one at a time.
TEST(PlotNames, DefaultNameDropsFolderCompressionAndExtension)
{
    // The rows fix the order of the cuts. A compression ending goes first, then the folder, then
    // one extension: "data/run.qox.xz" becomes "data/run.qox", "run.qox", "run". So "dir/.gz" is
    // left with nothing and falls back to "plot", while a bare ".gz" has nothing before its ending
    // and stays whole. Endings match in lower case only: ".GZ" counts as the plain extension,
    // which leaves ".qox" in place.
    const struct {
        const char *input;
        const char *name;
    } cases[] = {
        {"run.qox", "run.svg"},
        {"data/run.qox", "run.svg"},
        {"/abs/data/run.qox", "run.svg"},
        {"run.qox.Z", "run.svg"},
        {"run.qox.gz", "run.svg"},
        {"run.qox.bz2", "run.svg"},
        {"data/run.qox.xz", "run.svg"},
        {"run.qox.zst", "run.svg"},
        {"run.v2.qox.gz", "run.v2.svg"},
        // only one ending is read through a command, so only one goes
        {"run.qox.gz.gz", "run.qox.svg"},
        {"run.gz", "run.svg"},
        {"run", "run.svg"},
        {"run.qox.GZ", "run.qox.svg"},
        {"run.qox.tgz", "run.qox.svg"},
        {"run.qox.zip", "run.qox.svg"},
        {"data.gz/run", "run.svg"},
        {".hidden", ".hidden.svg"},
        {".hidden.qox.gz", ".hidden.svg"},
        {"dir/.gz", "plot.svg"},
        {".gz", ".gz.svg"},
        {"dir/", "plot.svg"},
        {"", "plot.svg"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CNplot_default_name(c.input, ".svg"), c.name) << "input \"" << c.input << '"';
}

TEST(PlotNames, NumberGoesBeforeAFinalPictureEnding)
{
    // The number goes before a final ".svg", ".png" or ".pdf" in lower case with something in
    // front of it; any other name gets it at the very end, as "a.svg.gz" does.
    const struct {
        const char *name;
        int k;
        const char *numbered;
    } cases[] = {
        {"run.svg", 1, "run-1.svg"},
        {"dir/run.svg", 12, "dir/run-12.svg"},
        {"pic", 2, "pic-2"},
        {"pic.SVG", 3, "pic.SVG-3"},
        {".svg", 1, ".svg-1"},
        {"a.svg.gz", 4, "a.svg.gz-4"},
        {"run.png", 2, "run-2.png"},
        {"dir/run.pdf", 3, "dir/run-3.pdf"},
        {"run.jpg", 1, "run.jpg-1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CNplot_numbered_name(c.name, c.k), c.numbered)
            << "name \"" << c.name << "\", picture " << c.k;
}

TEST(PlotNames, DefaultNameTakesTheFormatsEnding)
{
    // The caller's ending is also used for the fallback name of an empty input.
    EXPECT_EQ(CNplot_default_name("data/run.qox.gz", ".png"), "run.png");
    EXPECT_EQ(CNplot_default_name("", ".pdf"), "plot.pdf");
}

TEST(PlotNames, FormatFollowsTheEnding)
{
    // Only the last ending counts, with its dot and in lower case, so the folder "dir.png" plays
    // no part. In the unknown rows the format is a filler.
    const struct {
        const char *name;
        bool known;
        CNplot_format format;
    } cases[] = {
        {"a.svg", true, CNplot_format::svg},
        {"a.pdf", true, CNplot_format::pdf},
        {"dir.png/a.png", true, CNplot_format::png},
        {"a.jpg", false, CNplot_format::svg},
        {"a.PNG", false, CNplot_format::svg},
        {"png", false, CNplot_format::svg},
    };
    for (const auto &c : cases) {
        CNplot_format f = CNplot_format::svg;
        EXPECT_EQ(CNplot_format_of(c.name, f), c.known) << c.name;
        // For an unknown ending just the false result is checked, not what is left in f.
        if (c.known) {
            EXPECT_EQ(f, c.format) << c.name;
        }
    }
}

} // namespace
