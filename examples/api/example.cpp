// Lists the datasets of a QOX file with a curve's points and the contour
// levels, then writes all of them into a second file in binary form.
#include <plotdata/plotdata.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s in.qox out.qox\n", argv[0]);
        return 2;
    }
    try {
        const plotdata::File file = plotdata::read(argv[1]);
        for (const plotdata::Dataset &ds : file.datasets()) {
            std::printf("%s \"%s\"\n", ds.type_name().c_str(), ds.label().c_str());
            if (ds.type() == plotdata::DatasetType::contour) {
                for (const plotdata::Level &level : ds.levels())
                    std::printf("  level %g: %zu curves\n", level.value, level.curves.size());
            } else if (!ds.curves().empty()) {
                for (const plotdata::Point &p : ds.curves().front().points())
                    std::printf("  %g %g %g\n", p.x, p.y, p.z);
            }
        }
        plotdata::write(argv[2], file, plotdata::Binary::yes);
    } catch (const plotdata::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
