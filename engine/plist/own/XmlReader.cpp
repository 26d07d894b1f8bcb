/*
 * Turns a byte buffer into a linked tree of nodes in one forward pass and answers lookups on it
 * through light handles. load_buffer resets the deque to a lone document node, trims the input and
 * hands it to Parser, which moves pos_ forward and appends nodes to that same deque. Text gathers
 * in a buffer of run() and becomes a node only when markup ends it. Each load destroys the earlier
 * nodes, so handles and strings taken before it must not be used afterwards.
 */
#include "engine/plist/own/XmlReader.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace webxml {

namespace {

// Exactly XML's four whitespace characters; std::isspace would also accept vertical tab and form
// feed.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Tests single bytes: those of a multi-byte UTF-8 character are all 0x80 or more, so such names
// pass undecoded. The cast is needed where char is signed, since those bytes would compare as
// negative.
bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// "\r\n" and "\r" as "\n", as everywhere in a document.
std::string withLineEnds(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\r') {
            out += in[i];
            continue;
        }
        out += '\n';
        // Steps over the second half of a pair, so "a\r\nb" gives one '\n' while "a\r\rb" gives
        // two.
        if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
    }
    return out;
}

// The lead byte carries the sequence length and each later byte six bits: 0x20AC takes the third
// branch and becomes E2 82 AC. Expects a code point already checked by decodeReference, as nothing
// is rejected here.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Borrows the input and the node deque, whose front must already be the document node. pos_ is not
// rewound, so one Parser serves one run().
class Parser {
public:
    Parser(std::string_view in, unsigned options, std::deque<NodeData>& nodes)
        : in_(in), options_(options), nodes_(nodes) {}

    // `open` is the innermost unclosed element, or the document node at the top level. The parent
    // links act as the stack, so deep nesting costs no recursion here.
    xml_parse_result run() {
        NodeData* doc = &nodes_.front();
        NodeData* open = doc;
        std::string text;
        bool textIsCdata = false;
        while (pos_ < in_.size()) {
            if (in_[pos_] != '<') {
                readText(text);
                continue;
            }
            // A comment or processing instruction is not kept, but it ends a run of text (the
            // library makes two text nodes of the text on its two sides).
            if (startsWith("<!--")) {
                // Searching past the four opening characters keeps "<!-->" from closing itself
                // with its own dashes.
                const size_t end = in_.find("-->", pos_ + 4);
                if (end == std::string_view::npos) return fail(status_bad_markup);
                // Flushed while pos_ is still on the comment: flushText looks for "</" there, so
                // whitespace before a comment is dropped.
                flushText(open, text, textIsCdata);
                pos_ = end + 3;
                continue;
            }
            if (startsWith("<![CDATA[")) {
                const size_t end = in_.find("]]>", pos_ + 9);
                if (end == std::string_view::npos || open == doc) return fail(status_bad_markup);
                flushText(open, text, textIsCdata);
                // References are not replaced inside CDATA, only line ends. An empty section still
                // makes a node, unlike empty text.
                addChild(open, node_cdata, {}, withLineEnds(in_.substr(pos_ + 9, end - pos_ - 9)));
                textIsCdata = false;
                pos_ = end + 3;
                continue;
            }
            if (startsWith("<?")) {
                flushText(open, text, textIsCdata);
                if (!skipProcessingInstruction()) return fail(status_bad_markup);
                continue;
            }
            if (startsWith("<!DOCTYPE")) {
                // No flush is needed, since a DOCTYPE is accepted only at the top level, where
                // text is dropped anyway.
                if (open != doc || !skipDoctype()) return fail(status_bad_markup);
                continue;
            }
            // Only an end tag or a start tag is left. The flush comes before pos_ moves, because
            // flushText must still see the "</" to keep lone whitespace.
            flushText(open, text, textIsCdata);
            if (startsWith("</")) {
                pos_ += 2;
                std::string name;
                if (!readName(name)) return fail(status_bad_markup);
                skipSpace();
                if (pos_ >= in_.size() || in_[pos_] != '>') return fail(status_bad_markup);
                // Only the innermost element may close: in "<a><b></a>" the name "a" meets `open`
                // "b" and the load fails.
                if (open == doc || name != open->name) return fail(status_end_element_mismatch);
                ++pos_;
                open = open->parent;
                continue;
            }
            ++pos_;
            std::string name;
            if (!readName(name)) return fail(status_bad_markup);
            NodeData* element = addChild(open, node_element, std::move(name), {});
            bool selfClosing = false;
            if (!readAttributes(selfClosing)) return fail(status_bad_markup);
            // A self-closing element takes no content, so `open` stays and the next node becomes
            // its sibling.
            if (!selfClosing) open = element;
        }
        // Text still buffered needs no flush: either an element is unclosed, which fails here, or
        // the text lies outside the elements.
        if (open != doc) return fail(status_end_element_mismatch);
        for (const NodeData* n = doc->firstChild; n; n = n->next)
            if (n->type == node_element) return {status_ok, 0};
        return {status_no_document_element, 0};
    }

private:
    // The offset is where the cursor stands, which may be before the fault: an unterminated
    // comment reports its "<".
    xml_parse_result fail(xml_parse_status s) const { return {s, static_cast<std::ptrdiff_t>(pos_)}; }

