// Work storage of n values on the stack for the sizes the programs use (6x6
// tensors, a few tens of collocation points), on the heap only beyond: the
// hot paths run thousands of times per step and must not allocate.
#pragma once

#include <cstddef>
#include <vector>

template <class T, std::size_t stack_n>
struct WorkArray {
    T stack[stack_n];
    std::vector<T> heap;
    T* data = stack;
    explicit WorkArray(std::size_t n)
    {
        if (n <= stack_n) return;
        heap.resize(n);
        data = heap.data();
    }
    WorkArray(const WorkArray&) = delete;
    WorkArray& operator=(const WorkArray&) = delete;
};
