#include "reader/block.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "input/message.h"
#include "input/stream.h"
#include "model/annotation.h"
#include "model/contstep.h"
#include "model/dataset.h"
#include "options/curve_property.h"
#include "options/dataset_property.h"
#include "options/plotset_property.h"
#include "options/tokenizer.h"
#include "options/view.h"

namespace {

// The leading word of every option and header line given to the tokenizer;
// it names the line in the tokenizer's malformed-pair message.
constexpr const char *command_word = "datafile ";

// Bytes that keep a line off the fast path: the line reader would join,
// cut or end the line there, or (a carriage return) drop it from a CRLF end.
struct SpecialBytes {
    bool table[256] = {};
    SpecialBytes()
    {
        table[static_cast<unsigned char>('\n')] = true;
        table[static_cast<unsigned char>('\\')] = true;
        table[static_cast<unsigned char>('#')] = true;
        table[static_cast<unsigned char>('\r')] = true;
        table[0] = true;
    }
};
const SpecialBytes special;

enum class Fast { done, blank, slow };

// Takes the next line straight from the stream's buffer when it is a plain
// data line or a blank line, as the line reader would deliver it.
Fast try_fast_line(CNstream *fp, int *lineno, CNblock_reader &reader)
{
    if (fp->avail() == 0 && !fp->fill())
        return Fast::slow;
    const char *p = reinterpret_cast<const char *>(fp->data());
    std::size_t n = fp->avail();
    // The line reader keeps lines of up to maxlen - 2 characters whole.
    std::size_t lim = n < std::size_t(CN_QOX_LINE_MAX - 1) ? n : std::size_t(CN_QOX_LINE_MAX - 1);
    const char *q = p;
    const char *qend = p + lim;
    while (q < qend && !special.table[static_cast<unsigned char>(*q)])
        ++q;
    if (q == qend || *q != '\n')
        return Fast::slow;
    const char *s = p;
    while (s < q && (*s == ' ' || *s == '\t'))
        ++s;
    if (s == q) {
        fp->consume(static_cast<std::size_t>(q + 1 - p));
        ++*lineno;
        return Fast::blank;
    }
    if (*s == '$' || *s == '%' || *s == '@')
        return Fast::slow;
    // The counter already includes this line, as after the line reader;
    // the text stays in the buffer until consume().
    ++*lineno;
    reader.data_line(s, q + 1);
    fp->consume(static_cast<std::size_t>(q + 1 - p));
    return Fast::done;
}

// Offers one pair to the records in order; warns when none takes it.
void offer_to_records(const char *key, const char *val, const CNblock_records &records,
                      int verbose)
{
    if (records.view && CNparse_view_property(records.view, key, val, verbose))
        return;
    if (records.plot && CNparse_plotset_property(records.plot, key, val, verbose))
        return;
    if (records.data && CNparse_dataset_property(records.data, key, val, verbose))
        return;
    if (records.gbcurve && CNparse_gbcurve_property(records.gbcurve, key, val, verbose))
        return;
    if (records.curve && CNparse_curve_property(records.curve, key, val, verbose))
        return;
    CNmessage(CNseverity::warning, CNchannel::err, "   warning : Invalid option \"%s=%s\"\n",
              key, val);
}

} // namespace

void CNblock_reader::long_data_line(CNstream *fp, char *line, int len, int *lineno)
{
    (void)line;
    (void)len;
    CNskip_line_rest(fp, lineno, CN_QOX_LINE_MAX);
}

std::string CNqox_tokenizer_line(const char *text, int lineno)
{
    std::string line = command_word;
    const std::size_t room = std::size_t(CN_OPTION_LINE_MAX - 1) - line.size();
    // the writers fit their lines to this room
    static_assert(CN_OPTION_LINE_MAX - 1 - 9 == CN_OPTION_TEXT_MAX);
    std::size_t len = std::strlen(text);
    // the newline ends the text, it is no part of it
    const std::size_t textlen = len > 0 && text[len - 1] == '\n' ? len - 1 : len;
    if (textlen <= room) {
        line.append(text, len < room ? len : room);
        return line;
    }
    // Cut between words: a word that does not fit whole is dropped, since
    // its first characters would be read as another value.
    std::size_t keep = room;
    if (text[room] != ' ' && text[room] != '\t')
        while (keep > 0 && text[keep - 1] != ' ' && text[keep - 1] != '\t')
            --keep;
    line.append(text, keep);
    CNmessage(CNseverity::warning, CNchannel::err,
              "   warning (line %3d): line longer than 990 characters, its end is ignored\n",
              lineno);
    return line;
}

