// printf-style appending to a string, for the option writers.
#pragma once

#include <cstddef>
#include <string>

// Longest text CNformat_shortest writes: "-2.2250738585072014e-308".
constexpr std::size_t CN_SHORTEST_ROOM = 24;

// Writes the shortest text that reads back to exactly v (std::to_chars'
// shortest form: fixed or exponent notation, whichever is shorter; "inf",
// "-inf", "nan") at p, which has CN_SHORTEST_ROOM bytes of room; returns the
// end of the text. Not terminated.
char *CNformat_shortest(char *p, double v);

// Appends fmt with v for its "%g" conversion: printf's text, or with exact
// set the shortest text that reads back to v ("%%" stands for one percent
// sign). A format without "%g" is printf's in either case.
void CNappend_real(std::string &out, const char *fmt, double v, bool exact);

// Appends the printf conversion of fmt and its arguments to out.
void CNappend_printf(std::string &out, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));

// Appends prefix, v and a newline. v is written with "%f" when that text
// reads back at least as close to v as the "%g" text does, and with "%g"
// otherwise: "%f" keeps six decimals only, so a small value such as 4e-07
// would come back as 0.
void CNappend_fixed_real(std::string &out, const char *prefix, double v);

// text as a quoted option value or name that reading gives back unchanged
// (the splitter's word, stripped by the pair tables and again by the string
// assignment), also with further words after it on its line: a '#' or a
// backslash gets a backslash in front, and the quotes are double ones, or
// single ones when text holds a double quote and no single quote (inside
// quotes the other quote character is plain text). Text that starts with a
// quote or "(" is put in parentheses inside them, for the second strip. When
// those quotes do not keep the text in one word, the other quotes or
// parentheses enclose it; when nothing does, text is cut to its longest
// start that one of them keeps, with a warning on the standard error stream.
std::string CNquote_string(const char *text);

// CNquote_string of text for a line that leaves the quoted text lineroom
// characters and whose reading keeps it in a word with room for wordroom of
// them (escaping backslashes are not part of a word, quotes are). Text that
// does not fit is cut to its longest start that does (never inside a UTF-8
// sequence), with a warning on the standard error stream: a reader would
// drop the rest of the line or cut the word where the closing quote falls.
std::string CNquote_string_fit(const char *text, std::size_t lineroom, std::size_t wordroom);

// One option line "% " key text: text quoted by CNquote_string_fit with the
// room the line leaves after "% " and key, in a word of its own; then the
// newline. Nothing for a null text.
void CNappend_label_option(std::string &out, const char *key, const char *text);
