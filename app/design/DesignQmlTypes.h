#pragma once

// Registers the C++ types of Orvel.Design (the module's plug-in does this on import; programs that
// link the library without the plug-in, such as tests and tools, call it before loading QML).
void qml_register_types_Orvel_Design();