    // substr shortens the count near the end, so a prefix cut off by the end just fails to match.
    // It throws if pos_ passes the size, so every step must keep pos_ within it.
    bool startsWith(std::string_view s) const { return in_.substr(pos_, s.size()) == s; }

    void skipSpace() {
        while (pos_ < in_.size() && isSpace(in_[pos_])) ++pos_;
    }

    // "<?TARGET ...?>": the target is a name, followed by "?>" or by whitespace.
    bool skipProcessingInstruction() {
        pos_ += 2;
        std::string target;
        if (!readName(target)) return false;
        if (!startsWith("?>") && (pos_ >= in_.size() || !isSpace(in_[pos_]))) return false;
        const size_t end = in_.find("?>", pos_);
        if (end == std::string_view::npos) return false;
        pos_ = end + 2;
        return true;
    }

    // "<!DOCTYPE ...>" without an internal subset: quoted names may hold any character, "<" and "["
    // outside them are markup this reader does not read.
    bool skipDoctype() {
        // `at` runs ahead and pos_ moves only on success, so a failure is reported at the start of
        // the DOCTYPE.
        for (size_t at = pos_ + 9; at < in_.size(); ++at) {
            const char c = in_[at];
            if (c == '"' || c == '\'') {
                // Jumps to the matching quote, and the loop's increment steps past it, so the '>'
                // in "a>b" does not end the declaration.
                at = in_.find(c, at + 1);
                if (at == std::string_view::npos) return false;
            } else if (c == '<' || c == '[') {
                return false;
            } else if (c == '>') {
                pos_ = at + 1;
                return true;
            }
        }
        return false;
    }

    // Leaves pos_ and `out` untouched when no name starts here; otherwise pos_ ends just after the
    // name.
    bool readName(std::string& out) {
        if (pos_ >= in_.size() || !isNameStart(in_[pos_])) return false;
        const size_t start = pos_;
        while (pos_ < in_.size() && isNameChar(in_[pos_])) ++pos_;
        out.assign(in_.substr(start, pos_ - start));
        return true;
    }

    // After the element name: attributes, then ">" or "/>".
    bool readAttributes(bool& selfClosing) {
        for (;;) {
            // Remembered to tell whether whitespace was skipped: in a="1"b="2" the second round
            // finds none and fails. The checks for ">" and "/>" come first because those need no
            // space before them.
            const size_t before = pos_;
            skipSpace();
            if (pos_ >= in_.size()) return false;
            if (in_[pos_] == '>') {
                ++pos_;
                return true;
            }
            if (in_[pos_] == '/') {
                if (pos_ + 1 >= in_.size() || in_[pos_ + 1] != '>') return false;
                pos_ += 2;
                selfClosing = true;
                return true;
            }
            if (pos_ == before) return false;  // attributes are separated by whitespace
            std::string attr;
            if (!readName(attr)) return false;
            skipSpace();
            if (pos_ >= in_.size() || in_[pos_] != '=') return false;
            ++pos_;
            skipSpace();
            if (pos_ >= in_.size() || (in_[pos_] != '"' && in_[pos_] != '\'')) return false;
            // The value ends at the same quote character that opened it, so the other kind may
            // appear inside.
            const size_t end = in_.find(in_[pos_], pos_ + 1);
            if (end == std::string_view::npos) return false;
            if (in_.substr(pos_ + 1, end - pos_ - 1).find('<') != std::string_view::npos) return false;
            pos_ = end + 1;
        }
    }

