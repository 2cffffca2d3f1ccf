/*
 * Converts enums to and from JSON by name, using one table per enum. CONVOY_NAMED_ENUM fills
 * EnumNames with that table and derives the enum's FieldCodec from NamedEnumCodec, whose functions
 * search the table from the top. Names match exactly, case included, and an unknown one raises a
 * FieldError that lists the choices.
 */
#pragma once

// Enums written by name in scene files and scripts ("radial360", "spot").
//
//   enum class LightType { Directional, Point, Spot };
//   CONVOY_NAMED_ENUM(LightType, "light type",
//       {LightType::Directional, "directional"}, {LightType::Point, "point"}, {LightType::Spot, "spot"})
//
// at namespace scope in namespace engine (FieldCodec lives there).

#include <string>
#include <utility>

#include "platform/engine/reflection.h"

namespace engine {

template <class E>
struct EnumNames; // specialised by CONVOY_NAMED_ENUM

template <class E>
struct NamedEnumCodec {
    static constexpr const char* name = EnumNames<E>::typeName;
    static Json toJson(E v) {
        for (const auto& [e, n] : EnumNames<E>::values)
            if (e == v) return n;
        // A value missing from the table is written as its number, while fromJson takes names
        // only, so list every value that gets saved.
        return static_cast<int>(v);
    }
    static E fromJson(const Json& j, const RefResolver&) {
        if (j.is_string()) {
            const auto& s = j.get_ref<const std::string&>();
            for (const auto& [e, n] : EnumNames<E>::values)
                if (s == n) return e;
            throw FieldError("unknown " + std::string(EnumNames<E>::typeName) + " \"" + s + "\" (" + choices() + ")");
        }
        throw FieldError("expected one of " + choices() + ", found " + jsonTypeName(j));
    }
    static std::string choices() {
        std::string out;
        for (const auto& [e, n] : EnumNames<E>::values) out += (out.empty() ? "" : ", ") + std::string(n);
        return out;
    }
    static const char* nameOf(E v) {
        for (const auto& [e, n] : EnumNames<E>::values)
            if (e == v) return n;
        return "?";
    }
};

} // namespace engine

// Variadic because braces do not shield commas from the preprocessor: each {value, name} pair
// splits into two arguments and __VA_ARGS__ joins them again. Use it before anything instantiates
// FieldCodec for the enum.
#define CONVOY_NAMED_ENUM(Enum, TypeName, ...)                                        \
    template <>                                                                       \
    struct EnumNames<Enum> {                                                          \
        static constexpr const char* typeName = TypeName;                             \
        static constexpr std::pair<Enum, const char*> values[] = {__VA_ARGS__};       \
    };                                                                                \
    template <>                                                                       \
    struct FieldCodec<Enum> : NamedEnumCodec<Enum> {}
