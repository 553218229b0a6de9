#pragma once

// Structure-aware mutation of JSON tables for libFuzzer: an input that parses as JSON has one of
// its values changed the way a designer's slip or a hostile edit would (a number made huge,
// tiny, negative, fractional or of another type; a string changed; an element dropped or
// doubled; a key removed or misspelt), so that the fuzzer explores the tables' fields instead of their
// punctuation. Anything else goes to libFuzzer's own byte mutator.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace tovira::fuzz {

inline void CollectValues(nlohmann::json& j, std::vector<nlohmann::json*>& out) {
    out.push_back(&j);
    if (j.is_structured())
        for (auto& child : j) CollectValues(child, out);
}

inline nlohmann::json OddNumber(std::minstd_rand& rng) {
    static const double odd[] = {0.0,          -0.0,         1e-6,   -1.0,   0.5,   1e300,
                                 -1e300,       3.4e38,       3.5e38, 1e20,   -1e30, 2147483647.0,
                                 2147483648.0, 4294967296.0, 1e6,    1e6 + 1};
    switch (rng() % 4) {
        case 0:
            return odd[rng() % (sizeof odd / sizeof odd[0])];
        case 1:
            return static_cast<std::int64_t>(rng()) - static_cast<std::int64_t>(rng());
        case 2:
            return static_cast<std::uint64_t>(rng()) << 32 | rng();
        default:
            return static_cast<double>(rng() % 2000) / 7.0 - 100.0;
    }
}

inline nlohmann::json OtherKind(std::minstd_rand& rng) {
    switch (rng() % 5) {
        case 0:
            return nullptr;
        case 1:
            return true;
        case 2:
            return "x";
        case 3:
            return nlohmann::json::array();
        default:
            return nlohmann::json::object();
    }
}

inline void MutateValue(nlohmann::json& j, std::minstd_rand& rng, const std::vector<std::string>& words) {
    const unsigned choice = rng() % 10;
    if (choice == 0) {
        j = OtherKind(rng);
    } else if (j.is_number() || choice == 1) {
        j = OddNumber(rng);
    } else if (j.is_string()) {
        j = words.empty() || rng() % 3 == 0 ? std::string(rng() % 4, static_cast<char>(rng()))
                                            : words[rng() % words.size()];
    } else if (j.is_array() && !j.empty()) {
        const std::size_t i = rng() % j.size();
        if (rng() % 2)
            j.erase(i);
        else
            j.push_back(j[i]);
    } else if (j.is_object() && !j.empty()) {
        auto it = j.begin();
        std::advance(it, static_cast<long>(rng() % j.size()));
        // A key dropped, or misspelt as a designer's slip would leave it.
        if (rng() % 2) {
            nlohmann::json value = it.value();
            const std::string key = it.key() + (words.empty() ? "X" : words[rng() % words.size()]);
            j.erase(it);
            j[key] = std::move(value);
        } else {
            j.erase(it);
        }
    } else if (j.is_boolean()) {
        j = !j.get<bool>();
    }
}

/// The body of `LLVMFuzzerCustomMutator`; `words` are the strings worth trying (slot names…).
inline size_t MutateJson(uint8_t* data, size_t size, size_t maxSize, unsigned seed,
                         const std::vector<std::string>& words) {
    std::minstd_rand rng(seed);
    nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded() || rng() % 8 == 0) return LLVMFuzzerMutate(data, size, maxSize);
    std::vector<nlohmann::json*> values;
    CollectValues(doc, values);
    const unsigned edits = 1 + rng() % 3;
    for (unsigned e = 0; e < edits; ++e) {
        values.clear();
        CollectValues(doc, values);
        MutateValue(*values[rng() % values.size()], rng, words);
    }
    // Bytes the byte mutator put into a string may not be UTF-8: replace them rather than throw.
    const std::string text = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

}  // namespace tovira::fuzz
