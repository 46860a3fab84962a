// The run shared by the converter programs: scan the command line, read
// every named input at once into the global dataset list, write it once.
#pragma once

struct CNdslist;

// Every dataset read by the program, in the order of the files; the cells
// and their datasets stay reachable until the process ends.
extern CNdslist *dslisthead;
extern CNdslist *dslisttail;

// Reads one input file and appends what it yields to the global list.
using read_function = void (*)(const char *filename);

// Runs the program: word names the input kind in the progress message.
// Returns the exit status; the usage and no-data paths end the process.
int run_converter(int argc, char **argv, const char *word, read_function read);
