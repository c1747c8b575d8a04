/*
 * Turns Turtle text into a flat list of subject, predicate and object strings and answers lookups
 * by scanning that list. load() reads a whole file and hands it to a Parser made for that file
 * alone, which appends to the graph's triples and counts blank nodes on the graph's counter, so
 * several files add up without their blank nodes colliding. Prefixes live in the Parser, so each
 * file has to declare its own. The lookups compare whole strings: callers pass expanded IRIs, and
 * literals with their leading '"'.
 */
#include "turtle_graph.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace gatecomp::plugintest {

namespace {

// Reads one file's statements into `out`, by recursive descent over its
// characters.
class Parser {
public:
    Parser(std::string text, std::string dir, std::vector<Triple>& out, int& blankNodes)
        : text_(std::move(text)), dir_(std::move(dir)), out_(out), blankNodes_(blankNodes) {}

    void statements() {
        // Space is skipped before the end test too, so blank lines or comments after the last
        // statement are not taken for another one.
        for (skipSpace(); at_ < text_.size(); skipSpace()) {
            if (text_.compare(at_, 7, "@prefix") == 0) {
                at_ += 7;
                skipSpace();
                // The name is what stands before the colon: "lv2" for "@prefix lv2: <...>", empty
                // for "@prefix : <...>".
                const std::size_t colon = text_.find(':', at_);
                if (colon == std::string::npos) fail("a prefix without ':'");
                const std::string name = text_.substr(at_, colon - at_);
                at_ = colon + 1;
                skipSpace();
                prefixes_[name] = iri();
            } else {
                const std::string subject = peek() == '[' ? blankNode() : term();
                // A subject directly followed by '.' adds no triple of its own; this lets "[ ... ]
                // ." stand as a statement.
                if (peek() != '.') predicateObjects(subject);
            }
            expect('.');
        }
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        std::size_t line = 1;
        for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) line += text_[i] == '\n';
        throw std::runtime_error("Turtle, line " + std::to_string(line) + ": " + what);
    }
    void skipSpace() {
        while (at_ < text_.size()) {
            if (std::isspace(static_cast<unsigned char>(text_[at_]))) {
                ++at_;
            } else if (text_[at_] == '#') {
                while (at_ < text_.size() && text_[at_] != '\n') ++at_;
            } else {
                break;
            }
        }
    }
    char peek() {
        skipSpace();
        // '\0' at the end of the text matches no punctuation the callers look for, so expect()
        // fails there instead of reading on.
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    void expect(char c) {
        if (peek() != c) fail(std::string("expected '") + c + "'");
        ++at_;
    }

    // <...>: absolute where it has a scheme, else a path in the file's folder.
    std::string iri() {
        expect('<');
        const std::size_t end = text_.find('>', at_);
        if (end == std::string::npos) fail("an unterminated IRI");
        std::string value = text_.substr(at_, end - at_);
        at_ = end + 1;
        // With dir_ "x.lv2", <plugin.ttl> becomes "x.lv2/plugin.ttl", a path that load() can open
        // in turn.
        if (value.find(':') == std::string::npos) value = dir_ + "/" + value;
        return value;
    }
    // "...": its text, the escapes undone, with a leading '"'; a language
    // tag or datatype after it is dropped.
    std::string string() {
        expect('"');
        std::string value = "\"";
        for (;; ++at_) {
            if (at_ >= text_.size()) fail("an unterminated string");
            const char c = text_[at_];
            if (c == '"') break;
            if (c == '\\' && at_ + 1 < text_.size()) {
                // Stepping onto the escaped character here keeps an escaped quote from ending the
                // string; characters other than n and t stand for themselves.
                const char e = text_[++at_];
                value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                value += c;
            }
        }
        ++at_;
        if (at_ < text_.size() && text_[at_] == '@') {
            while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '-' ||
                                          text_[at_] == '@'))
                ++at_;
        } else if (text_.compare(at_, 2, "^^") == 0) {
            at_ += 2;
            (void)term();
        }
        return value;
    }
    // A prefixed name, `a`, a number or a boolean: up to white space or
    // punctuation (a '.' only where white space follows it).
    std::string word() {
        const std::size_t from = at_;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (std::isspace(static_cast<unsigned char>(c)) || c == ';' || c == ',' || c == '[' || c == ']' ||
                c == '(' || c == ')' || c == '<' || c == '"')
                break;
            // "0.5" keeps its point, while in "lv2:Plugin." at a line's end the '.' is left for
            // statements() to expect.
            if (c == '.' && (at_ + 1 >= text_.size() || std::isspace(static_cast<unsigned char>(text_[at_ + 1])))) break;
            ++at_;
        }
        if (at_ == from) fail("expected a term");
        const std::string w = text_.substr(from, at_ - from);
        if (w == "a") return kRdfType;
        const char first = w[0];
        // Tested before the colon, since these have none: -3.0 is stored as "-3.0 with only the
        // leading quote.
        if (std::isdigit(static_cast<unsigned char>(first)) || first == '-' || first == '+' || first == '.' ||
            w == "true" || w == "false")
            return "\"" + w;
        const std::size_t colon = w.find(':');
        if (colon == std::string::npos) fail("not a prefixed name: " + w);
        const auto prefix = prefixes_.find(w.substr(0, colon));
        if (prefix == prefixes_.end()) fail("an unknown prefix in " + w);
        return prefix->second + w.substr(colon + 1);
    }
    std::string term() {
        const char c = peek();
        if (c == '<') return iri();
        if (c == '"') return string();
        return word();
    }
    std::string object() { return peek() == '[' ? blankNode() : term(); }

    // [ predicate objects ]: a node of its own.
    std::string blankNode() {
        expect('[');
        // The number is taken before the contents are read, so nested nodes get higher ones.
        const std::string node = "_:b" + std::to_string(++blankNodes_);
        if (peek() != ']') predicateObjects(node);
        expect(']');
        return node;
    }
    // predicate object (, object)* (; predicate object ...)*, a ';' before
    // the end allowed.
    void predicateObjects(const std::string& subject) {
        for (;;) {
            const std::string predicate = term();
            for (;;) {
                // object() finishes before the push, so a nested node's triples precede the one
                // pointing to it: "x:p lv2:port [ lv2:index 0 ]" stores the index triple of _:b1
                // first, then the port triple.
                out_.push_back({subject, predicate, object()});
                if (peek() != ',') break;
                ++at_;
            }
            if (peek() != ';') return;
            while (peek() == ';') ++at_;
            // After a trailing ';' the list may end here; otherwise the loop reads the next
            // predicate for the same subject.
            if (peek() == '.' || peek() == ']') return;
        }
    }

    std::string text_, dir_;
    std::vector<Triple>& out_;
    int& blankNodes_;
    // Index of the next unread character; it only moves forward, as the parser never backtracks.
    std::size_t at_ = 0;
    std::map<std::string, std::string> prefixes_;
};

}  // namespace