void CNqox_parse_options(const char *text, CNblock_reader &reader, const CNblock_records &records,
                         int verbose, int lineno)
{
    std::string line = CNqox_tokenizer_line(text, lineno);
    CNwordtable argtbl(CN_MAX_WORDS);
    CNwordtable valtbl(CN_MAX_WORDS);
    if (!CNparse_line(line.data(), CN_OPTION_LINE_MAX, argtbl, valtbl))
        return;

    for (int i = 0; i < argtbl.count();) {
        bool took = reader.own_option(argtbl[i], valtbl[i]);
        CNdownshift(took ? 1 : 0, i, argtbl, valtbl);
    }
    for (int i = 0; i < argtbl.count(); ++i)
        offer_to_records(argtbl[i], valtbl[i], records, verbose);
    CNfreewords(argtbl);
    CNfreewords(valtbl);
}

void CNqox_apply_option(const char *keyword, const char *value, CNblock_reader &reader,
                        const CNblock_records &records, int verbose)
{
    if (!reader.own_option(keyword, value))
        offer_to_records(keyword, value, records, verbose);
}

int CNqox_read_block(CNstream *fp, int *lineno, std::string &header, CNblock_reader &reader,
                     const CNblock_records &records, int verbose)
{
    std::vector<char> buf(CN_QOX_LINE_MAX);
    char *line = buf.data();
    for (;;) {
        Fast f = try_fast_line(fp, lineno, reader);
        if (f == Fast::done)
            continue;
        if (f == Fast::blank) {
            reader.blank_line();
            continue;
        }
        // A line longer than the buffer is read no further than its first
        // piece: the rest is dropped up to its newline, so it can never
        // come back as lines of its own.
        int cut = 0;
        int nul = 0;
        int more = 0;
        int len = reader.takes_long_lines()
                      ? CNget_uncommented_line_piece(fp, line, lineno, CN_QOX_LINE_MAX, &more, &nul)
                      : CNget_uncommented_line_cut(fp, line, lineno, CN_QOX_LINE_MAX, &cut, &nul);
        if (len < 0)
            return -1;
        // Only data lines are read whole; the others keep their first piece.
        if (more) {
            if (line[0] == '$' || line[0] == '%' || line[0] == '@') {
                CNskip_line_rest(fp, lineno, CN_QOX_LINE_MAX);
            } else {
                reader.long_data_line(fp, line, len, lineno);
                continue;
            }
        }
        if (nul)
            CNmessage(
                CNseverity::warning, CNchannel::err,
                "   warning (line %3d): line holds a NUL byte, its text from there on is ignored\n",
                *lineno);
        switch (line[0]) {
        case '\0':
        case '\n':
            reader.blank_line();
            break;
        case '$':
            line[0] = ' ';
            header.assign(line);
            return 1;
        case '@':
            line[0] = ' ';
            if (records.annothead && records.annottail)
                CNparse_annotation_line(line, CN_QOX_LINE_MAX, *records.annothead,
                                        *records.annottail, verbose);
            break;
        case '%':
            line[0] = ' ';
            CNqox_parse_options(line, reader, records, verbose, *lineno);
            if (records.data && records.cstephead && records.csteptail)
                CNset_contstep_levels(*records.cstephead, *records.csteptail, records.data);
            reader.option_line_done(fp, lineno);
            break;
        default:
            // The piece still ends with its newline unless a comment began
            // in it, and then nothing but comment was dropped.
            if (cut && line[len - 1] == '\n')
                CNmessage(
                    CNseverity::warning, CNchannel::err,
                    "   warning (line %3d): line longer than 5118 characters, its end is ignored\n",
                    *lineno);
            reader.data_line(line, line + std::strlen(line));
            break;
        }
    }
}

int CNqox_skip_block(CNstream *fp, int *lineno, std::string &header)
{
    std::vector<char> buf(CN_QOX_LINE_MAX);
    int cut = 0;
    while (CNget_uncommented_line_cut(fp, buf.data(), lineno, CN_QOX_LINE_MAX, &cut) >= 0) {
        if (buf[0] == '$') {
            buf[0] = ' ';
            header.assign(buf.data());
            return 1;
        }
    }
    return -1;
}

CNblock_locals::CNblock_locals() : view(CNcreate_view()) {}

CNblock_locals::~CNblock_locals()
{
    CNdelete_annotation_list(annothead, annottail);
    CNdelete_contstep_list(cstephead, csteptail);
    CNdelete_plotset_property_fields(&pt);
    CNdelete_dataset_property_fields(&dp);
}

CNblock_records CNblock_locals::records()
{
    return {.view = view.get(), .plot = &pt, .data = &dp, .cstephead = &cstephead,
            .csteptail = &csteptail, .annothead = &annothead, .annottail = &annottail};
}

void CNblock_locals::hand_over(CNdataset *ds)
{
    ds->annothead = annothead;
    ds->annottail = annottail;
    annothead = annottail = nullptr;
    CNset_view_property(ds->view.get(), view.get());
    CNset_plotset_property(&ds->plot_property, &pt);
    CNset_dataset_property(&ds->data_property, &dp);
    if (cstephead) {
        CNdelete_contstep_list(ds->cstephead, ds->csteptail);
        ds->cstephead = cstephead;
        ds->csteptail = csteptail;
        cstephead = csteptail = nullptr;
    }
}
