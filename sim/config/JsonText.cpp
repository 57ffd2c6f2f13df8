#include "sim/config/JsonText.h"

namespace sim {
namespace {

using nlohmann::json;

// The byte of the first bracket that opens one level more than kMaxJsonDepth, if any. Brackets
// inside strings do not count.
std::optional<size_t> TooDeepAt(std::string_view text) {
    size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                return i + 1;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

// The library's message without its "[json.exception.parse_error.101] parse error at line 1,
// column 2: " preamble.
std::string CleanMessage(const std::string& what) {
    std::string message = what;
    if (size_t bracket = message.find("] ");
        message.rfind("[json.exception", 0) == 0 && bracket != std::string::npos) {
        message = message.substr(bracket + 2);
    }
    if (message.rfind("parse error", 0) == 0) {
        if (size_t colon = message.find(": "); colon != std::string::npos) {
            message = message.substr(colon + 2);
        }
    }
    // The token the library quotes at the end may be a whole megabyte of input.
    for (const char* quoting : {"last read: '", "number overflow parsing '"}) {
        if (size_t at = message.find(quoting); at != std::string::npos) {
            size_t start = at + std::char_traits<char>::length(quoting);
            std::string token = message.substr(start);
            if (!token.empty() && token.back() == '\'') {
                token.pop_back();
            }
            message = message.substr(0, start) + Excerpt(token) + "'";
        }
    }
    return message;
}

// The library's own tree builder, but a parse error (any kind: syntax, number overflow) is kept
// with its position instead of thrown.
class CapturingSax : public nlohmann::detail::json_sax_dom_parser<json> {
  public:
    explicit CapturingSax(json& value) : json_sax_dom_parser(value, false) {}

    bool parse_error(size_t position, const std::string& /*lastToken*/,
                     const nlohmann::detail::exception& error) {
        m_error = JsonTextError{position, CleanMessage(error.what())};
        return false;
    }
    const std::optional<JsonTextError>& error() const { return m_error; }

  private:
    std::optional<JsonTextError> m_error;
};

}  // namespace

std::optional<JsonTextError> ParseJsonText(std::string_view text, json& value) {
    value = json();
    if (auto at = TooDeepAt(text)) {
        return JsonTextError{*at, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
    }
    json parsed;
    CapturingSax sax(parsed);
    bool ok = false;
    try {
        ok = json::sax_parse(text, &sax);
    } catch (const json::exception& error) {
        // Not expected with the capturing handler; kept so no library error can escape.
        return JsonTextError{0, CleanMessage(error.what())};
    }
    if (!ok || sax.error()) {
        return sax.error().value_or(JsonTextError{0, "not JSON"});
    }
    value = std::move(parsed);
    return std::nullopt;
}

std::string Excerpt(std::string_view text) {
    constexpr size_t kLength = 40;
    size_t cut = text.size();
    if (cut > kLength) {
        // Cut on a character boundary so a multibyte character is never split.
        cut = kLength;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
    }
    std::string excerpt(text.substr(0, cut));
    // A diagnostic is one line: control characters (a line end in a key) show as '?'.
    for (char& c : excerpt) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    return cut < text.size() ? excerpt + "..." : excerpt;
}

}  // namespace sim
