// A state record aimed at one flat block of a material point's state (the
// layout of point_law.h: strn, strs, p, pstrn, then the branch rows), so the
// law written for state records runs on storage its caller owns. Header only,
// built against each program's own state.h; fields outside the layout stay
// null or zero. p is a value in the record: load copies it in, store back.
#pragma once

#include "global.h"
#include "point_law.h"
#include "state.h"
#include "tensor/work_array.h"

struct PointBlock {
    STATE st{};
    WorkArray<double*, 16> rows;
    double* block;
    explicit PointBlock(double* b) : rows(max_nbrGi + max_nbrKj), block(b)
    {
        st.strn = b + point_strn;
        st.strs = b + point_strs;
        st.p = b[point_p];
        st.pstrn = b + point_pstrn;
        for (int r = 0; r < max_nbrGi + max_nbrKj; r++) rows.data[r] = b + point_branches + 6 * r;
        st.Si = rows.data;
        st.Sigma_Hj = rows.data + max_nbrGi;
    }
    void store() { block[point_p] = st.p; }
    PointBlock(const PointBlock&) = delete;
    PointBlock& operator=(const PointBlock&) = delete;
};

inline int point_block_size() { return point_branches + 6 * (max_nbrGi + max_nbrKj); }