    // Character data up to the next "<", with line ends normalised and references replaced.
    void readText(std::string& text) {
        while (pos_ < in_.size() && in_[pos_] != '<') {
            const char c = in_[pos_];
            // Judged on the raw character, before replacement: the '&' of a reference sets the
            // flag even if the reference stands for a space.
            if (!isSpace(c)) writtenNonSpace_ = true;
            if (c == '\r') {
                text += '\n';
                pos_ += (pos_ + 1 < in_.size() && in_[pos_ + 1] == '\n') ? 2 : 1;
            } else if (c == '&') {
                readReference(text);
            } else {
                text += c;
                ++pos_;
            }
        }
    }

    // A reference that cannot be read is kept as written, "&" and all.
    void readReference(std::string& text) {
        // A failed decode has changed neither pos_ nor `text`. Consuming the '&' here is what lets
        // readText's loop go on; the characters after it are then read as plain text.
        if (!decodeReference(text)) {
            text += '&';
            ++pos_;
        }
    }

    // The highest code point, "&#x10FFFF", takes 9 of these characters, which leaves room for
    // three leading zeros.
    static constexpr size_t kLongestReference = 12;  // from the "&" to the ";", that one excluded

    bool decodeReference(std::string& text) {
        // A reference is short: looking for its ';' no further than that keeps a text of many bare
        // '&' linear.
        const size_t semicolon = in_.substr(pos_, kLongestReference + 1).find(';');
        if (semicolon == std::string_view::npos) return false;
        const size_t end = pos_ + semicolon;
        // The part between '&' and ';': for "&lt;" the semicolon is at 3 and this is "lt".
        const std::string_view ref = in_.substr(pos_ + 1, end - pos_ - 1);
        static constexpr struct {
            std::string_view name;
            char c;
        } kNamed[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        bool known = false;
        for (const auto& n : kNamed) {
            if (ref == n.name) {
                text += n.c;
                known = true;
            }
        }
        if (!known) {
            // Two characters at least, so that ref[1] below exists.
            if (ref.size() < 2 || ref[0] != '#') return false;
            // Only a lowercase 'x' marks hexadecimal: "&#X41;" fails on its 'X' as a decimal digit
            // and stays as written.
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            if (digits.empty()) return false;
            uint32_t cp = 0;
            for (char d : digits) {
                int v = -1;
                if (d >= '0' && d <= '9')
                    v = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    v = d - 'A' + 10;
                if (v < 0) return false;
                cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
                // Checked after each digit, so cp stays small enough that the next multiplication
                // cannot overflow 32 bits. "&#x41;" goes 4, then 4 * 16 + 1 = 65, 'A'.
                if (cp > 0x10FFFF) return false;
            }
            // Zero and the surrogate range are not characters in XML, so such references stay as
            // text.
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
            appendUtf8(text, cp);
        }
        pos_ = end + 1;
        return true;
    }

    // Ends a run of text: it becomes a text node unless it is layout whitespace.
    void flushText(NodeData* open, std::string& text, bool& isCdata) {
        isCdata = false;
        // Read and reset before the early returns, so that a dropped run cannot mark the next one
        // as written.
        const bool written = writtenNonSpace_;
        writtenNonSpace_ = false;
        if (open->type == node_document) text.clear();  // text outside the elements is not kept
        if (text.empty()) return;
        // Whitespace as written: a reference to a space character ("&#13;") is text.
        if (!written) {
            // Whitespace counts only as an element's sole child; that is known once the element ends.
            const bool keep = (options_ & parse_ws_pcdata_single) && open->type == node_element && !open->firstChild &&
                              startsWith("</");
            // With the option set, "<key> </key>" keeps its space. In "<dict> <key>" the run ends
            // at a start tag, and in "<a><b/> </a>" the element already has a child, so both are
            // dropped.
            if (!keep) {
                text.clear();
                return;
            }
        }
        addChild(open, node_pcdata, {}, std::move(text));
        // A moved-from string has unspecified contents, and the next run appends to this one.
        text.clear();
    }

    NodeData* addChild(NodeData* parent, xml_node_type type, std::string name, std::string value) {
        // Appending to a deque does not move its elements, so `parent` and the links between nodes
        // stay valid.
        NodeData& n = nodes_.emplace_back();
        n.type = type;
        n.name = std::move(name);
        n.value = std::move(value);
        n.parent = parent;
        // Linking through lastChild appends in constant time and keeps siblings in document order.
        if (parent->lastChild)
            parent->lastChild->next = &n;
        else
            parent->firstChild = &n;
        parent->lastChild = &n;
        return &n;
    }

    std::string_view in_;
    unsigned options_;
    std::deque<NodeData>& nodes_;
    size_t pos_ = 0;
    bool writtenNonSpace_ = false;  // the text being read has a character other than whitespace
};

}  // namespace

