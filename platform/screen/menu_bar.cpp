#include <algorithm>

#include "platform/screen/item_text.h"
#include "platform/screen/screen_layer.h"
#include "platform/screen/screen_machine.h"

namespace ravelton::platform {
namespace {

constexpr int kTitleStartX = 8;
constexpr int kItemHeight = 16;
constexpr int kSeparatorHeight = 8;
constexpr int kListPadding = 4;

constexpr std::uint8_t kScanEsc = 0x01, kScanEnter = 0x1C, kScanUp = 0x48, kScanDown = 0x50, kScanLeft = 0x4B, kScanRight = 0x4D,
                       kScanDel = 0x53, kScanF1 = 0x3B, kScanPadEnter = 0xE0;

struct ListGeometry {
    int x1, y1, x2, y2;
    std::vector<int> rowTop;  // per item
};

}  // namespace

// One open pull-down: which title, which item is lit, and what the list covers.
class MenuSession {
public:
    explicit MenuSession(ScreenLayer& layer) : layer_(layer) {}
    int Run(int title, bool byMouse);

private:
    using Title = ScreenLayer::MenuTitle;
    const Title& Open() const { return layer_.menu_[static_cast<std::size_t>(open_)]; }
    ListGeometry Geometry(const Title& title) const;
    bool Selectable(int item) const {
        const auto& items = Open().items;
        return item >= 0 && item < static_cast<int>(items.size()) && !items[static_cast<std::size_t>(item)].separator &&
               !items[static_cast<std::size_t>(item)].disabled;
    }
    int FirstSelectable() const;
    int Step(int from, int direction) const;
    void OpenTitle(int title, int item);
    void CloseList();
    void Draw();
    int TitleAt(int x, int y) const;
    int ItemAt(int x, int y) const;

