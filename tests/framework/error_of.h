// The message of the Error an action throws, for tests that check the exact text.
#pragma once
#include <functional>
#include <string>

#include "framework/core/error.h"

// "<no error>" when the action throws nothing, "<no message>" for an Error without one.
inline std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.message() ? e.message() : "<no message>";
    }
    return "<no error>";
}
