#pragma once
/// The fault barrier: every callback into a component runs through it. An exception (an absent
/// reference dereferenced, a bad argument) costs that one call: one error line naming the component,
/// its object and the callback goes to the log, the world counts it, and the caller goes on.
#include <exception>
#include <utility>

namespace sinkhole {

class Component;

/// Records a caught fault against `c` (null for engine-level callbacks without a component).
void ReportFault(const Component* c, const char* callback, const char* what);

template <class F> void RunGuarded(const Component* c, const char* callback, F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const std::exception& e) {
        ReportFault(c, callback, e.what());
    } catch (...) {
        ReportFault(c, callback, "unknown exception");
    }
}

} // namespace sinkhole