    ScreenLayer& layer_;
    int open_ = -1;
    int item_ = -1;
    SavedArea under_;
};

ListGeometry MenuSession::Geometry(const Title& title) const {
    std::size_t widest = 0;
    for (const auto& item : title.items) widest = std::max(widest, ParseMarkedText(item.text).shown.size());
    ListGeometry g{title.x, ScreenLayer::kBarHeight - 1, title.x + static_cast<int>(widest) * 8 + 31, 0, {}};
    int y = g.y1 + kListPadding;
    for (const auto& item : title.items) {
        g.rowTop.push_back(y);
        y += item.separator ? kSeparatorHeight : kItemHeight;
    }
    g.y2 = y + kListPadding - 1;
    g.x2 = std::min(g.x2, 637);
    return g;
}

int MenuSession::FirstSelectable() const {
    for (int i = 0; i < static_cast<int>(Open().items.size()); ++i)
        if (Selectable(i)) return i;
    return -1;
}

int MenuSession::Step(int from, int direction) const {
    int count = static_cast<int>(Open().items.size());
    if (count == 0) return -1;
    int i = from < 0 ? (direction > 0 ? -1 : count) : from;
    for (int tries = 0; tries < count; ++tries) {
        i = (i + direction + count) % count;
        if (Selectable(i)) return i;
    }
    return from;
}

void MenuSession::OpenTitle(int title, int item) {
    CloseList();
    open_ = title;
    ListGeometry g = Geometry(Open());
    under_ = layer_.Save(g.x1, g.y1, g.x2 + 2, g.y2 + 2);
    item_ = item;
    Draw();
}

void MenuSession::CloseList() {
    if (open_ >= 0) layer_.Restore(under_);
    open_ = -1;
}

void MenuSession::Draw() {
    layer_.DrawMenuBar();
    const Title& title = Open();
    auto bar = layer_.UiColour(0), list = layer_.UiColour(1), edges = layer_.UiColour(4), lit = layer_.UiColour(5);
    (void)bar;
    // The open title, lit.
    for (int y = 1; y < ScreenLayer::kBarHeight - 2; ++y)
        for (int x = title.x; x < title.x + title.width; ++x) layer_.Plot(x, y, lit.first);
    layer_.Text(title.x + 8, 16, title.text, lit.second, lit.first);

    ListGeometry g = Geometry(title);
    for (int y = g.y1; y <= g.y2; ++y)
        for (int x = g.x1; x <= g.x2; ++x) layer_.Plot(x, y, list.second);
    for (int x = g.x1; x <= g.x2; ++x) layer_.Plot(x, g.y1, edges.first), layer_.Plot(x, g.y2, edges.second);
    for (int y = g.y1; y <= g.y2; ++y) layer_.Plot(g.x1, y, edges.first), layer_.Plot(g.x2, y, edges.second);
    for (int x = g.x1 + 2; x <= g.x2 + 2; ++x) layer_.Plot(x, g.y2 + 1, 0), layer_.Plot(x, g.y2 + 2, 0);  // shadow
    for (int y = g.y1 + 2; y <= g.y2 + 2; ++y) layer_.Plot(g.x2 + 1, y, 0), layer_.Plot(g.x2 + 2, y, 0);

    for (std::size_t i = 0; i < title.items.size(); ++i) {
        const auto& item = title.items[i];
        int top = g.rowTop[i];
        if (item.separator) {
            int y = top + kSeparatorHeight / 2 - 1;
            for (int x = g.x1 + 4; x <= g.x2 - 4; ++x) layer_.Plot(x, y, edges.second), layer_.Plot(x, y + 1, edges.first);
            continue;
        }
        bool isLit = static_cast<int>(i) == item_;
        int background = isLit ? lit.first : list.second;
        int foreground = item.disabled ? edges.second : (isLit ? lit.second : list.first);
        if (isLit)
            for (int y = top; y < top + kItemHeight; ++y)
                for (int x = g.x1 + 2; x <= g.x2 - 2; ++x) layer_.Plot(x, y, background);
        MarkedText text = ParseMarkedText(item.disabled ? item.text.substr(1) : item.text);
        layer_.Text(g.x1 + 16, top + kItemHeight - 1, text.shown, foreground, background);
        if (text.hotIndex >= 0) {
            int x = g.x1 + 16 + text.hotIndex * 8;
            for (int dx = 0; dx < 8; ++dx) layer_.Plot(x + dx, top + kItemHeight - 2, foreground);
        }
    }
}

int MenuSession::TitleAt(int x, int y) const {
    if (y >= ScreenLayer::kBarHeight) return -1;
    for (std::size_t t = 0; t < layer_.menu_.size(); ++t)
        if (x >= layer_.menu_[t].x && x < layer_.menu_[t].x + layer_.menu_[t].width) return static_cast<int>(t);
    return -1;
}

int MenuSession::ItemAt(int x, int y) const {
    ListGeometry g = Geometry(Open());
    if (x < g.x1 || x > g.x2 || y < g.y1 || y > g.y2) return -1;
    for (std::size_t i = 0; i < g.rowTop.size(); ++i) {
        int height = Open().items[i].separator ? kSeparatorHeight : kItemHeight;
        if (y >= g.rowTop[i] && y < g.rowTop[i] + height) return Selectable(static_cast<int>(i)) ? static_cast<int>(i) : -1;
    }
    return -1;
}

int MenuSession::Run(int title, bool byMouse) {
    open_ = -1;
    int titles = static_cast<int>(layer_.menu_.size());
    OpenTitle(title, -1);
    open_ = title;
    item_ = byMouse ? -1 : FirstSelectable();
    Draw();
    bool dragging = byMouse;  // the button that opened the menu is still down
    bool openedByThisPress = byMouse;
    int picked = -1;
    bool done = false;
    while (!done) {
        auto word = layer_.TakeKeyWord();
        if (layer_.TheMachine().QuitRequested()) break;  // the main loop takes the quit as Exit
        if (word) {
            auto scan = static_cast<std::uint8_t>(*word >> 8);
            auto ascii = static_cast<char>(*word & 0xFF);
            if (scan == kScanEsc || scan == kScanDel || scan == kScanF1) {
                done = true;
            } else if (scan == kScanUp || scan == kScanDown) {
                item_ = Step(item_, scan == kScanDown ? 1 : -1);
                Draw();
            } else if (scan == kScanLeft || scan == kScanRight) {
                int next = (open_ + (scan == kScanRight ? 1 : titles - 1)) % titles;
                OpenTitle(next, -1);
                item_ = FirstSelectable();
                Draw();
            } else if (scan == kScanEnter || scan == kScanPadEnter) {
                if (item_ >= 0) picked = Open().items[static_cast<std::size_t>(item_)].index, done = true;
            } else if (ascii != 0) {
                char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(ascii)));
                for (std::size_t i = 0; i < Open().items.size(); ++i) {
                    if (Selectable(static_cast<int>(i)) && ParseMarkedText(Open().items[i].text).hotLetter == upper) {
                        picked = Open().items[i].index;
                        done = true;
                        break;
                    }
                }
                if (!done) layer_.Beep();
            }
            continue;
        }
        int buttons = layer_.MouseButtons();
        int x = layer_.MouseX(), y = layer_.MouseY();
        if (buttons & 1) {
            if (!dragging) openedByThisPress = false;
            dragging = true;
            int t = TitleAt(x, y);
            if (t >= 0 && t != open_) {
                OpenTitle(t, -1);
                openedByThisPress = true;
            }
            int at = t >= 0 ? -1 : ItemAt(x, y);
            if (at != item_) {
                item_ = at;
                Draw();
            }
        } else if (dragging) {
            dragging = false;
            int at = ItemAt(x, y);
            if (at >= 0) {
                picked = Open().items[static_cast<std::size_t>(at)].index;
                done = true;
            } else if (TitleAt(x, y) == open_ && openedByThisPress) {
                openedByThisPress = false;  // a click on the title: the list stays open
            } else {
                done = true;
            }
        }
    }
    CloseList();
    layer_.DrawMenuBar();
    return picked;
}

