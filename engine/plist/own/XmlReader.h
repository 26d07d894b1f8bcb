// A small, read-only XML reader for builds where no XML library can be built (the browser build).
// Its calls (load a buffer, walk elements and text) have the names of the desktop's XML library, so
// tests can read a document with both and compare; OwnReader.cpp turns its tree into the engine's
// XmlNode (PropertyList.h).
//
// What it reads: the XML declaration, processing instructions, comments, a DOCTYPE without an
// internal subset, elements with attributes (their values are checked for quoting and dropped), text
// with the five named entities and numeric character references (a reference it cannot read is kept
// as written), and CDATA sections; text outside the elements is dropped. A comment or processing
// instruction is dropped too, but splits the text around it into two nodes, as the library does.
// Line ends "\r\n" and "\r" become "\n", in CDATA too. Text that is only whitespace as written (a
// reference to a space is text) is dropped unless `parse_ws_pcdata_single` is given and it is an
// element's only child. The input ends at its first NUL byte, as it does for the library. Any other
// markup error fails the load with the byte offset where reading stopped.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace webxml {

enum xml_node_type { node_null, node_document, node_element, node_pcdata, node_cdata };

enum xml_encoding { encoding_auto, encoding_utf8 };

constexpr unsigned parse_default = 0x1;
constexpr unsigned parse_ws_pcdata_single = 0x2;

enum xml_parse_status { status_ok, status_bad_markup, status_end_element_mismatch, status_no_document_element };

struct xml_parse_result {
    xml_parse_status status = status_no_document_element;
    std::ptrdiff_t offset = 0;
    explicit operator bool() const { return status == status_ok; }
    const char* description() const;
};

struct NodeData;

class xml_text {
public:
    explicit xml_text(const NodeData* d = nullptr) : d_(d) {}
    // The text, or "" when there is none.
    const char* get() const;

private:
    const NodeData* d_;
};

// A handle on a node of a document (valid while the document lives). The null handle answers every
// call with null, "" or node_null.
class xml_node {
public:
    xml_node() = default;
    explicit xml_node(const NodeData* d) : d_(d) {}
    explicit operator bool() const { return d_ != nullptr; }

    xml_node_type type() const;
    // Element name ("" for other nodes) and text of a text node ("" for other nodes).
    const char* name() const;
    const char* value() const;
    xml_node first_child() const;
    xml_node next_sibling() const;
    // The first child element called `name`.
    xml_node child(const char* name) const;
    // The first text child (or this node, if it is text).
    xml_text text() const;

protected:
    const NodeData* d_ = nullptr;
};

class xml_document : public xml_node {
public:
    xml_document();
    ~xml_document();
    xml_document(const xml_document&) = delete;
    xml_document& operator=(const xml_document&) = delete;

    // Replaces the document's contents with what `data` holds.
    xml_parse_result load_buffer(const void* data, std::size_t size, unsigned options = parse_default,
                                 xml_encoding encoding = encoding_auto);
    // The first top-level element.
    xml_node document_element() const;

private:
    std::deque<NodeData> nodes_;  // nodes_[0] is the document node; a deque keeps addresses stable
};

struct NodeData {
    xml_node_type type = node_null;
    std::string name, value;
    NodeData* firstChild = nullptr;
    NodeData* lastChild = nullptr;
    NodeData* next = nullptr;
    NodeData* parent = nullptr;
};

}  // namespace webxml
