// Document/JSONValue.cpp: the JSON value's objects, readers, equality, hashing and release.
#include "VantrelCore/Document/JSONValue.h"

#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <functional>

namespace vantrel {

namespace {

struct KeyLess {
    bool operator()(const JSONObject::Member& member, std::string_view key) const {
        // The keys of one object mostly differ in their first byte, which settles the order without
        // a call to compare the rest. Bytes compare unsigned, as the full comparison does.
        const std::string& name = member.first;
        if (!name.empty() && !key.empty() && name.front() != key.front())
            return static_cast<unsigned char>(name.front()) < static_cast<unsigned char>(key.front());
        return name < key;
    }
};

using ValuePair = std::pair<const JSONValue*, const JSONValue*>;

bool allPairsEqual(std::vector<ValuePair>& pending);

[[nodiscard]] std::size_t combineHash(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace

// --- JSONObject ---

JSONObject::JSONObject(std::initializer_list<Member> members)
    : JSONObject(fromMembers(std::vector<Member>(members))) {}

const JSONValue* JSONObject::find(std::string_view key) const {
    const auto it = std::lower_bound(m_members.begin(), m_members.end(), key, KeyLess{});
    return (it != m_members.end() && it->first == key) ? &it->second : nullptr;
}

JSONValue* JSONObject::find(std::string_view key) {
    const auto it = std::lower_bound(m_members.begin(), m_members.end(), key, KeyLess{});
    return (it != m_members.end() && it->first == key) ? &it->second : nullptr;
}

void JSONObject::set(std::string_view key, JSONValue value) {
    const auto it = std::lower_bound(m_members.begin(), m_members.end(), key, KeyLess{});
    if (it != m_members.end() && it->first == key) {
        it->second = std::move(value);
    } else {
        m_members.emplace(it, std::string(key), std::move(value));
    }
}

bool JSONObject::erase(std::string_view key) {
    const auto it = std::lower_bound(m_members.begin(), m_members.end(), key, KeyLess{});
    if (it == m_members.end() || it->first != key) return false;
    m_members.erase(it);
    return true;
}

JSONObject JSONObject::fromMembers(std::vector<Member> members) {
    JSONObject object;
    const auto keyLess = [](const Member& a, const Member& b) { return a.first < b.first; };
    // Text this system wrote itself already has its keys in order; only other text pays for a sort.
    const bool strictlySorted =
        std::adjacent_find(members.begin(), members.end(), [](const Member& a, const Member& b) {
            return !(a.first < b.first);
        }) == members.end();
    if (!strictlySorted) {
        std::stable_sort(members.begin(), members.end(), keyLess);
        // Keep the last of each run of equal keys: later members override earlier ones.
        auto out = members.begin();
        for (auto it = members.begin(); it != members.end();) {
            auto last = it;
            while (std::next(last) != members.end() && std::next(last)->first == it->first)
                ++last;
            if (out != last) *out = std::move(*last);
            ++out;
            it = std::next(last);
        }
        members.erase(out, members.end());
    }
    object.m_members = std::move(members);
    return object;
}

bool operator==(const JSONObject& a, const JSONObject& b) {
    if (a.size() != b.size()) return false;
    std::vector<ValuePair> pending;
    for (auto ai = a.begin(), bi = b.begin(); ai != a.end(); ++ai, ++bi) {
        if (ai->first != bi->first) return false;
        pending.emplace_back(&ai->second, &bi->second);
    }
    return allPairsEqual(pending);
}

// --- JSONValue ---

void JSONValue::releaseContents() noexcept {
    // Destroying nested containers recurses once per level. Shallow values, all parsed ones among
    // them, are released that way; below a fixed depth the nested containers are moved out to a
    // local list instead, so that each value destroyed there has no nested container left.
    constexpr int kRecursiveDepth = 128;
    thread_local int depth = 0;
    if (depth < kRecursiveDepth) {
        ++depth;
        if (Array* array = asArray()) {
            array->clear();
        } else if (JSONObject* object = asObject()) {
            *object = JSONObject();
        }
        --depth;
        return;
    }
    const auto isContainer = [](const JSONValue& value) { return value.isArray() || value.isObject(); };
    std::vector<JSONValue> pending;
    const auto detachChildren = [&](JSONValue& value) {
        if (Array* array = value.asArray()) {
            for (JSONValue& element : *array) {
                if (isContainer(element)) {
                    pending.push_back(std::move(element));
                    element = nullptr;
                }
            }
        } else if (JSONObject* object = value.asObject()) {
            for (auto& member : *object) {
                if (isContainer(member.second)) {
                    pending.push_back(std::move(member.second));
                    member.second = nullptr;
                }
            }
        }
    };
    detachChildren(*this);
    while (!pending.empty()) {
        JSONValue value = std::move(pending.back());
        pending.pop_back();
        detachChildren(value);
    }
}

std::optional<double> JSONValue::asNumber() const {
    if (const double* number = std::get_if<double>(&m_value)) return *number;
    return std::nullopt;
}

std::optional<bool> JSONValue::asBool() const {
    if (const bool* flag = std::get_if<bool>(&m_value)) return *flag;
    return std::nullopt;
}

std::optional<std::string> JSONValue::stringValue() const {
    switch (kind()) {
    case Kind::string:
        return *asString();
    case Kind::number:
        return numberToText(*asNumber());
    case Kind::boolean:
        return std::string(*asBool() ? "true" : "false");
    default:
        return std::nullopt;
    }
}

std::optional<std::string> textMember(const JSONObject& object, std::string_view key) {
    if (const JSONValue* value = object.find(key)) return value->stringValue();
    return std::nullopt;
}

std::optional<bool> JSONValue::boolValue() const {
    switch (kind()) {
    case Kind::string: {
        const std::string& text = *asString();
        if (text.size() > 4) return false;
        // Deliberately untrimmed: " true" is false.
        const std::string lower = lowercased(text);
        return lower == "true" || lower == "1" || lower == "yes";
    }
    case Kind::number:
        return *asNumber() != 0;
    case Kind::boolean:
        return *asBool();
    default:
        return std::nullopt;
    }
}

std::optional<double> JSONValue::doubleValue() const {
    switch (kind()) {
    case Kind::string:
        return numberFromText(*asString());
    case Kind::number:
        return *asNumber();
    case Kind::boolean:
        return *asBool() ? 1.0 : 0.0;
    default:
        return std::nullopt;
    }
}

std::optional<std::int64_t> JSONValue::intValue() const {
    const auto number = doubleValue();
    if (!number) return std::nullopt;
    return truncatedInt64(*number);
}

const JSONValue* JSONValue::operator[](std::string_view key) const {
    const JSONObject* object = asObject();
    return object ? object->find(key) : nullptr;
}

JSONObject JSONValue::parseObject(std::string_view text, std::string_view what) {
    const std::string_view trimmed = trimWhitespace(text);
    if (trimmed.empty()) return {};
    // Invalid JSON and JSON of another kind read the same to the user; the reader's own text is dropped.
    try {
        JSONValue value = parse(trimmed);
        if (JSONObject* object = value.asObject()) return std::move(*object);
    } catch (const JSONParseError&) {
    }
    throw StepFailure(std::string(what) + " must be a JSON object.");
}

bool operator==(const JSONValue& a, const JSONValue& b) {
    std::vector<ValuePair> pending{{&a, &b}};
    return allPairsEqual(pending);
}

namespace {

// Iterative, so that comparing values of any depth never exhausts the stack.
bool allPairsEqual(std::vector<ValuePair>& pending) {
    while (!pending.empty()) {
        const auto [left, right] = pending.back();
        pending.pop_back();
        if (left->kind() != right->kind()) return false;
        switch (left->kind()) {
        case JSONValue::Kind::string:
            if (*left->asString() != *right->asString()) return false;
            break;
        case JSONValue::Kind::number:
            if (!(*left->asNumber() == *right->asNumber())) return false; // 0 == -0, NaN != NaN
            break;
        case JSONValue::Kind::boolean:
            if (*left->asBool() != *right->asBool()) return false;
            break;
        case JSONValue::Kind::object: {
            const JSONObject& l = *left->asObject();
            const JSONObject& r = *right->asObject();
            if (l.size() != r.size()) return false;
            for (auto li = l.begin(), ri = r.begin(); li != l.end(); ++li, ++ri) {
                if (li->first != ri->first) return false;
                pending.emplace_back(&li->second, &ri->second);
            }
            break;
        }
        case JSONValue::Kind::array: {
            const JSONValue::Array& l = *left->asArray();
            const JSONValue::Array& r = *right->asArray();
            if (l.size() != r.size()) return false;
            for (std::size_t i = 0; i < l.size(); ++i)
                pending.emplace_back(&l[i], &r[i]);
            break;
        }
        case JSONValue::Kind::null:
            break;
        }
    }
    return true;
}

} // namespace

std::size_t JSONValue::hash() const {
    // Hashes the pre-order walk (kind, payload, size); members walk in key order, so insertion order
    // does not matter. Iterative for the same reason as equality.
    std::size_t seed = 0;
    std::vector<const JSONValue*> pending{this};
    while (!pending.empty()) {
        const JSONValue* value = pending.back();
        pending.pop_back();
        seed = combineHash(seed, static_cast<std::size_t>(value->kind()));
        switch (value->kind()) {
        case Kind::string:
            seed = combineHash(seed, std::hash<std::string>{}(*value->asString()));
            break;
        case Kind::number: {
            const double number = *value->asNumber();
            seed = combineHash(seed, std::hash<double>{}(number == 0 ? 0.0 : number));
            break;
        }
        case Kind::boolean:
            seed = combineHash(seed, *value->asBool() ? 1 : 0);
            break;
        case Kind::object: {
            const JSONObject& object = *value->asObject();
            seed = combineHash(seed, object.size());
            for (auto it = object.end(); it != object.begin();) {
                --it;
                seed = combineHash(seed, std::hash<std::string>{}(it->first));
                pending.push_back(&it->second);
            }
            break;
        }
        case Kind::array: {
            const Array& array = *value->asArray();
            seed = combineHash(seed, array.size());
            for (auto it = array.rbegin(); it != array.rend(); ++it)
                pending.push_back(&*it);
            break;
        }
        case Kind::null:
            break;
        }
    }
    return seed;
}

std::string plainText(const JSONValue& value) {
    switch (value.kind()) {
    case JSONValue::Kind::string:
        return *value.asString();
    case JSONValue::Kind::number:
        return numberText(*value.asNumber());
    case JSONValue::Kind::boolean:
        return *value.asBool() ? "true" : "false";
    case JSONValue::Kind::null:
        return {};
    default:
        return value.jsonText();
    }
}

} // namespace vantrel
