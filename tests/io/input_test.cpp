// The positional-input primitives both readers are built on: line numbers of
// what they read (also in CR LF files), the spectrum with and without its
// long-term modulus, and the log behind --fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "io/input.h"
#include "io/result_file.h"
#include "tests/support/input_layout.h"
#include "tests/support/run_program.h"

namespace {

struct OpenText {
    std::string path;
    std::unique_ptr<FILE, int (*)(FILE*)> file{nullptr, std::fclose};
    InputFile in{nullptr, nullptr};
    explicit OpenText(const std::string& text) : path(make_temp_dir() + "/in.dat")
    {
        write_file(path, text);
        file.reset(std::fopen(path.c_str(), "rb"));
        in = {file.get(), path.c_str()};
    }
};

}  // namespace

// Each value is logged with the line it stands on, whatever white space,
// empty lines and comments came before it, with LF or CR LF line ends.
TEST(InputPrimitives, LogsEachValueWithItsLine)
{
    const std::string text = "title\n\n  \n12.5   a comment\nword\n\n\n7\n";
    for (const std::string& t : {text, input_layout::with_crlf(text)}) {
        OpenText f(t);
        std::vector<InputField> fields;
        f.in.fields = &fields;
        skiplines(f.in, 1, "x");
        EXPECT_EQ(readreal(f.in, "first"), 12.5);
        char word[16];
        nextword(f.in, word, sizeof word, "second");
        EXPECT_STREQ(word, "word");
        EXPECT_EQ(nextint(f.in, "third"), 7);
        ASSERT_EQ(fields.size(), 3u);
        EXPECT_EQ(fields[0].line, 4);
        EXPECT_EQ(fields[0].what, "first");
        EXPECT_EQ(fields[0].token, "12.5");
        EXPECT_EQ(fields[1].line, 5);
        EXPECT_EQ(fields[2].line, 8);
        EXPECT_EQ(fields[2].token, "7");
    }
}

// The stop names the file, the value and the line where the bad token stands.
TEST(InputPrimitives, BadTokenNamesItsLine)
{
    const std::string text = "head\n\n\n1.0e3x\n";
    OpenText f(text);
    skiplines(f.in, 1, "x");
    EXPECT_FATAL(readreal(f.in, "young of the matrix"),
                 "FATAL ERROR: in the input file " + f.path +
                     ", young of the matrix must be a real number, found '1.0e3x' (line 4)\n");
}

// halvorn's spectra start with the long-term modulus, drevik's do not.
TEST(InputPrimitives, SpectrumWithAndWithoutLongTermModulus)
{
    const SpectrumNames names{"nbrGi", "Gi", "gi"};
    struct Case {
        const char* text;
        bool long_term;
        std::vector<double> moduli, times;  // the count + long_term moduli, the count times
    };
    const Case cases[] = {
        {"~\n2\n10\n20\n30\n1\n2\n", true, {10, 20, 30}, {1, 2}},
        {"~\n2\n20\n30\n1\n2\n", false, {20, 30}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.long_term ? "with the long-term modulus" : "without it");
        OpenText f(c.text);
        int n = -1;
        double *moduli = nullptr, *times = nullptr;
        readspectrum(f.in, "matrix", names, c.long_term, &n, &moduli, &times);
        EXPECT_EQ(n, 2);
        for (size_t i = 0; i < c.moduli.size(); i++) EXPECT_EQ(moduli[i], c.moduli[i]) << "modulus " << i;
        for (size_t i = 0; i < c.times.size(); i++) EXPECT_EQ(times[i], c.times[i]) << "time " << i;
        std::free(moduli);
        std::free(times);
    }
}

TEST(ResultLines, ValuesInPercentETabSeparatedWithTheGivenLineEnd)
{
    const std::string path = make_temp_dir() + "/r.res";
    {
        const ResultFile out(path.c_str(), "w");
        const double values[] = {0.0, -1.5, 1e-300};
        write_line(out.f, values, 3, "  \n");
        write_line(out.f, values, 1, "\n");
    }
    EXPECT_EQ(read_file(path), "0.000000e+00\t-1.500000e+00\t1.000000e-300  \n0.000000e+00\n");
}

// Each value is written as stdio's "%e" writes it: rounding ties, carries
// into the exponent, negative zero, subnormals, the extremes, inf and nan,
// and values of every bit pattern.
TEST(ResultLines, EachValueAsPercentEPrintsIt)
{
    std::vector<double> values = {0.0, -0.0, 1, -1, 0.5, 9.9999995, 9.99999949999, 1.2345665e-3, 1.2345675e-3,
                                  2.5e-7, 999999.5, 1e-300, 5e-324, 2.2250738585072014e-308,
                                  1.7976931348623157e308, std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), std::nan(""), -std::nan("")};
    std::mt19937_64 bits(12345);
    for (int i = 0; i < 200000; i++) {
        const uint64_t u = bits();
        double x;
        std::memcpy(&x, &u, sizeof x);
        values.push_back(x);
        values.push_back(static_cast<double>(static_cast<int64_t>(u % 2000001) - 1000000) * 1e-6);  // round inputs
    }
    const std::string path = make_temp_dir() + "/r.res";
    {
        const ResultFile out(path.c_str(), "w");
        write_line(out.f, values.data(), static_cast<int>(values.size()), "\n");
    }
    std::string expected;
    char buf[64];
    for (size_t i = 0; i < values.size(); i++) {
        std::snprintf(buf, sizeof buf, i ? "\t%e" : "%e", values[i]);
        expected += buf;
    }
    EXPECT_EQ(read_file(path), expected + "\n");
}
