#pragma once
// Floats to and from decimal text, the same with every standard library and in every locale (the
// web build's libc++ has no std::from_chars or std::to_chars for floats).
//
//   ParseFloat("0.35")  -> 0.35f       FloatText(0.35f)  -> "0.35"
//   ParseFloat("1e-3")  -> 0.001f      FloatText(1e20f)  -> "1e+20"
//   ParseFloat("+1")    -> nothing     FloatText(-0.0f)  -> "-0"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The float nearest to the whole of `text`, read as std::from_chars reads a general-format float:
/// an optional '-', digits with an optional '.', an optional exponent ("1", "-2.5", ".5", "5.",
/// "1E-3"). Nothing when the text is anything else (spaces, '+', hexadecimal, "inf", "nan", a
/// trailing character) or out of float range: too large, or so small it would read as zero.
std::optional<float> ParseFloat(std::string_view text);

/// The shortest decimal text that reads back as the same float, as std::to_chars(first, last,
/// value) writes it: plain digits ("0.8", "1", "16777216") unless the exponent form is shorter
/// ("1e+05", "1e-04", "3.4028235e+38"); "inf", "-inf", "nan" for the rest.
std::string FloatText(float value);

}  // namespace engine
