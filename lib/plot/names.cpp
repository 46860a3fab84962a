#include "plot/plot.h"

#include "input/stream.h"

std::string CNplot_default_name(std::string_view input, std::string_view ending)
{
    // The ending is the one the whole name was opened by, so "dir/.gz", read
    // through gzip, leaves nothing of its last component.
    const std::string_view compressed = CNcompressed_ending(input);
    std::string_view base = input.substr(0, input.size() - compressed.size());
    if (const auto slash = base.rfind('/'); slash != std::string_view::npos)
        base.remove_prefix(slash + 1);
    // a leading dot starts a hidden name, not an extension
    if (const auto dot = base.rfind('.'); dot != std::string_view::npos && dot > 0)
        base = base.substr(0, dot);
    std::string n(base.empty() ? std::string_view("plot") : base);
    n += ending;
    return n;
}

std::string CNplot_numbered_name(std::string_view name, int k)
{
    CNplot_format f;
    const bool known = name.size() > 4 && CNplot_format_of(name, f);
    std::string n(known ? name.substr(0, name.size() - 4) : name);
    n += '-';
    n += std::to_string(k);
    if (known)
        n += name.substr(name.size() - 4);
    return n;
}

bool CNplot_format_of(std::string_view name, CNplot_format &format)
{
    if (name.ends_with(".svg")) format = CNplot_format::svg;
    else if (name.ends_with(".pdf")) format = CNplot_format::pdf;
    else if (name.ends_with(".png")) format = CNplot_format::png;
    else return false;
    return true;
}

const char *CNplot_ending(CNplot_format format)
{
    switch (format) {
    case CNplot_format::pdf: return ".pdf";
    case CNplot_format::png: return ".png";
    default: return ".svg";
    }
}
