// A shared library that is not a deliverable: it exports neither entry point.
extern "C" int gatecompTestSomethingElse() { return 42; }
