// Test helpers: set halvorn's run parameters for one test and put them back
// afterwards, and build a phase by hand.
#pragma once

#include <cstring>

#include "global.h"
#include "matprop.h"
#include "tests/shared/loading_parameters.h"

class RunParameters {
public:
    RunParameters(const char* history_word, const char* load_word)
    {
        save();
        set_loading_parameters(history_word, load_word);
        nbrcolloc = 2;
    }
    ~RunParameters() { restore(); }
    RunParameters(const RunParameters&) = delete;
    RunParameters& operator=(const RunParameters&) = delete;

    static void set_words(const char* history_word, const char* load_word)
    {
        set_loading_words(history_word, load_word);
    }

private:
    char history_[256], load_[256];
    double strnratio_, strnrate_, tf_, nbrcycles_, initstrn_[6], initstrs_[6];
    int nbrtimesteps_, nbrcolloc_, max_nbrGi_, max_nbrKj_;

    void save()
    {
        std::memcpy(history_, history, 256);
        std::memcpy(load_, load, 256);
        strnratio_ = strnratio, strnrate_ = strnrate, tf_ = tf, nbrcycles_ = nbrcycles;
        std::memcpy(initstrn_, initstrn, sizeof initstrn_);
        std::memcpy(initstrs_, initstrs, sizeof initstrs_);
        nbrtimesteps_ = nbrtimesteps, nbrcolloc_ = nbrcolloc, max_nbrGi_ = max_nbrGi, max_nbrKj_ = max_nbrKj;
    }
    void restore()
    {
        std::memcpy(history, history_, 256);
        std::memcpy(load, load_, 256);
        strnratio = strnratio_, strnrate = strnrate_, tf = tf_, nbrcycles = nbrcycles_;
        std::memcpy(initstrn, initstrn_, sizeof initstrn_);
        std::memcpy(initstrs, initstrs_, sizeof initstrs_);
        nbrtimesteps = nbrtimesteps_, nbrcolloc = nbrcolloc_, max_nbrGi = max_nbrGi_, max_nbrKj = max_nbrKj_;
    }
};

// An isotropic phase (MPa, s) without Prony branches, its long-term moduli
// matching (young, nu): Gi[0] = E / (2 (1 + nu)), Kj[0] = E / (3 (1 - 2 nu)).
struct Phase {
    double Gi[3] = {0, 0, 0};
    double gi[2] = {1, 1};
    double Kj[3] = {0, 0, 0};
    double skj[2] = {1, 1};
    MATPROP mat{};

    explicit Phase(const char* behavior = "EP", double young = 200000, double nu = 0.3, double yldstrs = 300)
    {
        std::strcpy(mat.behavior, behavior);
        mat.young = young;
        mat.nu = nu;
        mat.yldstrs = yldstrs;
        mat.hardmodel = 1;
        mat.hardmodulus = 0;
        mat.hardexp = 1;
        mat.viscmodel = 0;
        mat.visccoef = 0;
        mat.viscexp1 = 1;
        mat.viscexp2 = 0;
        Gi[0] = young / (2 * (1 + nu));
        Kj[0] = young / (3 * (1 - 2 * nu));
        mat.Gi = Gi;
        mat.gi = gi;
        mat.Kj = Kj;
        mat.skj = skj;
    }
    Phase(const Phase&) = delete;
    Phase& operator=(const Phase&) = delete;

    void linear_hardening(double K) { mat.hardmodel = 1, mat.hardmodulus = K, mat.hardexp = 1; }
    void norton(double A, double n) { mat.viscmodel = 1, mat.visccoef = A, mat.viscexp1 = n; }
};
