#pragma once

namespace orvel::design {

// Registers the kit's pages, buttons, rows, forms, sheets, notices and gesture items with `uri`.
void registerKitQmlTypes(const char* uri);

}  // namespace orvel::design
