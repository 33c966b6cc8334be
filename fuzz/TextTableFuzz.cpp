// A language's text table on any bytes: the table loads (or the English one stands in), and
// every key it holds can be looked up and formatted with values.

#include "fuzz/FuzzSupport.h"
#include "platform/data/Resources.h"
#include "services/LocalizationManager.h"

#include <cstdlib>
#include <fstream>

namespace {

std::filesystem::path resources() {
    return gs::fuzz::scratchFolder() / "resources";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gs::fuzz::startEngine();
    std::filesystem::create_directories(resources() / "Localization/Text");
    gs::Resources::setRoot(resources());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gs;
    {
        std::ofstream table(resources() / "Localization/Text/English.txt", std::ios::binary);
        table.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    LocalizationManager::reset();
    LocalizationManager& texts = LocalizationManager::Instance();
    for (const auto& [key, text] : texts.textLanguage) {
        if (texts.getLocalizeString(key) != text)
            std::abort();
        texts.getLocalizeStringFormat(key, 1);
        texts.getLocalizeStringFormat(key, "two", 2.5);
        texts.getLocalizeStringFormat(key, -3, "", 'x');
    }
    return 0;
}
