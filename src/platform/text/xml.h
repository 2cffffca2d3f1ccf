#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// True when `name` is a plain XML element name that is safe to put into a
// path expression: an ASCII letter or '_' followed by ASCII letters, digits,
// '_', '-' or '.'. Anything else (operators, quotes, brackets, spaces,
// prefixes with ':', non-ASCII) is refused rather than interpreted.
bool isSafeXmlName(std::string_view name);

// A parsed XML document. External entities are never fetched and DOCTYPE
// declarations are skipped, so parsing touches nothing outside the text.
class XmlDocument {
public:
    // Parses one well-formed document with exactly one root element. On
    // failure returns nullopt and, when `error` is given, a message with the
    // reason and the byte offset.
    static std::optional<XmlDocument> parse(std::string_view xml, std::string* error = nullptr);

    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    ~XmlDocument();

    // The inner text (every text and CDATA piece inside it, concatenated in
    // document order) of the first element in document order, anywhere in
    // the document, named `key`: the path "//" + key. Returns nullopt with
    // a message when the key is not a safe name or no element matches.
    std::optional<std::string> firstNodeText(std::string_view key, std::string* error = nullptr) const;

private:
    struct Impl;
    explicit XmlDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Parses `xml` and looks up `key` in one go (see XmlDocument). Never throws.
std::optional<std::string> firstNodeText(std::string_view xml, std::string_view key, std::string* error = nullptr);

} // namespace text
