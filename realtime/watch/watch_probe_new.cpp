// The C++ part of the probe module: operator new and delete.
#include <new>

// Where the pointers escape to.
extern "C" {
void* volatile watch_probe_new_sink;
}

extern "C" void watch_probe_new_delete() {
    // Direct calls of the operators: a compiler may drop an unused
    // new-expression, but not a call of a replaceable function whose result
    // escapes.
    void* p = ::operator new(24);
    watch_probe_new_sink = p;
    ::operator delete(p);
    p = ::operator new[](24);
    watch_probe_new_sink = p;
    ::operator delete[](p);
}
