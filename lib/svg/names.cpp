#include "svg/svg.h"

#include "input/stream.h"

std::string CNsvg_default_name(std::string_view input)
{
    // The ending is the one the whole name was opened by, so "dir/.gz", read
    // through gzip, leaves nothing of its last component.
    const std::string_view ending = CNcompressed_ending(input);
    std::string_view base = input.substr(0, input.size() - ending.size());
    if (const auto slash = base.rfind('/'); slash != std::string_view::npos)
        base.remove_prefix(slash + 1);
    // a leading dot starts a hidden name, not an extension
    if (const auto dot = base.rfind('.'); dot != std::string_view::npos && dot > 0)
        base = base.substr(0, dot);
    if (base.empty())
        return "plot.svg";
    return std::string(base) + ".svg";
}

std::string CNsvg_numbered_name(std::string_view name, int k)
{
    const bool svg = name.size() > 4 && name.ends_with(".svg");
    std::string n(svg ? name.substr(0, name.size() - 4) : name);
    n += '-';
    n += std::to_string(k);
    if (svg)
        n += ".svg";
    return n;
}
