/*
 * Binds readXml to the engine's own reader by forwarding its arguments unchanged.
 */
#include "engine/plist/PropertyList.h"

namespace eng {

bool readXml(const std::string& bytes, const XmlReadOptions& options, std::vector<XmlNode>& out, XmlError& error) {
    return readXmlWithOwnReader(bytes, options, out, error);
}

}  // namespace eng
