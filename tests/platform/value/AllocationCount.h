#pragma once
#include <functional>

// Heap allocations made by f, counted by the test binary's own operator new (StorageTest.cpp).
long allocationsOf(const std::function<void()> &f);
