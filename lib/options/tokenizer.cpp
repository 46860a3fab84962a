/*
 * Turns the text of an option line into typed values. CNparse_line checks the length, cuts the
 * comment, splits the rest into words and lets CNfill_argval_tables take pairs off the word list
 * until none is left, which gives two parallel tables of keywords and values. A property parser
 * hands one keyword and its value to CNassign_table_keyword, which looks up the row in the
 * parser's own table, converts the text by the row's type and returns the result in a CNkeyvalue.
 * Word 0 is the line's leading word and is never taken as part of a pair.
 */
#include "options/tokenizer.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "input/message.h"
#include "input/stream.h"

// A start outside the table or a count below 1 removes nothing, and a run reaching past the end is
// clipped: with 5 words, erase(3, 10) removes words 3 and 4.
void CNwordtable::erase(int first, int n)
{
    if (first < 0 || n <= 0 || first >= count()) return;
    const int last = (first + n > count()) ? count() : first + n;
    words_.erase(words_.begin() + first, words_.begin() + last);
}

namespace {

const char *text_or_null(const char *s)
{
    return s ? s : "(null)";
}

bool is_separator(char c, bool equal_separates)
{
    switch (c) {
    case ' ': case '\t': case '\n': case '[': case ']': case ':': case ',':
        return true;
    case '=':
        return equal_separates;
    default:
        return false;
    }
}

// Collects the characters of one word, keeping at most CN_MAX_WORDLEN of them.
// The characters beyond are dropped (the word still ends where it would have
// ended), so a long word cannot shift the words that follow it.
struct word_buffer {
    std::string text;
    // Set by the first character of a word, so that a run of separators stores no empty words.
    bool open = false;
    bool cut = false;

