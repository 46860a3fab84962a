// Input streams: buffered reading of plain files, decompression pipes and
// memory, with the line, marker and number primitives every reader uses.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

// A buffered byte stream over a file descriptor (a plain file or the read end
// of a pipe from a child process) or over a copy of a string (tests, fuzzing).
// One character of push-back is always possible after a getc().
class CNstream {
public:
    static constexpr int END = -1;

    ~CNstream();
    CNstream(const CNstream &) = delete;
    CNstream &operator=(const CNstream &) = delete;

    // A stream over a copy of the given bytes.
    static std::unique_ptr<CNstream> from_string(std::string_view bytes);
    // The same, handing the bytes out at most chunk at a time per fill, as
    // short reads from a pipe do (for tests of the buffer boundaries).
    static std::unique_ptr<CNstream> from_string(std::string_view bytes, std::size_t chunk);
    // A stream that reads fd (and closes it); child is the pid to wait for
    // on close, or 0 for a plain file. name is the file the stream reads,
    // for messages about it.
    static std::unique_ptr<CNstream> from_fd(int fd, pid_t child, const char *name = "");

    // Next byte as 0..255, or END.
    int getc() { return pos_ < end_ ? buf_[pos_++] : refill_getc(); }
    // Gives back the byte last read; END is ignored.
    void ungetc(int c);
    // Next byte without consuming it, or END.
    int peek() { return pos_ < end_ || refill() ? buf_[pos_] : END; }
    // Reads up to n raw bytes; returns the number read (short only at the
    // end of the input or on a read error).
    std::size_t read(void *dst, std::size_t n);

    // Fast-path access for scanners: ensure that at least one byte is
    // buffered (false at the end of the input), then look at the buffered
    // bytes [data(), data() + avail()) and consume() what was used.
    bool fill();
    // Makes at least n bytes visible (n below the buffer's capacity) when the
    // input still holds them, moving the unread bytes to the front of the
    // buffer; false when the input ends with fewer than n bytes left.
    bool fill_at_least(std::size_t n);
    const unsigned char *data() const { return buf_.get() + pos_; }
    std::size_t avail() const { return end_ - pos_; }
    void consume(std::size_t n) { pos_ += n; }

    bool is_pipe() const { return child_ != 0; }
    // A process that feeds the child's input, waited for (and stopped, when
    // the child ended before it) on close.
    void attach_feeder(pid_t feeder) { feeder_ = feeder; }
    // The command behind a pipe that was chosen by the input's first bytes
    // ("gzip -dc"), for messages; empty otherwise.
    void set_command(std::string command) { command_ = std::move(command); }
    const std::string &command() const { return command_; }
    // A file the child writes its standard error into, read back and handed
    // to the message sink on close (the stream owns and closes it).
    void attach_messages(int fd) { messages_fd_ = fd; }
    // True when a read of the descriptor failed (an I/O error, not the end
    // of the input); the stream then ended early.
    bool read_failed() const { return read_error_; }
    // The name given to from_fd ("" for memory streams).
    const char *name() const { return name_.c_str(); }
    // The descriptor read (for status queries), or -1 for memory streams.
    int fd_for_status() const { return fd_; }
    // Closes the descriptor and waits for the child, if any; returns the
    // child's exit status (0 for plain files and memory streams). What the
    // child still writes is read and dropped first, so a reader that stopped
    // early never makes it fail on a closed pipe. What the child wrote on
    // its standard error while a sink was installed is handed on then.
    int close();

private:
    CNstream() = default;
    int refill_getc();
    // Reads more bytes after the buffer ran empty, keeping the last byte
    // read in front so that ungetc() still works; false at the end.
    bool refill();

    std::unique_ptr<unsigned char[]> buf_;
    std::size_t cap_ = 0;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    int fd_ = -1;
    pid_t child_ = 0;
    pid_t feeder_ = 0;
    int messages_fd_ = -1;
    std::string name_;
    std::string command_;
    std::size_t mem_end_ = 0;  // memory streams: end of the bytes
    std::size_t chunk_ = 0;    // memory streams: bytes made available per fill
    bool memory_ = false;
    bool at_end_ = false;
    bool read_error_ = false;
};

