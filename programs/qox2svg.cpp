// qox2svg: reads QOX files and draws every dataset as an SVG picture, one
// file per dataset.
#include "driver.h"

#include "model/dataset.h"
#include "model/dslist.h"
#include "svg/svg.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The picture name for the inputs: the first input's base name without its
// extension (and without a .Z), in the current folder.
std::string default_name(const std::string &input)
{
    std::string_view base = input;
    if (const auto slash = base.rfind('/'); slash != std::string_view::npos)
        base.remove_prefix(slash + 1);
    if (base.ends_with(".Z"))
        base.remove_suffix(2);
    if (const auto dot = base.rfind('.'); dot != std::string_view::npos && dot > 0)
        base = base.substr(0, dot);
    if (base.empty())
        return "plot.svg";
    return std::string(base) + ".svg";
}

// The name of picture k (from 1) of several: "-k" before a final ".svg",
// else at the end.
std::string numbered_name(const std::string &name, int k)
{
    std::string n = "-";
    n += std::to_string(k);
    if (name.size() > 4 && name.ends_with(".svg"))
        return name.substr(0, name.size() - 4) + n + ".svg";
    return name + n;
}

// Writes data to a temporary file in the folder of name and renames it to
// name once it is complete, so a failed run never leaves a partial picture
// under the final name. Returns 0, or the errno of the failing step (the
// temporary file is then removed).
int write_whole_file(const std::string &name, const std::string &data)
{
    const auto slash = name.rfind('/');
    std::string tmp = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    tmp += ".qox2svg-XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0)
        return errno;
    // the picture gets the permissions of any new file, not mkstemp's 0600
    const mode_t mask = umask(0);
    umask(mask);
    int err = fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    std::size_t done = 0;
    while (err == 0 && done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno != EINTR) err = errno;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    if (close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && rename(tmp.c_str(), name.c_str()) != 0)
        err = errno;
    if (err != 0)
        unlink(tmp.c_str());
    return err;
}

} // namespace

int main(int argc, char **argv)
{
    const command_line cl = scan_command_line(argc, argv, "qox",
                                              "[-o outfile.svg] file1 file2...", read_qox_file);
    const std::string name = cl.outfile_given ? cl.outfile : default_name(cl.first_input);
    const int count = CNcount_dslists(dslisthead, dslisttail);

    int status = 0;
    int k = 0;
    for (CNdslist *d = dslisthead; d != nullptr; d = d->next) {
        if (d->dataset == nullptr)
            continue;
        ++k;
        const std::string file = count == 1 ? name : numbered_name(name, k);
        printf("Drawing dataset %d (%s) to \"%s\"...\n", k, CNdatatype(d->dataset->datatype),
               file.c_str());
        std::string svg;
        CNdraw_dataset_svg(svg, d->dataset);
        if (const int err = write_whole_file(file, svg); err != 0) {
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
