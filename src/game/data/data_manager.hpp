#pragma once
// Loads a JSON text resource into a new record.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/data/json_reader.hpp"

namespace game {

class DataManager {
  public:
    /// The one loader, made on first use.
    static DataManager& GetInstance();

    /// Parses JSON text. On a syntax error returns nothing and sets `error` to
    /// "<source>: parse error at line L, column C: <what is wrong>".
    static std::optional<nlohmann::json> ParseJson(const std::string& text, const std::string& source,
                                                   std::string* error);

    /// Maps a parsed document onto a new T; every field of the wrong type is one line of `error`
    /// ("<source>: <field path>: expected …"), and then nothing is returned.
    template <typename T>
    static std::shared_ptr<T> MapDocument(const nlohmann::json& document, const std::string& source,
                                          std::string* error) {
        std::vector<std::string> problems;
        auto record = std::make_shared<T>();
        JsonReader(problems).ReadRecord(document, *record, "");
        if (problems.empty()) return record;
        if (error) {
            error->clear();
            for (size_t i = 0; i < problems.size(); ++i)
                *error += (i ? "\n" : "") + source + ": " + problems[i];
        }
        return nullptr;
    }

    /// Reads the text resource `filename` (no extension, below the asset root) and parses it as JSON
    /// into a new T. Returns nullptr with `error` set when the file is missing, unreadable, not JSON,
    /// or holds a field of the wrong type.
    template <typename T>
    std::shared_ptr<T> ReadObject(const std::string& filename, std::string* error = nullptr) {
        std::string source;
        std::optional<nlohmann::json> document = ReadDocument(filename, &source, error);
        if (!document) return nullptr;
        return MapDocument<T>(*document, source, error);
    }

  private:
    DataManager() = default;
    std::optional<nlohmann::json> ReadDocument(const std::string& filename, std::string* source,
                                               std::string* error);
};

}  // namespace game
