#include "game/data/data_manager.hpp"

#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"

namespace game {

namespace {

struct TextPosition {
    size_t line = 1, column = 1;
};

/// Line and column (both from 1) of the character before byte offset `byte` — the one the JSON
/// parser stopped at.
TextPosition PositionOf(const std::string& text, size_t byte) {
    TextPosition at;
    size_t end = byte == 0 ? 0 : std::min(byte - 1, text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++at.line;
            at.column = 1;
        } else {
            ++at.column;
        }
    }
    return at;
}

/// The parser's own explanation without its id and position prefix.
std::string ParseProblem(const std::string& what) {
    size_t at = what.find(": ");
    return at == std::string::npos ? what : what.substr(at + 2);
}

}  // namespace

DataManager& DataManager::GetInstance() {
    static DataManager instance;
    return instance;
}

std::optional<nlohmann::json> DataManager::ParseJson(const std::string& text, const std::string& source,
                                                     std::string* error) {
    // The library reports syntax errors by exception; it stops here, nothing above sees one.
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        TextPosition at = PositionOf(text, e.byte);
        if (error)
            *error = engine::Str(source, ": parse error at line ", at.line, ", column ", at.column, ": ",
                                 ParseProblem(e.what()));
        return std::nullopt;
    } catch (const nlohmann::json::exception& e) {
        // Not a syntax error but still unreadable, such as a number too large for a double.
        if (error) *error = engine::Str(source, ": ", ParseProblem(e.what()));
        return std::nullopt;
    }
}

std::optional<nlohmann::json> DataManager::ReadDocument(const std::string& filename, std::string* source,
                                                        std::string* error) {
    std::filesystem::path resolved;
    std::string readError;
    std::optional<std::string> text = engine::Resources::ReadText(filename, &readError, &resolved);
    if (!text) {
        if (error) *error = readError;
        return std::nullopt;
    }
    *source = resolved.empty() ? filename : resolved.string();
    return ParseJson(*text, *source, error);
}

}  // namespace game
