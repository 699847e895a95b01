// Glass font: copy, rename the family through fontTools, ship the licence beside it.
#include "tools/mediakit/Font.h"

#include "tools/mediakit/Kit.h"

#include <cstdlib>
#include <filesystem>

namespace {

// The font's licence (SIL Open Font License) lets derived fonts ship under a name that uses none
// of its reserved names (Liberation, Tinos), with the licence beside them.
constexpr const char* kRenameScript =
    "import sys\n"
    "from fontTools.ttLib import TTFont\n"
    "font = TTFont(sys.argv[1], recalcTimestamp=False)\n"
    "names = {1: 'FlamencoD', 2: 'Bold', 3: 'FlamencoD Bold', 4: 'FlamencoD Bold', 6: 'FlamencoD-Bold', 16: 'FlamencoD', 17: 'Bold'}\n"
    "table = font['name']\n"
    "table.names = [n for n in table.names if n.nameID not in names]\n"
    "for nid, text in names.items():\n"
    "    table.setName(text, nid, 3, 1, 0x409)\n"
    "    table.setName(text, nid, 1, 0, 0)\n"
    "font.save(sys.argv[2])\n";

constexpr const char* kLicenceSource = "/usr/share/doc/fonts-liberation2/copyright";

} // namespace

void makeFont(Kit& kit, const std::string& sourceFont)
{
    const std::string scriptPath = kit.pathOf(".rename-font.py");
    if (!kit.saveBytes(".rename-font.py", kRenameScript))
        return;
    const std::string target = kit.pathOf("FLAMENN.TTF");
    // Debian's own python3 carries python3-fonttools; a python3 earlier on PATH may not.
    const std::string command = "/usr/bin/python3 '" + scriptPath + "' '" + sourceFont + "' '" + target + "'";
    const int status = std::system(command.c_str());
    std::filesystem::remove(scriptPath);
    if (status != 0) {
        kit.fail("cannot rename the font " + sourceFont + " (python3 with fontTools is needed)");
        return;
    }
    std::error_code error;
    std::filesystem::copy_file(kLicenceSource, kit.pathOf("FLAMENN-LICENCE.txt"),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        kit.fail(std::string("cannot copy the font licence ") + kLicenceSource);
}