// Triples go straight into the graph, so those read before a parse error stay there after the
// throw.
void TurtleGraph::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    try {
        Parser(std::move(text), dir, triples_, blankNodes_).statements();
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

// Duplicates are kept, so loading a file twice repeats its objects.
std::vector<std::string> TurtleGraph::objects(const std::string& subject, const std::string& predicate) const {
    std::vector<std::string> out;
    for (const Triple& t : triples_) {
        if (t.subject == subject && t.predicate == predicate) out.push_back(t.object);
    }
    return out;
}

std::string TurtleGraph::object(const std::string& subject, const std::string& predicate) const {
    for (const Triple& t : triples_) {
        if (t.subject == subject && t.predicate == predicate) return t.object;
    }
    // Distinct from an empty literal, which is stored as a lone '"'.
    return {};
}

bool TurtleGraph::has(const std::string& subject, const std::string& predicate, const std::string& object) const {
    for (const Triple& t : triples_) {
        if (t.subject == subject && t.predicate == predicate && t.object == object) return true;
    }
    return false;
}

std::vector<std::string> TurtleGraph::subjects(const std::string& predicate, const std::string& object) const {
    std::vector<std::string> out;
    for (const Triple& t : triples_) {
        if (t.predicate == predicate && t.object == object) out.push_back(t.subject);
    }
    return out;
}

// An empty literal gives an empty string as well, so telling it from a node takes the raw term.
std::string TurtleGraph::literal(const std::string& term) {
    return !term.empty() && term[0] == '"' ? term.substr(1) : std::string();
}

}  // namespace gatecomp::plugintest
