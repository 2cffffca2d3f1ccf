/*
 * Parses XML with pugixml and returns the inner text of the first element with a given name. A key
 * has to pass isSafeXmlName() before it becomes part of an XPath expression, so it can only act as
 * an element name. XmlDocument keeps the parsed tree for repeated look-ups, while the free
 * firstNodeText() parses for a single one. Failures, exceptions included, come back as nullopt
 * with a message in the optional `error`.
 */
#include "platform/text/xml.h"

#include <pugixml.hpp>

#include <exception>
#include <new>

namespace text {
namespace {

// Callers may pass a null `error` when they do not want the reason.
void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Quotes a caller-supplied name for an error message without letting control
// characters or very long input into the log.
std::string describe(std::string_view name) {
    constexpr std::size_t kMax = 64;
    std::string out = "'";
    for (std::size_t i = 0; i < name.size() && i < kMax; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    }
    // The dots show that the name was cut after 64 bytes.
    if (name.size() > kMax) out += "...";
    out += "'";
    return out;
}

// Concatenates every text and CDATA node below `node`, in document order.
class TextCollector : public pugi::xml_tree_walker {
public:
    std::string text;
    // Elements add nothing themselves. Returning true keeps the walk going; false would end it
    // early.
    bool for_each(pugi::xml_node& node) override {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
        return true;
    }
};

} // namespace

bool isSafeXmlName(std::string_view name) {
    if (name.empty()) return false;
    // Digits, '-' and '.' are accepted only after the first character: "_2nd" passes, "2nd" does
    // not.
    if (!isAsciiLetter(name.front()) && name.front() != '_') return false;
    for (char c : name) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_' && c != '-' && c != '.') return false;
    }
    return true;
}

// Holding the pugixml document behind a pointer keeps that library out of the header.
struct XmlDocument::Impl {
    pugi::xml_document doc;
};

XmlDocument::XmlDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The moves and the destructor are defined here because unique_ptr needs the complete Impl to
// delete it. A moved-from document has a null impl_ and must not be queried.
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;
XmlDocument::~XmlDocument() = default;

std::optional<XmlDocument> XmlDocument::parse(std::string_view xml, std::string* error) {
    try {
        auto impl = std::make_unique<Impl>();
        // parse_default keeps entity and character references expanded but
        // never resolves external ones; no whitespace-only text is kept.
        const pugi::xml_parse_result result =
            impl->doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);
        if (!result) {
            setError(error, std::string("malformed XML: ") + result.description() + " at byte " +
                                std::to_string(result.offset));
            return std::nullopt;
        }
        // pugixml accepts several elements at the top level, so the single root has to be checked
        // separately.
        int roots = 0;
        for (pugi::xml_node child : impl->doc.children()) {
            if (child.type() == pugi::node_element) ++roots;
        }
        if (roots != 1) {
            setError(error, "malformed XML: expected one root element, found " + std::to_string(roots));
            return std::nullopt;
        }
        return XmlDocument(std::move(impl));
    } catch (const std::bad_alloc&) {
        setError(error, "XML document too large to parse");
    } catch (const std::exception& e) {
        setError(error, std::string("XML parse failed: ") + e.what());
    }
    // Both handlers end up here after setting their message.
    return std::nullopt;
}

std::optional<std::string> XmlDocument::firstNodeText(std::string_view key, std::string* error) const {
    if (!isSafeXmlName(key)) {
        setError(error, "refused XML key " + describe(key) + ": not a plain element name");
        return std::nullopt;
    }
    try {
        // The key "Title" gives "//Title", which matches at any depth.
        const std::string path = "//" + std::string(key);
        const pugi::xpath_query query(path.c_str());
        // pugixml throws on a bad expression when built with exceptions and otherwise leaves the
        // query false; this test and the handlers below cover both cases.
        if (!query) {
            setError(error, std::string("bad XML path for key ") + describe(key) + ": " + query.result().description());
            return std::nullopt;
        }
        // evaluate_node gives the first match in document order.
        const pugi::xpath_node found = query.evaluate_node(impl_->doc);
        if (!found.node()) {
            setError(error, "no element named " + describe(key));
            return std::nullopt;
        }
        // The walk covers the descendants, so text inside nested elements is included. An element
        // without text yields an empty string, not nullopt.
        pugi::xml_node node = found.node();
        TextCollector collector;
        node.traverse(collector);
        // A member is not moved implicitly on return, so the explicit move avoids copying the
        // text.
        return std::move(collector.text);
    } catch (const std::bad_alloc&) {
        setError(error, "out of memory looking up XML key " + describe(key));
    } catch (const std::exception& e) {
        setError(error, "XML look-up of " + describe(key) + " failed: " + e.what());
    }
    return std::nullopt;
}

std::optional<std::string> firstNodeText(std::string_view xml, std::string_view key, std::string* error) {
    // Check the key first so a hostile key is reported as such even when the
    // document is broken too.
    if (!isSafeXmlName(key)) {
        setError(error, "refused XML key " + describe(key) + ": not a plain element name");
        return std::nullopt;
    }
    // On a parse failure `error` already holds the reason from parse().
    const std::optional<XmlDocument> doc = XmlDocument::parse(xml, error);
    if (!doc) return std::nullopt;
    return doc->firstNodeText(key, error);
}

} // namespace text