int ScreenLayer::RunMenu(int title, bool byMouse) {
    MenuSession session(*this);
    return session.Run(title, byMouse);
}

void ScreenLayer::BuildMenuBar(std::span<const std::string> table) {
    RemoveMenuBar();
    std::size_t i = 0;
    int x = kTitleStartX;
    while (i < table.size() && !table[i].empty()) {
        MenuTitle title{static_cast<int>(i), table[i], x, static_cast<int>(table[i].size()) * 8 + 16, {}};
        ++i;
        for (; i < table.size() && !table[i].empty(); ++i) {
            const std::string& text = table[i];
            title.items.push_back({static_cast<int>(i), text, !text.empty() && text[0] == '~', !text.empty() && text[0] == '-'});
        }
        ++i;  // the empty text that ends the list
        x += title.width;
        menu_.push_back(std::move(title));
    }
    menuBuilt_ = true;
    // The layer shows the pointer once it has a screen of its own to show it on.
    if (!pointerShown_) {
        ShowPointer();
        pointerShown_ = true;
    }
    DrawMenuBar();
}

void ScreenLayer::RemoveMenuBar() {
    menu_.clear();
    menuBuilt_ = false;
}

void ScreenLayer::DrawMenuBar() {
    if (!menuBuilt_) return;
    auto bar = UiColour(0), edges = UiColour(4);
    for (int y = 0; y < kBarHeight; ++y)
        for (int x = 0; x < 640; ++x) Plot(x, y, bar.second);
    for (int x = 0; x < 640; ++x) {
        Plot(x, 0, edges.first);
        Plot(x, kBarHeight - 2, edges.second);
        Plot(x, kBarHeight - 1, 0);
    }
    for (const auto& title : menu_) Text(title.x + 8, 16, title.text, bar.first, bar.second);
}

}  // namespace ravelton::platform
