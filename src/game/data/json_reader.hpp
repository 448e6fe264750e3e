#pragma once
// Maps a parsed JSON document onto a record through the record's MapFields list.
//
// Keys missing from the document leave the field's default; unknown keys are ignored. A value of
// the wrong type (text where a number belongs, a fraction or an out-of-range number in an integer
// field, a record that is not an object) leaves the field's default and adds one error naming the
// field's path ("levelDatas[2].openMouldMaxTimer"). Reading never throws.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"

namespace game {

class JsonReader {
  public:
    explicit JsonReader(std::vector<std::string>& errors) : errors_(errors) {}

    /// Reads every field of `record` from `object` (which must be a JSON object).
    template <typename Record>
    void ReadRecord(const nlohmann::json& object, Record& record, const std::string& path) {
        if (!object.is_object()) {
            Fail(path, "a record (JSON object)", object);
            return;
        }
        FieldVisitor visitor{*this, object, path};
        MapFields(visitor, record);
    }

  private:
    struct FieldVisitor {
        JsonReader& reader;
        const nlohmann::json& object;
        const std::string& path;
        template <typename Field>
        void operator()(const char* key, Field& field) {
            auto found = object.find(key);
            if (found == object.end()) return;
            reader.Read(*found, field, path.empty() ? std::string(key) : path + "." + key);
        }
    };

    static const char* KindOf(const nlohmann::json& value) {
        if (value.is_number_integer()) return "an integer";
        if (value.is_number()) return "a number";
        return value.type_name();
    }
    void Fail(const std::string& path, const char* expected, const nlohmann::json& got) {
        errors_.push_back(
            engine::Str(path.empty() ? "the file" : path, ": expected ", expected, ", found ", KindOf(got)));
    }

    void Read(const nlohmann::json& value, int& out, const std::string& path) {
        if (value.is_number_integer()) {
            // Both signed and unsigned JSON integers must fit 32 bits.
            bool fits = value.is_number_unsigned()
                            ? value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                            : value.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                  value.get<int64_t>() <= std::numeric_limits<int>::max();
            if (!fits) {
                errors_.push_back(path + ": the integer does not fit 32 bits");
                return;
            }
            out = static_cast<int>(value.get<int64_t>());
            return;
        }
        if (value.is_number_float()) {
            double d = value.get<double>();
            if (std::trunc(d) == d && d >= std::numeric_limits<int>::min() &&
                d <= std::numeric_limits<int>::max()) {
                out = static_cast<int>(d);
                return;
            }
            errors_.push_back(engine::Str(path, ": expected an integer, found ", value.dump()));
            return;
        }
        Fail(path, "an integer", value);
    }
    void Read(const nlohmann::json& value, float& out, const std::string& path) {
        if (!value.is_number()) {
            Fail(path, "a number", value);
            return;
        }
        double d = value.get<double>();
        if (!std::isfinite(static_cast<float>(d))) {
            errors_.push_back(path + ": the number does not fit a 32-bit float");
            return;
        }
        out = static_cast<float>(d);
    }
    void Read(const nlohmann::json& value, std::string& out, const std::string& path) {
        if (!value.is_string()) {
            Fail(path, "a text", value);
            return;
        }
        out = value.get<std::string>();
    }
    template <typename Element>
    void Read(const nlohmann::json& value, std::vector<Element>& out, const std::string& path) {
        if (!value.is_array()) {
            Fail(path, "a list", value);
            return;
        }
        std::vector<Element> read;
        read.reserve(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            Element element{};
            Read(value[i], element, path + "[" + std::to_string(i) + "]");
            read.push_back(std::move(element));
        }
        out = std::move(read);
    }
    template <typename Record>
    void Read(const nlohmann::json& value, std::shared_ptr<Record>& out, const std::string& path) {
        out = std::make_shared<Record>();
        ReadRecord(value, *out, path);
    }
    template <typename Record>
    void Read(const nlohmann::json& value, Record& out, const std::string& path) {
        ReadRecord(value, out, path);
    }

    std::vector<std::string>& errors_;
};

}  // namespace game