    void add(char c)
    {
        open = true;
        if (text.size() < static_cast<std::size_t>(CN_MAX_WORDLEN))
            text.push_back(c);
        else
            cut = true;
    }
    void store(CNwordtable &words)
    {
        if (cut)
            CNmessage(CNseverity::warning, CNchannel::err,
                      "The word is longer than 999 characters!"
                      " Only its first 999 characters are kept!\n");
        CNsaveword(words, text.c_str(), static_cast<int>(text.size()) + 3);
        text.clear();
        open = false;
        cut = false;
    }
};

// Walks the text once and stores a word at each separator outside quotes and at the end of the
// text. Quotes and parentheses group text, and their delimiters stay in the word for
// CNstrip_keyword to remove later.
int getwords(const char *s, CNwordtable &words, bool equal_separates)
{
    words.clear();
    if (!s || !*s) return 0;

    word_buffer word;
    bool inquote = false;
    char closing = 0;
    // Counts the parentheses open inside the outer pair. In "(a (b) c)" it goes from 0 to 1 and
    // back to 0, so only the last parenthesis closes the group and the text stays one word.
    int depth = 0;

    for (const char *p = s; *p; ++p) {
        char c = *p;
        if (c == '\\') {
            // the escaped character is taken as it is and then treated like
            // any other; a trailing backslash is dropped
            if (!p[1]) break;
            c = *++p;
        }
        if (is_separator(c, equal_separates)) {
            // A newline ends the word even within quotes; any other separator there is kept as
            // text.
            if (word.open && (!inquote || c == '\n'))
                word.store(words);
            else if (inquote)
                word.add(c);
        } else if (c == '"' || c == '\'') {
            word.add(c);
            if (!inquote) {
                inquote = true;
                closing = c;
            } else if (c == closing) {
                inquote = false;
            }
        } else if (c == '(') {
            word.add(c);
            if (!inquote) {
                inquote = true;
                closing = ')';
                depth = 0;
            } else if (depth < INT_MAX) {
                ++depth;
            }
        } else if (c == ')') {
            word.add(c);
            if (inquote && closing == ')' && depth == 0)
                inquote = false;
            else if (depth > INT_MIN)
                --depth;
        } else {
            word.add(c);
        }
    }
    if (word.open) word.store(words);
    return words.count();
}

// Keyword part before the first '=', value part after it; the length of the
// keyword part, or -1 (all keyword, empty value) without '='.
int break_string(const char *word, std::string &keyword, std::string &value)
{
    // The split is at the first '=', so a later one stays in the value: a=b=c gives a and b=c.
    const char *eq = std::strchr(word, '=');
    if (!eq) {
        keyword = word;
        value.clear();
        return -1;
    }
    keyword.assign(word, static_cast<std::size_t>(eq - word));
    value = eq + 1;
    return static_cast<int>(eq - word);
}

// atoi as the C library documents it, but saturating instead of overflowing.
int to_int(const char *s)
{
    if (!s) return 0;
    errno = 0;
    // Text that does not start with a number gives 0, and anything after the number is ignored:
    // 12abc gives 12. Where long is wider than int, the limits below keep the cast from changing
    // the value.
    long v = std::strtol(s, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double to_double(const char *s)
{
    return s ? std::strtod(s, nullptr) : 0.0;
}

} // namespace

int CNgetwords(const char *s, CNwordtable &words)
{
    return getwords(s, words, true);
}

int CNgetwords2(const char *s, CNwordtable &words)
{
    return getwords(s, words, false);
}

void CNsaveword(CNwordtable &words, const char *word, int size)
{
    if (size <= 0 || !word) return;
    if (words.full()) {
        CNmessage(CNseverity::warning, CNchannel::err, "The word-table is full!");
        CNmessage(CNseverity::warning, CNchannel::err, "The word is not being saved!\n");
        return;
    }
    try {
        words.push(std::string(word));
    } catch (const std::bad_alloc &) {
        CNmessage(CNseverity::error, CNchannel::err, "\nOut of internal storage.  Exiting...\n");
        std::exit(-1);
    }
}

void CNfreewords(CNwordtable &words)
{
    words.clear();
}

// Accepts "key=value", "key= value", "key =value", "key = value" and a lone key, told apart by
// where '=' stands in words 1 and 2. The words must therefore come from CNgetwords2, which leaves
// '=' in place. consumed counts the words the pair took; it stays 0 when the keyword before '=' is
// empty or no value follows.
int CNparse_pairs(CNwordtable &words, std::string &keyword, std::string &value)
{
    const int n = words.count();
    if (n <= 1) return -1;

    int consumed = 0;
    const char *w1 = words[1];
    if (std::strchr(w1, '=')) {
        const int klen = break_string(w1, keyword, value);
        if (klen > 0) {
            if (!value.empty()) {
                consumed = 1;
            } else if (n > 2) {
                value = words[2];
                consumed = 2;
            }
        }
    } else {
        keyword = w1;
        const char *w2 = words[2];
        if (w2 && w2[0] == '=') {
            if (w2[1]) {
                value = w2 + 1;
                consumed = 2;
            } else if (n > 3) {
                value = words[3];
                consumed = 3;
            }
        } else {
            // A keyword without '=' is a switch turned on: in "grid xlog=true", grid takes one
            // word and xlog is left for the next call.
            value = "true";
            consumed = 1;
        }
    }
    if (consumed == 0) {
        CNmessage(CNseverity::warning, CNchannel::err,
                  "bad # arg: %.50s [arg=value] [arg=value]...\n", words[0]);
        return 0;
    }
    // CNfind_keyword compares exactly against lower-case names, so the keyword is converted here;
    // the value keeps its case.
    CNstring_to_lower(keyword.data());
    words.erase(1, consumed);
    return 1;
}

int CNfill_argval_tables(CNwordtable &words, CNwordtable &argtbl, CNwordtable &valtbl)
{
    argtbl.clear();
    valtbl.clear();
    std::string keyword;
    std::string value;
    for (;;) {
        const int r = CNparse_pairs(words, keyword, value);
        if (r == -1) return 1;
        if (r == 0) {
            CNfreewords(argtbl);
            CNfreewords(valtbl);
            return 0;
        }
        const std::string stripped = CNstrip_keyword(value.c_str());
        // The tables must stay parallel: a pair goes into both or into neither.
        if (argtbl.full() || valtbl.full()) {
            // A full table stores nothing, so this call only produces the message. The loop goes
            // on, and a malformed pair further along still empties both tables.
            CNsaveword(argtbl.full() ? argtbl : valtbl, keyword.c_str(),
                       static_cast<int>(keyword.size()) + 2);
            continue;
        }
        CNsaveword(argtbl, keyword.c_str(), static_cast<int>(keyword.size()) + 2);
        // The added 2 keeps the size positive for an empty value; with size 0 CNsaveword would
        // store nothing and the tables would no longer be parallel.
        CNsaveword(valtbl, stripped.c_str(), static_cast<int>(stripped.size()) + 2);
    }
}

int CNparse_line(char *line, int maxlen, CNwordtable &argtbl, CNwordtable &valtbl)
{
    argtbl.clear();
    valtbl.clear();
    if (!line || maxlen <= 0 || line[0] == '\0') return 0;
    // strnlen looks at no more than maxlen bytes, so a missing NUL is noticed without reading past
    // the buffer. With maxlen 1000 the longest accepted line has 999 characters.
    if (strnlen(line, static_cast<std::size_t>(maxlen)) >= static_cast<std::size_t>(maxlen)) {
        // the text ran past its buffer: its last pair may be cut anywhere,
        // so none of it is trusted
        CNmessage(CNseverity::warning, CNchannel::err,
                  "CNparse_line() : Warning - option line longer than %d "
                  "characters ignored!\n",
                  maxlen - 1);
        return 0;
    }
    if (CNuncomment_line(line, maxlen) <= 0) return 0;

    CNwordtable words(CN_MAX_WORDS);
    CNgetwords2(line, words);
    const int result = CNfill_argval_tables(words, argtbl, valtbl);
    CNfreewords(words);
    return result;
}

// A removal slides the next pair into index, so a caller walking the tables must not advance after
// it. With 3 pairs and index 1, flag 1 leaves 2 pairs and index 1, which now names the former pair
// 2.
void CNdownshift(int flag, int &index, CNwordtable &argtbl, CNwordtable &valtbl)
{
    const int n = argtbl.count();
    // index n is a valid end position when advancing but names no pair to remove
    if (index < 0 || index > n || (flag && index == n)) {
        CNmessage(CNseverity::warning, CNchannel::err,
                  "CNdownshift() : Warning - invalid array index!\n");
        return;
    }
    if (!flag) {
        ++index;
        return;
    }
    argtbl.erase(index, 1);
    valtbl.erase(index, 1);
}

// An unknown word is reported and leaves *field as it was, so the caller must set it beforehand.
// The verbose line shows the value in force, not the text given.
void CNassign_boolean_keyword(short *field, const char *value, const char *keyword, int verbose)
{
    const int b = CNstring_to_boolean(value);
    if (b == -1) {
        CNmessage(CNseverity::warning, CNchannel::out,
                  "   Options : *** %-9s - Unknown keyvalue = \"%s\"\n", text_or_null(keyword),
                  text_or_null(value));
        CNmessage(CNseverity::warning, CNchannel::out, "             *** Allowed values are :");
        CNmessage(CNseverity::warning, CNchannel::out, "\"TRUE\" \"FALSE\" \"ON\" \"OFF\"\n");
    } else {
        *field = static_cast<short>(b);
    }
    if (verbose)
        CNmessage(CNseverity::info, CNchannel::out, "   Options : %-14s= %s\n",
                  text_or_null(keyword), *field ? "TRUE" : "FALSE");
}

// A value out of range becomes idefault, not the nearest limit: with imax 10 and idefault 4, 50
// becomes 4. The lower test sees the result of the upper one, so idefault has to lie within the
// limits that are checked.
void CNassign_int_keyword(int *field, const char *value, const char *keyword, int idefault,
                          int imin, int imax, int chkmin, int chkmax, int verbose)
{
    const char *key = text_or_null(keyword);
    int v = to_int(value);
    if (chkmax && v > imax) {
        CNmessage(CNseverity::warning, CNchannel::err, "   Options : *** %-9s = %d", key, v);
        CNmessage(CNseverity::warning, CNchannel::err, " is greater than allowed value (%d)!\n",
                  imax);
        CNmessage(CNseverity::warning, CNchannel::err, "             *** %-9s reset to %d\n", key,
                  idefault);
        v = idefault;
    }
    if (chkmin && v < imin) {
        CNmessage(CNseverity::warning, CNchannel::err, "   Options : *** %-9s = %d", key, v);
        CNmessage(CNseverity::warning, CNchannel::err, " is less than allowed value! (%d)\n", imin);
        CNmessage(CNseverity::warning, CNchannel::err, "             *** %-9s reset to %d\n", key,
                  idefault);
        v = idefault;
    }
    if (verbose) CNmessage(CNseverity::info, CNchannel::out, "   Options : %-14s= %d\n", key, v);
    *field = v;
}

// Tests the limits in the same order as CNassign_int_keyword. With chkmin and chkmax both 0 the
// number is stored as strtod read it.
void CNassign_double_keyword(double *field, const char *value, const char *keyword,
                             double ddefault, double dmin, double dmax, int chkmin,
                             int chkmax, int verbose)
{
    const char *key = text_or_null(keyword);
    double v = to_double(value);
    if (chkmax && v > dmax) {
        CNmessage(CNseverity::warning, CNchannel::err, "   Options : *** %-9s = %g", key, v);
        CNmessage(CNseverity::warning, CNchannel::err, " is greater than allowed value (%f)!\n",
                  dmax);
        CNmessage(CNseverity::warning, CNchannel::err, "             *** %-9s reset to %g\n", key,
                  ddefault);
        v = ddefault;
    }
    if (chkmin && v < dmin) {
        CNmessage(CNseverity::warning, CNchannel::err, "   Options : *** %-9s = %g", key, v);
        CNmessage(CNseverity::warning, CNchannel::err, " is less than allowed value (%f)!\n", dmin);
        CNmessage(CNseverity::warning, CNchannel::err, "             *** %-9s reset to %g\n", key,
                  ddefault);
        v = ddefault;
    }
    if (verbose) CNmessage(CNseverity::info, CNchannel::out, "   Options : %-14s= %g\n", key, v);
    *field = v;
}

void CNassign_string_keyword(CNstring &dest, const char *value, const char *keyword,
                             int verbose)
{
    if (!value) {
        CNmessage(CNseverity::error, CNchannel::err,
                  "   Options : *** Cannot copy null value to keyword!\n");
        return;
    }
    dest = CNstring(CNstrip_keyword(value));
    // dest can be null even after a non-null value, because a CNstring becomes null when its
    // allocation fails; hence text_or_null.
    if (verbose)
        CNmessage(CNseverity::info, CNchannel::out, "   Options : %-14s= \"%s\"\n",
                  text_or_null(keyword), text_or_null(dest.c_str()));
}

// The opening character is always dropped, the closing one only when it is last and matches: (abc)
// and (abc both give abc, while abc) is returned unchanged. A lone quote leaves empty text, so
// empty() must be tested before back().
std::string CNstrip_keyword(const char *s)
{
    if (!s) return std::string();
    char closing = 0;
    switch (s[0]) {
    case '"': closing = '"'; break;
    case '\'': closing = '\''; break;
    case '(': closing = ')'; break;
    default: return std::string(s);
    }
    std::string out(s + 1);
    if (!out.empty() && out.back() == closing) out.pop_back();
    return out;
}

// The result points into table, so it is valid only as long as the table is.
const CNkeyword *CNfind_keyword(std::span<const CNkeyword> table, const char *keyword)
{
    if (!keyword) return nullptr;
    for (const CNkeyword &row : table)
        if (row.name && std::strcmp(row.name, keyword) == 0) return &row;
    return nullptr;
}

// A returned row means that the keyword was known, not that its value was good: a number out of
// range arrives as the row's default and a bad boolean as 0. The caller picks the field to store
// into by the row's id.
const CNkeyword *CNassign_table_keyword(std::span<const CNkeyword> table, const char *keyword,
                                        const char *value, int verbose, CNkeyvalue &out)
{
    const CNkeyword *row = CNfind_keyword(table, keyword);
    if (!row) return nullptr;
    // Clears what an earlier keyword left, since a bad boolean or a null string leaves its member
    // untouched below.
    out = CNkeyvalue{};
    switch (row->type) {
    case CN_KEY_BOOLEAN:
        CNassign_boolean_keyword(&out.bval, value, keyword, verbose);
        break;
    case CN_KEY_INTEGER:
        CNassign_int_keyword(&out.ival, value, keyword, row->idefault, row->imin, row->imax,
                             row->chkmin, row->chkmax, verbose);
        break;
    case CN_KEY_DOUBLE:
        CNassign_double_keyword(&out.dval, value, keyword, row->ddefault, row->dmin, row->dmax,
                                row->chkmin, row->chkmax, verbose);
        break;
    case CN_KEY_STRING:
        CNassign_string_keyword(out.sval, value, keyword, verbose);
        break;
    default:
        break;
    }
    return row;
}
