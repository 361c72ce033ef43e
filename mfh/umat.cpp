// The user-material entry of finite-element codes on top of the library: the
// material name is the input file, opened once; the point's state lives in
// the code's state variables, behind one flag value (0: not made yet). The
// code may call it from several threads: the table of opened materials is
// guarded, the message is the calling thread's.
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "mfh/include/mfh.h"

namespace {

// Open for the life of the process, closed at its end.
struct Opened {
    mfh_material* material = nullptr;
    bool reported = false;  // the failure to open was printed
    Opened() = default;
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened() { mfh_close(material); }
};

std::map<std::string, Opened>& materials()
{
    static std::map<std::string, Opened> opened;
    return opened;
}

// Guards the table and the "reported" flags; a map's entries stay where they
// are when others are added.
std::mutex table_lock;

thread_local std::string umat_message;

// Said once per material name on standard output (the code's log), and kept.
// The first message of a material, printed once; table_lock held.
void report_locked(Opened& o, const std::string& text)
{
    umat_message = text;
    if (o.reported) return;
    std::printf("mfh umat: %s\n", text.c_str());
    std::fflush(stdout);
    o.reported = true;
}

void report(Opened& o, const std::string& text)
{
    const std::lock_guard<std::mutex> guard(table_lock);
    report_locked(o, text);
}

Opened& material_named(const char* cmname, size_t length)
{
    std::string name(cmname, length);
    name.erase(name.find_last_not_of(' ') + 1);
    const std::lock_guard<std::mutex> guard(table_lock);
    Opened& o = materials()[name];
    if (!o.material) {
        char message[1024] = "";
        o.material = mfh_open(name.c_str(), nullptr, message, sizeof message);
        if (!o.material) report_locked(o, message);
    }
    return o;
}

}  // namespace

extern "C" {

const char* mfh_umat_message(void) { return umat_message.c_str(); }

void umat_(double* stress, double* statev, double* ddsdde, double*, double*, double*, double*, double*, double*,
           double*, const double* stran, const double* dstran, const double* time, const double* dtime,
           const double*, const double*, const double*, const double*, const char* cmname, const int* ndi,
           const int* nshr, const int* ntens, const int* nstatv, const double* props, const int* nprops,
           const double*, const double*, double* pnewdt, const double*, const double*, const double*, const int*,
           const int*, const int*, const int*, const int*, const int*, size_t cmname_length)
{
    Opened& o = material_named(cmname, cmname_length);
    if (!o.material) {
        *pnewdt = 0.25;
        return;
    }
    mfh_material* m = o.material;
    const int n = *ntens, size = mfh_state_size(m);
    if (*ndi != 3 || (*nshr != 3 && *nshr != 1) || n != *ndi + *nshr) {
        report(o, "only 3D (NDI 3, NSHR 3) and plane strain or axisymmetric (NDI 3, NSHR 1) elements are accepted");
        *pnewdt = 0.25;
        return;
    }
    if (*nstatv < size) {
        report(o, "NSTATV is " + std::to_string(*nstatv) + ", the material's state needs " + std::to_string(size));
        *pnewdt = 0.25;
        return;
    }
    if (statev[0] == 0) {
        const int with_initial_values = *nprops >= 1 && props[0] == 1;
        if (mfh_initial_state(m, with_initial_values, statev) != MFH_CONVERGED) {
            report(o, mfh_message(m));
            *pnewdt = 0.25;
            return;
        }
    }
    // The elements' components are the first n of 11, 22, 33, 12, 13, 23.
    double strain[6] = {0, 0, 0, 0, 0, 0}, dstrain[6] = {0, 0, 0, 0, 0, 0}, s[6], tangent[36];
    for (int i = 0; i < n; i++) {
        strain[i] = stran[i];
        dstrain[i] = dstran[i];
    }
    const int status = mfh_step(m, statev, strain, dstrain, time[1], *dtime, statev, s, tangent);
    if (status == MFH_CUT_STEP) {
        umat_message = mfh_message(m);
        *pnewdt = 0.5;
        return;
    }
    if (status != MFH_CONVERGED) {
        umat_message = mfh_message(m);
        std::printf("mfh umat: %s\n", umat_message.c_str());
        *pnewdt = 0.25;
        return;
    }
    for (int i = 0; i < n; i++) {
        stress[i] = s[i];
        for (int j = 0; j < n; j++) ddsdde[i + j * n] = tangent[6 * i + j];  // column-major DDSDDE(i, j)
    }
    umat_message.clear();
}
}
