// qox2svg: reads QOX files and draws every dataset as an SVG picture, one
// file per dataset.
#include "driver.h"

#include "model/dataset.h"
#include "model/dslist.h"
#include "svg/svg.h"

#include "writer/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Writes data as the file name, by the rule of the QOX writer: a regular
// file or a new name through a temporary file that replaces it once
// complete (a failed run leaves no partial picture under the name), and
// everything a rename would not treat like writing in place, such as a
// symbolic link or a device like /dev/stdout, in place. Returns 0, or the
// errno of the failing step.
int write_picture(const std::string &name, const std::string &data)
{
    // what was said so far comes before a picture sent to standard output
    fflush(stdout);
    CNoutput_file file(name.c_str());
    FILE *fp = file.stream();
    if (fp == nullptr)
        return errno != 0 ? errno : EIO;
    // the picture is one block already; a stream buffer would only copy it
    setvbuf(fp, nullptr, _IONBF, 0);
    if (fwrite(data.data(), 1, data.size(), fp) != data.size())
        return errno != 0 ? errno : EIO;
    if (file.commit() != 0)
        return errno != 0 ? errno : EIO;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const command_line cl = scan_command_line(argc, argv, "qox",
                                              "[-o outfile.svg] file1 file2...", read_qox_file);
    const std::string name = cl.outfile_given ? cl.outfile : CNsvg_default_name(cl.first_input);
    const int count = CNcount_dslists(dslisthead, dslisttail);

    int status = 0;
    int k = 0;
    for (CNdslist *d = dslisthead; d != nullptr; d = d->next) {
        if (d->dataset == nullptr)
            continue;
        ++k;
        const std::string file = count == 1 ? name : CNsvg_numbered_name(name, k);
        printf("Drawing dataset %d (%s) to \"%s\"...\n", k, CNdatatype(d->dataset->datatype),
               file.c_str());
        std::string svg;
        CNdraw_dataset_svg(svg, d->dataset);
        if (const int err = write_picture(file, svg); err != 0) {
            fprintf(stderr, "%s: Error! Couldn't write \"%s\": %s\n", cl.progname.c_str(),
                    file.c_str(), strerror(err));
            status = -1;
        }
    }
    if (status != 0)
        return status;
    printf("\n%s : Done!\n", cl.progname.c_str());
    return 0;
}
