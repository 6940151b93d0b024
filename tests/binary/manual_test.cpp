// The help text shipped with the program: a DOS text file the help viewer shows whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Manual, IsACrLfTextThatTheViewerShowsWhole) {
    std::string text = ReadFile(std::filesystem::path(RAVELTON_SOURCE_DIR) / "app" / "ravelton.doc");
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    // The table holds 401 lines, and its last one shows only as the top line: keep it blank.
    EXPECT_LE(lines.size(), 401u);
    EXPECT_EQ(lines.back(), "");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 78u) << "line " << i + 1;
        for (char c : lines[i]) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "line " << i + 1 << ": a control character";
    }
}

TEST(Manual, IsInstalledBesideTheProgram) {
    std::filesystem::path beside = std::filesystem::path(RAVELTON_BINARY).parent_path() / "ravelton.doc";
    EXPECT_EQ(ReadFile(beside), ReadFile(std::filesystem::path(RAVELTON_SOURCE_DIR) / "app" / "ravelton.doc"));
}

}  // namespace
