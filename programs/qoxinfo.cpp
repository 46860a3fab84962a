// qoxinfo: tells what each QOX file holds, dataset by dataset, with the
// warnings its reading gave; as text or as one JSON document.
#include "driver.h"

#include "export/json.h"
#include "export/summary.h"
#include "input/message.h"
#include "model/dataset.h"
#include "model/dslist.h"
#include "reader/kelvaro.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char *help =
    "[--json] file ...\n"
    "Tells what each QOX file holds: per dataset its type, name and label, counts,\n"
    "grid size, bounds, contour levels and the options that differ from their\n"
    "defaults, and the warnings reading the file gave.\n"
    "\n"
    "  --json      one JSON document instead of text\n"
    "  -           as a file name: read the standard input\n"
    "  --help      print this help and exit\n"
    "  --version   print the name and version and exit\n"
    "\n"
    "The exit status is 0 when every file gave a dataset, 1 otherwise.\n";

struct file_report {
    std::string name;
    std::vector<CNdataset_summary> datasets;
    std::vector<std::string> warnings;
};

// Reads one file into a list of its own. Its warnings and errors (those of
// the decompression command's own text aside, which it writes on the
// standard error itself) are the file's warnings, in the order they were
// given; its progress lines are dropped.
file_report read_file(const char *name)
{
    file_report r;
    r.name = name;
    CNmessage_lines messages;
    {
        CNmessage_scope scope(&messages);
        CNdataset *datahead = nullptr, *datatail = nullptr;
        CNdslist *head = nullptr, *tail = nullptr;
        int dataID = 0;
        CNread_kelvaro(name, nullptr, 1, datahead, datatail, head, tail, &dataID, 0);
        for (CNdslist *d = head; d != nullptr; d = d->next)
            if (d->dataset)
                r.datasets.push_back(CNsummarize_dataset(d->dataset));
        // the summaries are all that is kept of the datasets
        for (CNdslist *d = head; d != nullptr; d = d->next)
            CNdelete_dataset(d->dataset);
        CNdelete_dslist_list(head, tail);
    }
    messages.finish();
    for (const CNmessage_line &line : messages.lines()) {
        if (line.severity == CNseverity::info)
            continue;
        // without its leading blanks; blank lines are no warnings
        const std::size_t from = line.text.find_first_not_of(" \t");
        if (from != std::string::npos)
            r.warnings.push_back(line.text.substr(from));
    }
    return r;
}

void text_report(std::string &out, const file_report &r)
{
    out += "File \"" + r.name + "\": ";
    if (r.datasets.empty())
        out += "no dataset could be read\n";
    else
        out += std::to_string(r.datasets.size()) +
               (r.datasets.size() == 1 ? " dataset\n" : " datasets\n");
    for (const CNdataset_summary &s : r.datasets)
        CNsummary_text(out, s);
    if (!r.warnings.empty()) {
        out += "  warnings:\n";
        for (const std::string &w : r.warnings)
            out += "    " + w + "\n";
    }
}

void json_report(std::string &out, const file_report &r)
{
    out += "{\"file\": ";
    CNjson_string(out, r.name);
    out += ", \"read\": ";
    out += r.datasets.empty() ? "false" : "true";
    out += ", \"datasets\": [";
    for (std::size_t i = 0; i < r.datasets.size(); ++i) {
        out += i ? ",\n    " : "\n    ";
        CNsummary_json(out, r.datasets[i]);
    }
    out += "], \"warnings\": [";
    for (std::size_t i = 0; i < r.warnings.size(); ++i) {
        if (i)
            out += ", ";
        CNjson_string(out, r.warnings[i]);
    }
    out += "]}";
}

} // namespace

int main(int argc, char **argv)
{
    answer_help_or_version(argc, argv, help);
    bool json = false;
    std::vector<const char *> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view w = argv[i];
        if (w == "--json")
            json = true;
        else if (w == "-" || !(w.starts_with('-') || w.starts_with('=')))
            files.push_back(argv[i]);
    }
    if (files.empty()) {
        fprintf(stderr, "Usage: qoxinfo [--json] file ...\n");
        return 1;
    }

    int status = 0;
    std::string out;
    if (json)
        out += "{\"files\": [";
    for (std::size_t i = 0; i < files.size(); ++i) {
        const file_report r = read_file(files[i]);
        if (r.datasets.empty())
            status = 1;
        if (json) {
            out += i ? ",\n  " : "\n  ";
            json_report(out, r);
        } else {
            text_report(out, r);
        }
        // each file's report goes out as soon as it is complete
        if (fwrite(out.data(), 1, out.size(), stdout) != out.size())
            status = 1;
        out.clear();
    }
    if (json)
        out += "\n]}\n";
    if (fwrite(out.data(), 1, out.size(), stdout) != out.size() || fflush(stdout) != 0) {
        fprintf(stderr, "qoxinfo: Error! Cannot write the standard output!\n");
        return 1;
    }
    return status;
}
