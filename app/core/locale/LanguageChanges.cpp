#include "core/locale/LanguageChanges.h"

namespace orvel {

LanguageChanges& LanguageChanges::instance() {
    static LanguageChanges* language = new LanguageChanges();  // lives as long as the process
    return *language;
}

}  // namespace orvel
