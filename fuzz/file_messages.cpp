#include "file_messages.h"

#include <cstring>
#include <optional>
#include <utility>

namespace gcfuzz {

namespace {

// {in} and {out} stand for the file names, * for any text and # for a
// number; a libsndfile text may appear only as the detail in parentheses at
// the end.
constexpr const char* kPatterns[] = {
    "{in} is empty (0 bytes): there is no audio in it",
    "cannot read {in}: the system refused (libsndfile: *)",
    "{in} is not an audio file gatecomp knows: its contents match none of the formats it reads * (libsndfile: *)",
    "{in} holds samples in an encoding gatecomp cannot decode; convert it to PCM WAV or FLAC (libsndfile: *)",
    "{in} is only # bytes long, too short for an audio file: * (libsndfile: *)",
    "{in} has a damaged or incomplete header, so its format, sample rate or length cannot be told: * "
    "(libsndfile: *)",
    "{in} is damaged # s into the audio and cannot be decoded from there; export it again (libsndfile: *)",
    "{in} ends after # s of the # s its header announces: it was probably cut off while it was copied or "
    "written; copy or export it again, or give --accept-cut to process the # s it holds",
    "{in} ends after # s of the # s its header announces: it was probably cut off while it was copied or "
    "written; copy or export it again",
    "{in} ends after # frames of the # frames its header announces: it was probably cut off while it was copied "
    "or written; copy or export it again, or give --accept-cut to process the # frames it holds",
    "{in} ends after # frames of the # frames its header announces: it was probably cut off while it was copied "
    "or written; copy or export it again",
    "{in} holds no samples; there is nothing to process",
    "{in} has # channels; gatecomp processes one channel or a linked pair (two)",
    "{in}: sample rate # Hz: must be between # and # Hz",
    "cannot write {out}: libsndfile cannot write * at # Hz",
    "cannot write {out}: libsndfile cannot write * at # Hz (libsndfile: *)",
};

bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e'; }

// At a {in} or {out} of the pattern: whether the text holds that name there
// (stepping over both), or nullopt where the pattern holds no name.
std::optional<bool> takeName(const char*& pattern, const char*& text, const std::string& in,
                             const std::string& out) {
    for (const auto& [name, value] : {std::pair{"{in}", &in}, std::pair{"{out}", &out}}) {
        if (std::strncmp(pattern, name, std::strlen(name)) != 0) continue;
        if (std::strncmp(text, value->c_str(), value->size()) != 0) return false;
        pattern += std::strlen(name);
        text += value->size();
        return true;
    }
    return std::nullopt;
}

// Matches `text` against `pattern`; `in` and `out` replace {in} and {out}.
bool matches(const char* pattern, const char* text, const std::string& in, const std::string& out) {
    while (*pattern != '\0') {
        if (*pattern == '*') {
            for (const char* rest = text;; ++rest) {
                if (matches(pattern + 1, rest, in, out)) return true;
                if (*rest == '\0') return false;
            }
        }
        if (*pattern == '#') {
            // A number: the longest run of its characters.
            if (!isNumberChar(*text)) return false;
            while (isNumberChar(*text)) ++text;
            ++pattern;
        } else if (const std::optional<bool> name = takeName(pattern, text, in, out)) {
            if (!*name) return false;
        } else {
            if (*pattern != *text) return false;
            ++pattern;
            ++text;
        }
    }
    return *text == '\0';
}

}  // namespace

bool isToolFileMessage(const std::string& message, const std::string& input, const std::string& output) {
    for (const char* pattern : kPatterns) {
        if (matches(pattern, message.c_str(), input, output)) return true;
    }
    return false;
}

}  // namespace gcfuzz
