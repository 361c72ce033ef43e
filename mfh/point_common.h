// What both programs' builds of a material point do alike, compiled into each
// against its own headers: the flat layout of records in a point's state, the
// run parameters kept with a material, and the fatal stop turned into a
// returned status.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "fuzz/stop_throw.h"
#include "global.h"
#include "mfh/include/mfh.h"
#include "tensor/fatal.h"

namespace mfh_point {

// The first two values of a state: its program and its size, so that a state
// of another material, or an uninitialised one, is refused.
constexpr int state_header = 2;

// Copies record fields to (Pack) or from (Unpack) a flat block, field by
// field in one order that both directions share.
struct Pack {
    double* at;
    void vec(const double* v, int n)
    {
        for (int i = 0; i < n; i++) *at++ = v[i];
    }
    void scalar(const double& x) { *at++ = x; }
    void rows(const double* const* r, int count)
    {
        for (int i = 0; i < count; i++) vec(r[i], 6);
    }
};
struct Unpack {
    const double* at;
    void vec(double* v, int n)
    {
        for (int i = 0; i < n; i++) v[i] = *at++;
    }
    void scalar(double& x) { x = *at++; }
    void rows(double** r, int count)
    {
        for (int i = 0; i < count; i++) vec(r[i], 6);
    }
};
// Counts the doubles of the same fields.
struct Count {
    int n = 0;
    void vec(const double*, int k) { n += k; }
    void scalar(const double&) { n += 1; }
    void rows(const double* const*, int count) { n += 6 * count; }
};

inline void write_message(char* message, std::size_t size, const std::string& text)
{
    if (!message || size == 0) return;
    std::snprintf(message, size, "%s", text.c_str());
}

// The fatal message as one or more lines without the blank ones around it.
inline std::string trimmed(const char* text)
{
    std::string s = text;
    const auto first = s.find_first_not_of(" \n");
    const auto last = s.find_last_not_of(" \n");
    return first == std::string::npos ? std::string("the program stopped") : s.substr(first, last - first + 1);
}

// Runs body; a fatal stop of the program's code, or memory running out,
// becomes MFH_FAILED with its message.
template <class Body>
int guarded(char* message, std::size_t size, Body&& body)
{
    try {
        return body();
    } catch (const ProgramStopped&) {
        write_message(message, size, trimmed(last_fatal_message()));
    } catch (const std::bad_alloc&) {
        write_message(message, size, "out of memory");
    }
    return MFH_FAILED;
}

inline bool all_finite(const double* v, int n)
{
    for (int i = 0; i < n; i++)
        if (!std::isfinite(v[i])) return false;
    return true;
}

inline int check_header(const double* state, int program, int size, char* message, std::size_t length)
{
    if (state[0] == program && state[1] == size) return MFH_CONVERGED;
    write_message(message, length,
                  state[0] == 0 ? "the state was never made by mfh_initial_state"
                                : "the state is not one of this material (another program or input)");
    return MFH_FAILED;
}

// Before reading: filenameprefix set to prefix, or false (with the message)
// when it does not fit.
inline bool set_prefix(const char* prefix, char* message, std::size_t size)
{
    if (std::strlen(prefix) + 4 >= sizeof filenameprefix) {
        write_message(message, size, std::string("the input file name is too long: ") + prefix);
        return false;
    }
    std::strcpy(filenameprefix, prefix);
    return true;
}

// After reading: a material point is the composite.
inline bool composite_on(const char* prefix, char* message, std::size_t size)
{
    if (std::strcmp(homogenization, "on") == 0) return true;
    write_message(message, size,
                  std::string(prefix) + ".dat: homogenization is not \"on\": a material point is the composite");
    return false;
}

// The composite at rest: no initial strain or stress.
inline void drop_initial_values()
{
    for (double& v : initstrn) v = 0;
    for (double& v : initstrs) v = 0;
}

// The averages of variant.h from the records of one instant.
template <class Records>
void write_averages(const Records& r, double* out)
{
    const double* fields[6] = {r.macro->strn, r.macro->strs, r.matr->strn, r.matr->strs, r.incl->strn, r.incl->strs};
    for (int f = 0; f < 6; f++)
        for (int i = 0; i < 6; i++) out[6 * f + i] = fields[f][i];
    out[36] = r.matr->p;
    out[37] = r.incl->p;
}

}  // namespace mfh_point

// The run parameters of a program as one record: RUN_PARAMETERS(X) lists the
// globals of its global.h.
#define MFH_DECLARE_PARAMETER(name) decltype(::name) name;
#define MFH_SAVE_PARAMETER(name) std::memcpy(&p->name, &::name, sizeof ::name);
#define MFH_LOAD_PARAMETER(name) std::memcpy(&::name, &p.name, sizeof ::name);