// The messages are string literals, so the pointer outlives the result object.
const char* xml_parse_result::description() const {
    switch (status) {
        case status_ok: return "no error";
        case status_bad_markup: return "malformed markup";
        case status_end_element_mismatch: return "an element is not closed where it should be";
        case status_no_document_element: return "no element in the document";
    }
    return "unknown error";
}

// Looks at direct children only: "<a><b>x</b></a>" gives "" for a. Where a comment splits the
// text, only the first piece is returned.
const char* xml_text::get() const {
    if (!d_) return "";
    if (d_->type == node_pcdata || d_->type == node_cdata) return d_->value.c_str();
    for (const NodeData* c = d_->firstChild; c; c = c->next)
        if (c->type == node_pcdata || c->type == node_cdata) return c->value.c_str();
    return "";
}

xml_node_type xml_node::type() const { return d_ ? d_->type : node_null; }
// Gives "" rather than null, so callers can assign it straight to a std::string.
const char* xml_node::name() const { return d_ && d_->type == node_element ? d_->name.c_str() : ""; }
const char* xml_node::value() const {
    return d_ && (d_->type == node_pcdata || d_->type == node_cdata) ? d_->value.c_str() : "";
}
// A null handle yields another null handle, so sibling loops and chained calls need no checks.
xml_node xml_node::first_child() const { return xml_node(d_ ? d_->firstChild : nullptr); }
xml_node xml_node::next_sibling() const { return xml_node(d_ ? d_->next : nullptr); }

// Among children of the same name the first in document order wins. `name` must not be null, as it
// is compared with a std::string.
xml_node xml_node::child(const char* name) const {
    if (!d_) return {};
    for (const NodeData* c = d_->firstChild; c; c = c->next)
        if (c->type == node_element && c->name == name) return xml_node(c);
    return {};
}

// The document node is given an empty text handle, so its get() returns "".
xml_text xml_node::text() const { return xml_text(d_ && d_->type != node_document ? d_ : nullptr); }

// The document node exists from the start, so d_ is not null and lookups work before any load.
xml_document::xml_document() {
    nodes_.emplace_back().type = node_document;
    d_ = &nodes_.front();
}

// Defined where NodeData is complete: the class in the header sees only its declaration, and
// destroying the deque needs the full type.
xml_document::~xml_document() = default;

// The encoding argument is unnamed and has no effect; the bytes are handled as UTF-8 in every
// case.
xml_parse_result xml_document::load_buffer(const void* data, std::size_t size, unsigned options, xml_encoding) {
    nodes_.clear();
    nodes_.emplace_back().type = node_document;
    // clear() destroyed the node d_ pointed to, so it must be set again before anything reads it.
    d_ = &nodes_.front();
    // Null data counts as empty input, which ends as status_no_document_element.
    std::string_view in(static_cast<const char*>(data), data ? size : 0);
    if (in.substr(0, 3) == "\xEF\xBB\xBF") in.remove_prefix(3);  // a UTF-8 byte order mark
    // XML holds no NUL; the desktop's library reads its buffer as text that ends at the first one,
    // and so does this reader (a NUL inside an element leaves it unclosed).
    in = in.substr(0, in.find('\0'));
    Parser parser(in, options, nodes_);
    const xml_parse_result r = parser.run();
    if (!r) {
        // Drops the half-built tree, so a failed load leaves an empty document. The status and
        // offset survive because `r` is a separate value.
        nodes_.clear();
        nodes_.emplace_back().type = node_document;
        d_ = &nodes_.front();
    }
    return r;
}

// Skips any other kind of top-level node and returns a null handle when nothing has been loaded or
// the load failed.
xml_node xml_document::document_element() const {
    for (const NodeData* c = d_->firstChild; c; c = c->next)
        if (c->type == node_element) return xml_node(c);
    return {};
}

}  // namespace webxml
