// The triples of Turtle files, as a host without an RDF library reads an LV2
// bundle: prefixed names expanded, `a` as rdf:type, blank nodes ([ ... ])
// named _:b<N>, literals kept as their text with a leading '"' (numbers
// too), relative IRIs taken as paths in the file's folder. Enough of Turtle
// for the files of an LV2 bundle: no collections, no long strings, no
// @base.
#pragma once

#include <string>
#include <vector>

namespace gatecomp::plugintest {

struct Triple {
    std::string subject, predicate, object;
};

class TurtleGraph {
public:
    // Adds the triples of a file; throws std::runtime_error where it cannot
    // read or parse it.
    void load(const std::string& path);

    // Every object of (subject, predicate), in the files' order.
    std::vector<std::string> objects(const std::string& subject, const std::string& predicate) const;
    // The first one; empty if none.
    std::string object(const std::string& subject, const std::string& predicate) const;
    bool has(const std::string& subject, const std::string& predicate, const std::string& object) const;
    // Every subject of (predicate, object).
    std::vector<std::string> subjects(const std::string& predicate, const std::string& object) const;

    // A literal's text (without the leading '"'), or empty for a node.
    static std::string literal(const std::string& term);

private:
    std::vector<Triple> triples_;
    int blankNodes_ = 0;
};

inline constexpr const char* kRdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";

}  // namespace gatecomp::plugintest
