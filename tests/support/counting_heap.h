#pragma once

// Counts every allocation and free made through operator new and delete in the test program that
// includes counting_heap.cpp: a test reads heapCalls() before and after the code it watches.
namespace plektaro::test {

long heapCalls();

} // namespace plektaro::test
