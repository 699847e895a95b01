// A bounded wait for what the link thread hands over: polls a condition every 2 ms.
#pragma once

#include <chrono>
#include <thread>

/// True as soon as predicate holds; false when it still fails after timeoutMs.
template <typename Predicate>
bool eventually(Predicate predicate, int timeoutMs = 2000)
{
    for (int waited = 0; waited < timeoutMs; waited += 2) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return predicate();
}
