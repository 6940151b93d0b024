#include <string_view>

#include "app/program.h"
#include "platform/screen/screen_layer.h"

namespace ravelton {
namespace {

// The menu bar as lines of comma-separated entries; "" is the empty text, "***" ends the data.
constexpr std::string_view kMenuData[] = {
    R"(Info ,S<_y>stem,<_P>rogram,<_D>rive,~,E<_x>it,"")",
    R"(Edit ,<_M>emory,<_F>ile,<_S>ector,"")",
    R"(Help ,<_H>elp,<_C)md Line,~,<_A>bout,"")",
    R"(***)",
};

// Reads the entries of the menu data in order.
class MenuDataReader {
public:
    std::string Next() {
        while (entry_ >= entries_.size()) {
            entries_.clear();
            entry_ = 0;
            std::string_view line = kMenuData[line_++];
            std::size_t start = 0;
            for (;;) {
                std::size_t comma = line.find(',', start);
                std::string_view piece = line.substr(start, comma == std::string_view::npos ? line.npos : comma - start);
                entries_.emplace_back(piece == R"("")" ? std::string() : std::string(piece));
                if (comma == std::string_view::npos) break;
                start = comma + 1;
            }
        }
        return entries_[entry_++];
    }

private:
    std::size_t line_ = 0;
    std::vector<std::string> entries_;
    std::size_t entry_ = 0;
};

}  // namespace

void Program::BuildMenuBar() {
    platform::ScreenLayer& screen = Screen();
    screen.RemoveMenuBar();
    MenuDataReader reader;
    for (std::size_t i = 0; i < menuTable_.size(); ++i) {
        menuTable_[i] = reader.Next();
        if (menuTable_[i] == "***") {
            menuTable_[i].clear();
            break;
        }
    }
    RebuildMenuBar();
}

void Program::RebuildMenuBar() {
    platform::ScreenLayer& screen = Screen();
    screen.BuildMenuBar(menuTable_);
    screen.UseWholeScreen();
    screen.ClearDesktop();
}

}  // namespace ravelton