// Opens filename for reading; the name "-" is the standard input. A name
// ending in ".Z", ".gz", ".bz2", ".xz" or ".zst" is read through
// "uncompress -c", "gzip -dc", "bzip2 -dc", "xz -dc" or "zstd -dc" with the
// name as one more argument (after "--" for all but uncompress), started
// without a shell. Any other input that starts with the signature of one of
// these kinds (compress 1F 9D, gzip 1F 8B, bzip2 "BZh" and a digit, xz
// FD "7zXZ" 00, zstd 28 B5 2F FD) goes through the same command, which reads
// it as its standard input: a regular file from its start, anything else
// (a pipe, a terminal) through a process that hands on the bytes already
// looked at and then the rest.
// Returns 1 and sets fp and ispipe when the stream is usable, 0 (with a
// message) otherwise, also when the command cannot be started.
int CNopen_file(const char *filename, std::unique_ptr<CNstream> &fp, int *ispipe);
// The ending of filename that makes CNopen_file read it through a
// decompression command (".Z", ".gz", ".bz2", ".xz" or ".zst", exactly, after
// at least one character), or an empty view for a plain file.
std::string_view CNcompressed_ending(std::string_view filename);
// Closes what CNopen_file opened, waiting for the decompression command;
// warns when a read failed or when that command failed, as the data read may
// then be incomplete.
void CNclose_file(std::unique_ptr<CNstream> &fp, int ispipe);

// Consumes a UTF-8 byte-order mark (EF BB BF) when the next three bytes are
// one, as editors put it in front of text files; returns whether it did.
bool CNskip_byte_order_mark(CNstream *fp);

// Physical line with backslash continuation; -1 at end of input. A last
// line without a newline is delivered and counted as if it ended with one,
// so a file reads the same with or without its final newline.
int CNgetline(CNstream *fp, char *line, int *lineno, int maxlen);
// Cuts the line at its first unescaped '#'; returns the new length.
int CNuncomment_line(char *line, int maxlen);
// Removes leading spaces and tabs; returns the new length.
int CNskip_blanks(char *line, int maxlen);
// CNgetline, then blank and comment stripping; -1 at end of input.
int CNget_uncommented_line(CNstream *fp, char *line, int *lineno, int maxlen);
// As CNget_uncommented_line, for readers that take no more of a line than
// fits: a line longer than maxlen - 2 characters gives only its first piece,
// and the rest of it, up to its newline, is read and dropped (its newlines
// counted) before the piece is returned; *cut is then 1, else 0. With nul
// given, *nul is set to 1 when the piece held a NUL byte: the line's text
// ends there for everything that reads it as a C string.
int CNget_uncommented_line_cut(CNstream *fp, char *line, int *lineno, int maxlen, int *cut,
                               int *nul = nullptr);
// As CNget_uncommented_line_cut, for readers that take a line of any length
// piece by piece: the rest of a line too long for maxlen - 2 characters
// stays in the stream and *more is set to 1; the piece then ends with a
// newline that is not part of the line (the line goes on right after the
// character before it). A piece ended by a comment or a NUL byte is the
// whole line: the rest is dropped as the cut reader drops it, *more is 0.
int CNget_uncommented_line_piece(CNstream *fp, char *line, int *lineno, int maxlen, int *more,
                                 int *nul);
// Reads and drops the rest of a line a piece reader left in the stream.
void CNskip_line_rest(CNstream *fp, int *lineno, int maxlen);
// The next piece of a line CNget_uncommented_line_piece left in the stream,
// at most maxlen - 2 characters, with the same *more; it is not blank
// stripped, and a comment or a NUL byte ends the line there (the rest is
// dropped, *nul tells of a NUL). prev is the line's character just before
// the piece, which decides whether a '#' at its start is escaped.
int CNget_line_piece(CNstream *fp, char *line, int *lineno, int maxlen, int prev, int *more,
                     int *nul);
// 1 with the rest of a '$' line in line, 0 when the next line is no '$' line,
// -1 at end of input.
int CNread_header(CNstream *fp, int *lineno, char *line, int maxlen);
// As CNread_header, dropping the rest of a line too long for line as
// CNget_uncommented_line_cut does, and telling in *nul (when given) whether
// the line held a NUL byte.
int CNread_header_cut(CNstream *fp, int *lineno, char *line, int maxlen, int *cut,
                      int *nul = nullptr);
// As CNread_header, for lines starting with '%'.
int CNread_option(CNstream *fp, int *lineno, char *line, int maxlen);
// One number in scanf "%lf" syntax, skipping garbage lines; 1 or -1.
int CNrd_dbl(CNstream *fp, double *value, int *lineno);
// Writes the message of an error code with the line number to stderr.
void CNerr_message(int errcode, int lineno);
