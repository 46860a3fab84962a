// Option-line tokenizer: words, keyword/value pairs, typed keyword assignment
// and the keyword-table lookup shared by every property parser.
#pragma once

#include <climits>
#include <span>
#include <string>
#include <vector>

#include "options/strings.h"

// Value types of a keyword-table row.
constexpr int CN_KEY_BOOLEAN = 1;
constexpr int CN_KEY_INTEGER = 3;
constexpr int CN_KEY_DOUBLE = 5;
constexpr int CN_KEY_STRING = 6;

// Longest word the splitter keeps; longer words are cut here (with a warning).
constexpr int CN_MAX_WORDLEN = 999;
// Buffer size of an option line as the readers hand it over; CNparse_line
// refuses a line that does not end within the buffer it is given.
constexpr int CN_OPTION_LINE_MAX = 1000;
// Characters of an option or header line, its "%" or "$" included, that
// the QOX reader takes whole: the line buffer less the word the reader puts
// in front ("datafile ") and the terminating NUL. Its newline is not
// counted.
constexpr int CN_OPTION_TEXT_MAX = CN_OPTION_LINE_MAX - 10;
// Capacity of the word and pair tables the readers use (99 entries each).
constexpr int CN_MAX_WORDS = 100;

// One row of a keyword table; rows with the same id are synonyms.
struct CNkeyword {
    const char *name;   // lower case
    int id;             // item the keyword sets
    int type;           // CN_KEY_BOOLEAN, _INTEGER, _DOUBLE or _STRING
    int chkmin;         // nonzero: values below imin/dmin are replaced
    int chkmax;         // nonzero: values above imax/dmax are replaced
    int idefault;       // replacement of a rejected integer
    int imin;
    int imax;
    double ddefault;    // replacement of a rejected double
    double dmin;
    double dmax;
};

// A table of owned words with a fixed capacity. Like the fixed arrays the
// readers used to keep on their stacks, it holds at most capacity - 1 words.
class CNwordtable {
public:
    explicit CNwordtable(int maxwords = CN_MAX_WORDS) : capacity_(maxwords) {}

    int count() const { return static_cast<int>(words_.size()); }
    int capacity() const { return capacity_; }
    // True when no further word can be stored.
    bool full() const { return count() >= capacity_ - 1; }
    // Word i, or null when i is out of range.
    const char *operator[](int i) const
    {
        return (i >= 0 && i < count()) ? words_[static_cast<std::size_t>(i)].c_str() : nullptr;
    }

    // Storage primitives for the tokenizer functions below; callers use those.
    void push(std::string w) { words_.push_back(std::move(w)); }
    void erase(int first, int n);
    void clear() { words_.clear(); }

private:
    int capacity_;
    std::vector<std::string> words_;
};

// Splits s into words; '=' separates words. Replaces the table's contents;
// returns the number of words stored.
int CNgetwords(const char *s, CNwordtable &words);
// As CNgetwords, but '=' stays inside the words.
int CNgetwords2(const char *s, CNwordtable &words);
// Stores a copy of word (size 0 stores nothing); on a full table writes the
// full-table message and drops the word. Ends the process when out of memory.
void CNsaveword(CNwordtable &words, const char *word, int size);
// Frees every word; the count becomes 0.
void CNfreewords(CNwordtable &words);

// Parses the words after the leading word 0 of an option line into the
// keyword table (lower case) and the value table (one enclosing pair of
// quotes or parentheses stripped). Cuts the comment of line in place and
// reads at most maxlen bytes of it. Returns 1 when parsed, 0 when the line is
// empty, only a comment, malformed (then no pairs at all) or does not end
// within maxlen bytes (then it is refused with a message).
int CNparse_line(char *line, int maxlen, CNwordtable &argtbl, CNwordtable &valtbl);
// Takes every pair from words into the two tables; 1 on success, 0 on a
// malformed pair (both tables are then emptied).
int CNfill_argval_tables(CNwordtable &words, CNwordtable &argtbl, CNwordtable &valtbl);
// Takes the first pair after word 0 out of words; 1 when a pair was taken,
// 0 when malformed (with a message), -1 when no words are left.
int CNparse_pairs(CNwordtable &words, std::string &keyword, std::string &value);

// Walks the pair tables: flag 0 advances index, flag 1 removes pair index
// from both tables and leaves index where it is.
void CNdownshift(int flag, int &index, CNwordtable &argtbl, CNwordtable &valtbl);

// Typed assignment with range checks and the shared messages.
void CNassign_boolean_keyword(short *field, const char *value, const char *keyword, int verbose);
void CNassign_int_keyword(int *field, const char *value, const char *keyword, int idefault,
                          int imin, int imax, int chkmin, int chkmax, int verbose);
void CNassign_double_keyword(double *field, const char *value, const char *keyword,
                             double ddefault, double dmin, double dmax, int chkmin,
                             int chkmax, int verbose);
// Replaces dest by the stripped value; a null value leaves dest unchanged.
void CNassign_string_keyword(CNstring &dest, const char *value, const char *keyword,
                             int verbose);

// s without one enclosing pair of double quotes, single quotes or
// parentheses (an unmatched opening character is removed alone).
std::string CNstrip_keyword(const char *s);

// The value a keyword row assigned, for a property parser to store.
struct CNkeyvalue {
    short bval = 0;    // booleans start FALSE, so a bad word gives FALSE
    int ival = 0;
    double dval = 0.0;
    CNstring sval;     // stays null only for a null value

    // ival for a short field: saturated at the short range, so a large value
    // never wraps around into another valid one
    short ival_short() const
    {
        return static_cast<short>(ival > SHRT_MAX ? SHRT_MAX : ival < SHRT_MIN ? SHRT_MIN : ival);
    }
};

// The first row of table whose name equals keyword, or null.
const CNkeyword *CNfind_keyword(std::span<const CNkeyword> table, const char *keyword);
// Looks keyword up and assigns value by the row's type and limits into out;
// returns the row, or null (out untouched) when the table lacks the keyword.
const CNkeyword *CNassign_table_keyword(std::span<const CNkeyword> table, const char *keyword,
                                        const char *value, int verbose, CNkeyvalue &out);
