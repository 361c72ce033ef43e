// Positional text input, shared by both programs' readers. A file is read with
// two primitives: a value (white space passed over, then one token) and a line
// skip (up to and including the next line end). Anything after a value on its
// line is left for the next skip, so it reads as a comment. Every read names
// the value it wants ("young of the matrix"), so that unreadable input stops
// the run with one line naming the file, the line and the value that was due.
// Nothing here reads run parameters: this is compiled once for both programs.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// One value as read: where it stood and what it was taken for.
struct InputField {
    int line;
    std::string what;
    std::string token;
};

struct InputFile {
    FILE* file;
    const char* name;
    int line = 1;                               // line of the next character
    int token_line = 0;                         // line of the last token read
    std::vector<InputField>* fields = nullptr;  // when set, every value read is logged
};

// prefix + ".dat" open for one reading, or the run stopped with the message
// both programs give; closed on every way out. Every value read is logged
// into fields, or into a log of its own (the checks name values from it).
struct InputReading {
    std::string name;
    std::unique_ptr<FILE, int (*)(FILE*)> file;
    std::vector<InputField> own_log;
    InputFile in;
    InputReading(const char* prefix, std::vector<InputField>* fields);
};

// Largest count accepted for the spectra and the other counts that size arrays.
constexpr int max_input_count = 10000;

// Opens an input file for reading, or stops with the message both programs give.
FILE* open_input_file(const char* filename);

[[noreturn]] void endoffile(const InputFile& in, const char* what);

// False when the file ends before a line end.
bool skipline(InputFile& in);
// n skips; the end of the file in any of them is fatal, naming what was due.
void skiplines(InputFile& in, int n, const char* what);

std::string readtoken(InputFile& in, const char* what);
void readword(InputFile& in, char* word, size_t size, const char* what);
double readreal(InputFile& in, const char* what);
int readint(InputFile& in, const char* what);  // decimal
// A count with a base prefix ("0x" hexadecimal, leading "0" octal), 0 to max_input_count.
int readcount(InputFile& in, const char* what);
void checkrange(const InputFile& in, const char* what, long value, long lowest, long highest);

// The value on the next line: one skip, then the value.
double nextreal(InputFile& in, const char* what);
int nextint(InputFile& in, const char* what);
void nextword(InputFile& in, char* word, size_t size, const char* what);

// "young of the matrix", "Gi[2] of the inclusions".
std::string named(const char* field, const char* phase);
std::string named(const char* field, int index, const char* phase);

// Zeroed array of n doubles (n may be 0), released with std::free.
double* allocreals(int n);

// One relaxation spectrum: the count on the next line, then its moduli one per
// line, then as many relaxation times. with_long_term: the moduli start with
// the long-term modulus (count + 1 of them). The arrays are handed to the
// caller's record before anything else is read, so the record owns them
// whatever happens next.
struct SpectrumNames {
    const char* count;
    const char* moduli;
    const char* times;
};
void readspectrum(InputFile& in, const char* phase, const SpectrumNames& names, bool with_long_term, int* count,
                  double** moduli, double** times);

// The values read so far, one per line: line number, what, token (tab-separated).
void printfields(FILE* out, const std::vector<InputField>& fields);

// "\n  read so far: nu of the matrix = 0.35 (line 12), yldstrs of the matrix =
// 30 (line 13)", a line to follow a message: the two values logged before
// fields[end], so that a stop on a shifted file shows where it shifted. Empty
// when nothing was read before.
std::string readsofar(const std::vector<InputField>* fields, size_t end);

// Words that name a unit; after a value they are a comment.
bool isunitword(const std::string& word);
