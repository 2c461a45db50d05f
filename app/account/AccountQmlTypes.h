#pragma once

// Registers the C++ types of Orvel.Account (the module's plug-in does this on import; programs that
// link the library without the plug-in, such as tests, call it before loading QML).
void qml_register_types_Orvel_Account();
