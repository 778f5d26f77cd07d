// XML forms that declare entities to blow a small body up into a huge text: one large entity
// used many times (quadratic growth) and entities nested ten deep (exponential growth).
#pragma once

#include <string>

namespace hostile_xml {

// An entity of entityBytes bytes used uses times in one field.
inline std::string QuadraticForm(size_t entityBytes = 30000, int uses = 10000) {
    std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY e \"" +
                      std::string(entityBytes, 'x') + "\">]><root><Form><a>";
    for (int i = 0; i < uses; ++i) xml += "&e;";
    return xml + "</a></Form></root>";
}

// Nine levels of entities, each using the one below ten times.
inline std::string NestedEntitiesForm() {
    std::string xml = "<!DOCTYPE r [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        xml += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) xml += "&l" + std::to_string(i - 1) + ";";
        xml += "\">";
    }
    return xml + "]><root><Form><a>&l9;</a></Form></root>";
}

}  // namespace hostile_xml
