#pragma once

struct OrvelAppContext;

namespace orvel {
class ProviderContainer;
}

namespace orvel::shell {

class AppShell;

// Starts loading AppRoot and the modules it imports on the QML loader's thread, while the
// application starts; showAppRoot then finds them loaded or nearly so.
void prepareAppRoot(OrvelAppContext& context);

// Shows the root app in the engine's view: binds the channel clients to the context's messenger,
// builds the shell's services over `container`, installs the keyboard shortcuts on the window and
// makes AppRoot the window's content. Returns the shell (owned by the view), or null when the
// root could not be created.
AppShell* showAppRoot(OrvelAppContext& context, ProviderContainer& container);

}  // namespace orvel::shell
