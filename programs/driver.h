// The run shared by the programs: scan the command line, read every named
// input at once into the global dataset list, then write what was read.
#pragma once

#include <string>

struct CNdslist;

// Every dataset read by the program, in the order of the files; the cells
// and their datasets stay reachable until the process ends.
extern CNdslist *dslisthead;
extern CNdslist *dslisttail;

// Reads one input file and appends what it yields to the global list.
using read_function = void (*)(const char *filename);

// What the command line asked for, once every input was read.
struct command_line {
    std::string progname;
    std::string outfile;       // the word after the last -o
    bool outfile_given = false;
    std::string first_input;   // the first input file named
    int binary = 0;            // a word starting with -b was given
    bool exact = false;        // --exact was given
};

// Answers --help and --version, for every program: when a word of the
// command line is exactly one of them (the word after -o is a name, never
// an option), prints help (the text given, usage line first) or the line
// "NAME (plotdata) VERSION" to standard output and ends the process with
// status 0; the first of the two met wins. Returns otherwise.
void answer_help_or_version(int argc, char **argv, const char *help);

// The name the last -o gives, or empty when there is none (nor a word after
// it), by the rules of the scan.
std::string final_output_name(int argc, char **argv);
// Whether writing name means writing the standard output: "-", or a name
// that is the same file as descriptor 1 (/dev/stdout, or the file the
// standard output was redirected to).
bool names_standard_output(const std::string &name);
// From here on the standard output stream goes to standard error, unbuffered
// so that it keeps its order with the warnings; returns a new descriptor for
// what standard output was (close-on-exec), or -1 when it cannot be had.
int divert_standard_output();

// Scans the command line from left to right and reads each input file as
// soon as its name is met (word names the input kind in the progress
// message). Ends the process with the usage line, the program name followed
// by usage_words, when no input was named or the last -o has no word; and
// with the no-data message when nothing was read.
command_line scan_command_line(int argc, char **argv, const char *word,
                               const char *usage_words, read_function read);

// Runs a converter: scans the command line and writes the whole list into
// one QOX file. Returns the exit status.
int run_converter(int argc, char **argv, const char *word, read_function read);

// The QOX read function: appends the datasets of the file to the global
// list in the order the reader gave them.
void read_qox_file(const char *filename);
